/*
 * Slides the quick-chat panel in and out and turns a click on a phrase or an emoji into an event
 * for another object to handle. Start fills the phrase buttons and puts up the lock marks; each
 * later click raises its event first and closes the panel afterwards. PhraseText and IsVip are
 * static because the sending side resolves the slot and checks the membership again by the same
 * rules.
 */
#include "core/widgets/ChatPanel.h"

#include "core/constants/Constants.h"
#include "core/constants/Keys.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/Localization.h"
#include "core/services/PlayFabOperation.h"
#include "core/services/ProfilePanelOperations.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/tween/Tweener.h"
#include "platform/ui/widgets/Button.h"

std::string ChatPanel::PhraseText(int slot, const Localization& texts) {
    const std::string key = std::string(Keys::GameChat) + std::to_string(slot);
    auto& prefs = engine::App::Current().prefs();
    // Stored text is looked up before the range check, so a slot beyond the default phrases can
    // still have a text.
    if (prefs.HasKey(key)) return prefs.GetString(key);
    const auto defaults = texts.GetDefaultMessages();
    if (slot < 0 || slot >= static_cast<int>(defaults.size())) return "";
    return defaults[slot];
}

bool ChatPanel::IsVip() {
    const PlayFabOperation* gateway = PlayFabOperation::instance();
    return gateway && gateway->VipStatus();
}

void ChatPanel::Start() {
    const Localization& texts = Translator ? *Translator : Localization::Default();
    for (int i = 0; i < static_cast<int>(Phrases.size()); ++i) {
        if (!Phrases[i]) continue;
        Phrases[i]->buttonText = PhraseText(i, texts);
        Phrases[i]->UpdateUI();
    }
    // Locks are only switched on here, never off, so they have to start hidden for a VIP to see
    // none.
    if (!IsVip())
        for (int i = Constants::VIPEmojiindex; i < static_cast<int>(Locks.size()); ++i)
            if (Locks[i]) Locks[i]->SetActive(true);
}

void ChatPanel::OpenChatPanel() {
    gameObject()->SetActive(true);
    if (AudioManger* audio = AudioManger::instance()) audio->PlaySound("Click");
    if (ProfilePanel) ProfilePanel->ClosePanel();
    ui::Tweener::Move(gameObject(), OpenPosition, 1).SetEase(ui::EaseType::StrongOut);
}

void ChatPanel::CloseChatPanel() {
    if (!gameObject()->activeInHierarchy()) return;
    StartCoroutine(CloseRoutine());
}

engine::Routine ChatPanel::CloseRoutine() {
    ui::Tweener::Move(gameObject(), ClosePosition, 0.5f).SetEase(ui::EaseType::StrongOut);
    // The wait equals the 0.5 s slide; hiding the object sooner would cut the movement short.
    co_await engine::WaitForSeconds(0.5);
    gameObject()->SetActive(false);
}

void ChatPanel::SendEmoji(int emoji) {
    // The event carries one byte, so without this check 256 would wrap round and go out as emoji
    // 0.
    if (emoji < 0 || emoji > 255) {
        engine::Debug::LogError("No emoji " + std::to_string(emoji));
        return;
    }
    SendEmojiEvent.Raise(static_cast<std::uint8_t>(emoji));
    // A VIP emoji without VIP keeps the panel open under the VIP notice.
    if (emoji < Constants::VIPEmojiindex || IsVip()) CloseChatPanel();
}

void ChatPanel::SendChat(int slot) {
    SendChatEvent.Raise(slot);
    CloseChatPanel();
}
