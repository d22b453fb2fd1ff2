#pragma once
// The table chat of an online table: sends a quick phrase or an emoji to every member, shows what
// arrives beside the sender's seat, lets the local player mute seats, and follows the room's
// chat-allowed switch ("CA") that only the table's host may change.
//
// Sending goes through the table's call layer (AbstractGame::SendRpc). The receiving side of the
// two calls is OnEmojiReceived / OnChatReceived, which the room wiring calls once it has checked
// that the seat carried is the sender's own; both check their arguments again here, since they
// come from another client.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/net/Value.h"

class AbstractGame;
class AudioManger;
class Localization;
class ProfilePanelOperations;
namespace engine {
class GameObject;
}
namespace net {
struct RpcCall;
}
namespace ui {
class Animator;
class Button;
class NotificationDialog;
class Text;
}  // namespace ui

class MessageManager : public engine::Cloneable<MessageManager> {
public:
    // Longest phrase shown, in characters; longer texts are cut.
    static constexpr std::size_t MaxChatLength = 100;
    static constexpr float MessageButtonPause = 3.5f;

    Localization* Translator = nullptr;  // null: the app's translation asset
    engine::Ref<AbstractGame> MultiGame;
    engine::Ref<ProfilePanelOperations> ProfilePanelOpr;
    engine::Ref<ui::NotificationDialog> ErrorDialog;
    engine::Ref<AudioManger> AudioPlayer;  // taken at the first frame
    // By screen index.
    std::array<engine::Ref<ui::Animator>, 4> EmojiHolders{};        // trigger "Show"
    std::array<engine::Ref<engine::GameObject>, 4> Emojis{};        // child n: emoji n
    std::array<engine::Ref<ui::Text>, 4> ChatMessage{};
    std::array<engine::Ref<ui::Animator>, 4> ChatMessageAnimator{};  // triggers "Left", "Right"
    engine::Ref<engine::GameObject> MessageButton;
    engine::Ref<ui::Button> ChatOn, ChatOff;
    std::array<bool, 4> MuteStatus{};
    bool ChatAllowed = true;
    int PlayerToMute = 0;

    void Start() override;
    // Registers / removes the receivers of "OnEmojiReceived" and "OnChatReceived"
    // (MessageManagerCalls.cpp).
    void Awake() override;
    void OnDestroy() override;

    // ---- sending (bound to the chat panel's events) ----
    void OnSendEmojiClicked(std::uint8_t emoji);
    void OnSendChatClicked(int slot);

    // ---- receiving (from the room; PlayerId is the sender's seat number) ----
    void OnEmojiReceived(std::uint8_t EmojiID, int PlayerId);
    void OnChatReceived(const std::string& message, int PlayerId);

    // ---- the chat switch and muting ----
    void SetChatStatus(bool allowed);
    void SetChatStatusCallback(bool allowed);
    void MutePlayer();
    void UnMutePlayer();

    // Runs the emoji locally without sending anything.
    void TestEmoji(int index, int emoji);

    // Screen index of the seat with that number; -1 when no seat has it.
    int ScreenIndexOfSeat(int seat) const;
    // Text from another client as the chat shows it: valid UTF-8 without control characters, at
    // most MaxChatLength characters.
    static std::string SanitizeChatText(const std::string& text);
    // The seat a table-chat call carries is the sender's own ("Position").
    static bool IsSendersSeat(const net::RpcCall& call, int PlayerId);

private:
    bool InRoomNow() const;
    bool IsOwnIndex(int index) const;
    bool SendToAll(const std::string& name, std::vector<net::Value> args);
    void ShowError(const std::string& name);
    void PauseMessageButton();
    int LocalSeat() const;
    engine::Routine ShowMessageButtonLater();
    engine::Routine EmojiRoutine(int index, int emoji);
    void PlaySound(const std::string& name);
};
