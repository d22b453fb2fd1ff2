#pragma once
// The pop-up that asks a new player for a first display name: a generated name to keep or edit,
// a free change through the gateway, and the language choice when none is stored yet.
#include <string>

#include "backend/PlayFabGateway.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/ui/UI.h"

class Localization;
namespace engine {
class GameObject;
}

class NamePanel : public engine::Component {
public:
    static constexpr int MinimumLength = 6;

    PlayFabGateway* PlayFabOpr = nullptr;
    Localization* Translator = nullptr;
    engine::Ref<ui::InputField> UserName;
    engine::Ref<ui::NotificationDialog> ErrorDialog;
    engine::Ref<engine::GameObject> NameUpdateContent;
    engine::Ref<engine::GameObject> LanguagePanel;
    engine::Ref<ui::Text> NameDescription;

    // The panel, inactive, with its widgets under `parent`.
    static NamePanel* Build(engine::GameObject* parent);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void ChangeName();
    void ChangeLanguage(int language);
    void ShowMessage(const std::string& Message, bool success);
    void OnNameChangeSuccess(const std::string& name);

private:
    Localization& Words() const;
    // The gateway the handlers were added to; it may go first when the app closes.
    engine::Ref<PlayFabGateway> subscribed_;
};
