/*
 * Runs the table chat in both directions and holds its switch and mutes. A click is checked
 * against ChatAllowed, and an emoji also against VIP, then goes out as a call carrying the local
 * seat number. On arrival that number is turned into a screen index from 0 to 3, which selects the
 * entry in every per-seat array, MuteStatus included. The same receivers handle the player's own
 * messages, which a mute does not stop.
 */
#include "core/widgets/MessageManager.h"

#include "core/constants/Constants.h"
#include "core/constants/LobbyVar.h"
#include "core/constants/PhotonVar.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/Localization.h"
#include "core/seats/CardPlayer.h"
#include "core/services/PlayFabOperation.h"
#include "core/services/ProfilePanelOperations.h"
#include "core/table/AbstractGame.h"
#include "core/widgets/ChatPanel.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/tween/Tweener.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Text.h"

namespace {
void Show(const engine::Ref<ui::Button>& b, bool on) {
    if (b) b->gameObject()->SetActive(on);
}
}  // namespace

// ---------------------------------------------------------------- helpers

bool MessageManager::InRoomNow() const { return MultiGame ? MultiGame->InRoom() : net::Client::Get().InRoom(); }

// With a table set, its call layer decides whether the call goes out; without one the network
// client is used directly, and only inside a room.
bool MessageManager::SendToAll(const std::string& name, std::vector<net::Value> args) {
    if (MultiGame) return MultiGame->SendRpc(name, net::RpcTarget::All, std::move(args));
    if (!net::Client::Get().InRoom()) return false;
    return net::Client::Get().Rpc(name, net::RpcTarget::All, std::move(args));
}

void MessageManager::ShowError(const std::string& name) {
    const Localization& texts = Translator ? *Translator : Localization::Default();
    if (ErrorDialog) ErrorDialog->Show("", texts.Translate(name));
}

void MessageManager::PlaySound(const std::string& name) {
    AudioManger* audio = AudioPlayer ? AudioPlayer.get() : AudioManger::instance();
    if (audio) audio->PlaySound(name);
}

int MessageManager::LocalSeat() const { return MultiGame && MultiGame->LocalPlayer() ? MultiGame->LocalPlayer()->PlayerId : 0; }

bool MessageManager::IsOwnIndex(int index) const {
    // A watcher's bottom seat is somebody else's.
    return index == 0 && MultiGame && !MultiGame->AmISpectator;
}

// The position of the seat in GetPlayerIDs is its screen index: with the list 2, 3, 0, 1, seat 0
// gives index 2. Callers must test for -1 before they index an array with the result.
int MessageManager::ScreenIndexOfSeat(int seat) const {
    if (!MultiGame || !MultiGame->LocalPlayer()) return -1;
    const auto ids = MultiGame->GetPlayerIDs();
    for (int i = 0; i < 4; ++i)
        if (ids[i] == seat) return i;
    return -1;
}

// Decodes one UTF-8 sequence at a time and copies only whole, valid ones. After a bad byte it
// moves on by just one, so a good character right behind it is still found. The limit counts
// characters and not bytes, so the result can be up to 400 bytes long.
std::string MessageManager::SanitizeChatText(const std::string& text) {
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size() && chars < MaxChatLength;) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The top bits of the first byte give the length: 0xC3 shifted right by 5 is 6, hence two
        // bytes. A continuation byte in first place gives 0.
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        // The length has to be checked against the end before the loop below reads the bytes that
        // follow.
        if (len == 0 || i + len > text.size()) {  // a stray byte
            ++i;
            continue;
        }
        // The mask strips the length bits. For 0xC3 0xA9 it is 0x1F and leaves 3; the loop then
        // makes 3 * 64 + 0x29 = 0xE9.
        std::uint32_t cp = len == 1 ? b : b & (0x7F >> len);
        bool ok = true;
        for (std::size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c >> 6) != 0x2) ok = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Smallest code point that needs each length. It rejects overlong forms: 0xC0 0xAF decodes
        // to 0x2F, which is below 0x80. Surrogates and values above 0x10FFFF are refused too.
        static constexpr std::uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            ++i;
            continue;
        }
        // Control characters, line breaks among them, are skipped whole and do not count towards
        // the limit.
        const bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
        if (!control) {
            out.append(text, i, len);
            ++chars;
        }
        i += len;
    }
    return out;
}

// ---------------------------------------------------------------- first frame

void MessageManager::Start() {
    if (!AudioPlayer) AudioPlayer = AudioManger::instance();
    if (InRoomNow()) {
        if (const net::Room* room = net::Client::Get().CurrentRoom()) {
            bool allowed = true;
            // A room without this property leaves ChatAllowed as it was, and the two buttons then
            // show that value.
            if (room->CustomProperties.Get(LobbyVar::ChatAllowed).TryGet(allowed)) ChatAllowed = allowed;
            Show(ChatOn, ChatAllowed);
            Show(ChatOff, !ChatAllowed);
            std::string host;
            const std::string& me = PlayFabOperation::ID();
            // Only the player named in the room's property gets clickable switches. An empty own
            // id is ruled out first, so it cannot match an empty property.
            if (!me.empty() && room->CustomProperties.Get(PhotonVar::PlayerID).TryGet(host) && host == me) {
                if (ChatOn) ChatOn->interactable = true;
                if (ChatOff) ChatOff->interactable = true;
            }
        }
    }
    const PlayFabOperation* gateway = PlayFabOperation::instance();
    // Without a gateway the level is unknown and the button stays still.
    if (gateway && gateway->GetLevel() <= 4 && MessageButton)
        ui::Tweener::RotateLocal(MessageButton.get(), {0, 0, 20}, 0.5f)
            .SetDelay(0.5f)
            .SetEase(ui::EaseType::Wobble)
            .SetLoops(-1);
}

// ---------------------------------------------------------------- sending

void MessageManager::PauseMessageButton() {
    // Hides the button for MessageButtonPause seconds after a click, which spaces out what one
    // player can send.
    if (!MessageButton) return;
    MessageButton->SetActive(false);
    StartCoroutine(ShowMessageButtonLater());
}

engine::Routine MessageManager::ShowMessageButtonLater() {
    co_await engine::WaitForSeconds(MessageButtonPause);
    if (MessageButton) MessageButton->SetActive(true);
}

void MessageManager::OnSendEmojiClicked(std::uint8_t emoji) {
    // Checked before the pause, so a refused emoji leaves the message button in place for another
    // choice.
    if (emoji >= Constants::VIPEmojiindex && !ChatPanel::IsVip()) {
        ShowError("EmojiVipRequired");
        return;
    }
    PauseMessageButton();
    if (ProfilePanelOpr) ProfilePanelOpr->ShutPanel();
    if (ChatAllowed) SendToAll("OnEmojiReceived", {net::Value(emoji), net::Value(static_cast<std::int32_t>(LocalSeat()))});
    else ShowError("ChatDisabled");
}

void MessageManager::OnSendChatClicked(int slot) {
    if (ProfilePanelOpr) ProfilePanelOpr->ShutPanel();
    PauseMessageButton();
    // The phrase is resolved on the sender's side and travels as text, because a slot number would
    // mean a different phrase on a client with its own stored texts or another language.
    const std::string text = ChatPanel::PhraseText(slot, Translator ? *Translator : Localization::Default());
    if (text.empty()) return;
    if (ChatAllowed) SendToAll("OnChatReceived", {net::Value(text), net::Value(static_cast<std::int32_t>(LocalSeat()))});
    else ShowError("ChatDisabled");
}

// ---------------------------------------------------------------- receiving

void MessageManager::OnEmojiReceived(std::uint8_t EmojiID, int PlayerId) {
    // Tested again on arrival, since a message may already be under way when the switch changes.
    if (!ChatAllowed) return;
    const int index = ScreenIndexOfSeat(PlayerId);
    if (index < 0) {
        engine::Debug::LogWarning("Emoji from seat " + std::to_string(PlayerId) + " that is not at the table");
        return;
    }
    // Index 0 is exempt only for a seated player; a watcher can mute whoever sits there.
    if (!IsOwnIndex(index) && MuteStatus[index]) return;
    TestEmoji(index, EmojiID);
}

void MessageManager::OnChatReceived(const std::string& message, int PlayerId) {
    if (!ChatAllowed) return;
    PlaySound("Pop");
    const int index = ScreenIndexOfSeat(PlayerId);
    if (index < 0) {
        engine::Debug::LogWarning("Chat from seat " + std::to_string(PlayerId) + " that is not at the table");
        return;
    }
    const bool own = IsOwnIndex(index);
    if (!own && MuteStatus[index]) return;
    const std::string shown = SanitizeChatText(message);
    // MultiGame needs no test here: without it ScreenIndexOfSeat has already returned -1.
    const CardPlayer* sender = MultiGame->GamePlayers[index].get();
    engine::Debug::Log("Chat:" + (own ? std::string("MySelf") : sender->PlayFabID) + " " + shown);
    if (ChatMessage[index]) ChatMessage[index]->text = shown;
    if (ChatMessageAnimator[index]) ChatMessageAnimator[index]->SetTrigger(index == 1 || index == 2 ? "Left" : "Right");
}

// EmojiRoutine indexes the array and fetches the child without checks of its own, so both numbers
// must pass here first.
void MessageManager::TestEmoji(int index, int emoji) {
    if (index < 0 || index > 3 || !Emojis[index]) return;
    // The number comes from another client: only an emoji the seat has is shown.
    if (emoji < 0 || emoji >= Emojis[index]->transform().childCount()) {
        engine::Debug::LogWarning("No emoji " + std::to_string(emoji));
        return;
    }
    StartCoroutine(EmojiRoutine(index, emoji));
}

// The picture grows for 0.5 s, stays until 3 s, shrinks and is hidden at 3.5 s, the same span as
// MessageButtonPause. It is tested again after each wait because it may be destroyed while the
// routine is suspended.
engine::Routine MessageManager::EmojiRoutine(int index, int emoji) {
    PlaySound("Emoji" + std::to_string(emoji));
    engine::Ref<engine::GameObject> picture = Emojis[index]->transform().GetChild(emoji)->gameObject();
    if (EmojiHolders[index]) EmojiHolders[index]->SetTrigger("Show");
    picture->SetActive(true);
    ui::Tweener::Scale(picture.get(), {1, 1, 1}, 0.5f).SetFrom(engine::Vec3{0, 0, 0});
    co_await engine::WaitForSeconds(3);
    if (!picture) co_return;
    ui::Tweener::Scale(picture.get(), {0, 0, 0}, 0.5f).SetFrom(engine::Vec3{1, 1, 1});
    co_await engine::WaitForSeconds(0.5);
    if (picture) picture->SetActive(false);
}

// ---------------------------------------------------------------- switch and mute

void MessageManager::SetChatStatus(bool allowed) {
    // Inside a room the new value is written to the room's properties for the other members; the
    // local state changes at once either way.
    if (InRoomNow()) {
        net::Hashtable change;
        change[LobbyVar::ChatAllowed] = allowed;
        net::Client::Get().SetRoomProperties(change);
    }
    SetChatStatusCallback(allowed);
}

// Touches only the local flag and buttons and writes nothing to the room, so applying a change
// that came from the room does not send it back.
void MessageManager::SetChatStatusCallback(bool allowed) {
    ChatAllowed = allowed;
    Show(ChatOn, allowed);
    Show(ChatOff, !allowed);
}

void MessageManager::MutePlayer() {
    // PlayerToMute is a screen index, not a seat number, and has to be set before this call.
    if (PlayerToMute >= 0 && PlayerToMute < 4) MuteStatus[PlayerToMute] = true;
}

void MessageManager::UnMutePlayer() {
    if (PlayerToMute >= 0 && PlayerToMute < 4) MuteStatus[PlayerToMute] = false;
}
