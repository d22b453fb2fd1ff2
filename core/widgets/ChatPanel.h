#pragma once
// The sliding quick-chat panel: one button per quick phrase and the emoji buttons, with lock
// marks over the VIP emojis. Sending raises SendEmojiEvent / SendChatEvent, which the scene binds
// to the table chat (MessageManager).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class Localization;
class ProfilePanelOperations;
namespace engine {
class GameObject;
}
namespace ui {
class Button;
}

class ChatPanel : public engine::Cloneable<ChatPanel> {
public:
    Localization* Translator = nullptr;  // null: the app's translation asset
    engine::Ref<ProfilePanelOperations> ProfilePanel;
    std::vector<engine::Ref<ui::Button>> Phrases;          // slot i at index i
    std::vector<engine::Ref<engine::GameObject>> Locks;    // index i covers emoji i
    engine::Vec3 OpenPosition{}, ClosePosition{};
    engine::Event<std::uint8_t> SendEmojiEvent;
    engine::Event<int> SendChatEvent;

    // The panel is its own object.
    void OpenChatPanel();
    void CloseChatPanel();
    void SendEmoji(int emoji);
    void SendChat(int slot);

    // Phrase texts and VIP locks.
    void Start() override;

    // The text of a quick-phrase slot: the player's own stored text (even an empty one), else the
    // default phrase of the current language; empty for a slot that has neither.
    static std::string PhraseText(int slot, const Localization& texts);
    // The player holds an active VIP membership (no gateway: not VIP).
    static bool IsVip();

private:
    engine::Routine CloseRoutine();
};
