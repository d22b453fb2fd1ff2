#pragma once
// The account-transfer screen with its two sides. The sending side (an account with some play)
// names the player code of the account on the new device; the receiving side (a fresh account
// that the service marked with "TransferFrom") shows the source account and takes it over. The
// service records, checks and moves; the device forgets its stored account only once the
// service confirmed.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class ImageManager;
class Localization;
namespace engine {
class GameObject;
}
namespace ui {
class Image;
class InputField;
class NotificationDialog;
class Text;
}  // namespace ui

class TransferAccount : public engine::Component {
public:
    // Accounts below this level over both games can only receive.
    static constexpr int MinimumSendingLevel = 6;

    Localization* Translator = nullptr;      // null: the app's translation asset
    ImageManager* MyImageManager = nullptr;  // null: the app's image asset
    engine::Ref<ui::NotificationDialog> ErrorDialog;
    engine::Ref<engine::GameObject> LoadingSpinner;
    engine::Ref<engine::GameObject> TransferAccountPanel, SendAccountPanel, ReceivePanel;
    engine::Ref<ui::InputField> TransferAccountTo;
    engine::Ref<ui::Image> FromProfilePicture, Rank;
    engine::Ref<ui::Text> Level, FromAccountDisplayName;
    std::string FromPlayFabID, FromName;
    engine::Ref<ui::Text> TransferAccountDays;
    int TransferDaysLeft = 0;

    void OnEnable() override;

    void OnTransferAccountClick();
    void TransferAccountRequest();
    void CheckForIncomingTransferAccount();
    void AcceptTransferAccount();
    // Closes the transfer panel with both sides.
    void ClosePanel();

private:
    Localization& Words() const;
    ImageManager& Images() const;
    void ShowError(const std::string& text);
    void SetSpinner(bool on);
    // The source's combined profile on the receiving side.
    void ShowSource(const nlohmann::json& profile);
};
