#pragma once
// The one-to-one chat with a partner: replays the stored conversation, shows new messages, sends
// messages and records what the player has read.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "social/panels/PanelSupport.h"

class ImageManager;
class Localization;
class MessagePanel;
namespace chat {
struct Whisper;
}
namespace ui {
class Image;
class InputField;
class NotificationDialog;
class ScrollList;
class Text;
}  // namespace ui

class PrivateChatPanel : public engine::Cloneable<PrivateChatPanel> {
public:
    Localization* Translator = nullptr;     // null: the app's translation asset
    ImageManager* MyImageManager = nullptr;  // null: the app's image asset
    engine::Ref<MessagePanel> MessagePanelInstance;
    // Refusals of a send (not on the list of the classic panel: a failed send says so).
    engine::Ref<ui::NotificationDialog> ErrorDialog;
    engine::Ref<engine::GameObject> MessagesParent;
    RowTemplate MessageEntryPrefab;
    RowTemplate SeparatorPrefab;
    engine::Ref<ui::Image> Picture;
    engine::Ref<ui::Text> UserName;
    engine::Ref<ui::ScrollList> listScrolRect;
    engine::Ref<engine::GameObject> Scroll;
    engine::Ref<ui::InputField> ChatInput;
    // What slides: shown while open, hidden once it is back at ClosePosition.
    engine::Ref<engine::GameObject> Body;
    // Where the body (its rect) slides to.
    engine::Vec2 OpenPosition{}, ClosePosition{};

    std::string Recipient;
    std::string LastMessageId;
    bool AutoScroll = true;
    engine::Vec3 InitialChatEntryPosition{100, 0, 0};

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void OpenChatPanel(const std::string& username, const std::string& player_id);
    void CloseChatPanel();
    void SendPrivateMessage();
    void OnPrivateMessage(const chat::Whisper& whisper, bool history);
    bool IsThisPlayerChatting(const std::string& player) const { return !Recipient.empty() && Recipient == player; }
    void OnChatButtonClicked();
    void OnMessageSelect() {}
    void OnBeginDrag();
    void OnEndDrag();
    void ActivateAutoScroll();

private:
    void Slide(engine::Vec2 to, float seconds, bool hideAtEnd);
    void OnRefused(const std::string& partner, const std::string& reason);
    std::string lastSentText_;
    int slides_ = 0;
};
