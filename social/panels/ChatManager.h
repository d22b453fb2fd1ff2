#pragma once
// The clan chat panel: the clan's lines (chat and typed announcements) as they come from the chat
// hub, the player's own lines under a rate limit, an unread badge, and a list that follows the
// newest line while the player does not scroll.
#include <chrono>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "social/panels/PanelSupport.h"

class Localization;
class MessagePanel;
namespace chat {
struct ChatMessage;
}
namespace ui {
class Animator;
class InputField;
class NotificationDialog;
class ScrollList;
class Text;
}  // namespace ui

class ChatManager : public engine::Cloneable<ChatManager> {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    Localization* Translator = nullptr;  // null: the app's translation asset
    engine::Ref<ui::NotificationDialog> ErrorDialog;
    engine::Ref<MessagePanel> MessagePanelInstance;
    engine::Ref<engine::GameObject> MessagesParent;
    RowTemplate MessageEntryPrefab;
    RowTemplate SeparatorPrefab;
    engine::Ref<engine::GameObject> ChatButtons;
    engine::Ref<ui::InputField> ChatInput;
    engine::Ref<ui::ScrollList> listScrolRect;
    engine::Ref<engine::GameObject> Scroll;
    engine::Ref<ui::Animator> ChatAnimator;
    engine::Ref<engine::GameObject> ClanRedirect;
    engine::Ref<engine::GameObject> UnreadObject;
    engine::Ref<ui::Text> UnreadText;
    engine::Color PositiveColor{0.2f, 0.75f, 0.3f, 1};
    engine::Color NegativeColor{0.9f, 0.3f, 0.25f, 1};
    engine::Color ChatColor = engine::Color::white();
    int Rate = 3;
    float Duration = 10;

    bool IsPanelOpen = false;
    bool AutoScroll = true;
    int NumberOfUnreads = 0;
    int NumberOfMessages = 0;
    std::optional<TimePoint> LastMessageByMe;
    std::string LastMessageId;
    engine::Vec3 InitialChatEntryPosition{-100, 0, 0};
    engine::RoutineHandle ShowUnreadButtonCo;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void OpenCloseChatPanel();
    void CloseChatPanel();
    void OnChatButtonClicked();
    void OnMessageSelect();
    void SendPublicMessage();
    void OnGetMessages(const chat::ChatMessage& line);
    void OnBeginDrag();
    void OnEndDrag();
    void ActivateAutoScroll();

private:
    void UpdateUnreadCount();
    void ResetUnread();
    void ShowError(const std::string& phrase);
    // Sends the line; false (the input kept, the player told) when the hub could not take it.
    bool Send(const std::string& line, const std::string& text);
    void OnRefused(const std::string& line, const std::string& reason);
    engine::Routine ShowUnreadLater();
    std::string lastSentLine_, lastSentText_;
};
