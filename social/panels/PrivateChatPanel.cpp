/*
 * Runs a conversation with the one partner named by Recipient; while that is empty no chat is open
 * and arriving whispers are dropped. OpenChatPanel clears the old rows, sets the partner and asks
 * the hub for the stored messages, which come in through the same event as live ones, marked by a
 * flag. Rows are built in OnPrivateMessage alone, so sending adds none itself. A drag up the list
 * pauses AutoScroll, which also decides whether a new live message counts as read.
 */
#include "social/panels/PrivateChatPanel.h"

#include <charconv>

#include "core/constants/Keys.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "core/services/PlayFabOperation.h"
#include "core/util/Utils.h"
#include "platform/chat/Records.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/ui/layout/RectTransform.h"
#include "platform/ui/tween/Tweener.h"
#include "platform/ui/widgets/CanvasGroup.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/InputField.h"
#include "platform/ui/widgets/ScrollList.h"
#include "platform/ui/widgets/Text.h"
#include "social/RizaDuzi.h"
#include "social/panels/MessageEntry.h"
#include "social/panels/MessagePanel.h"

namespace {
// Points into the whisper's own metadata, so the result is good for as long as the whisper lives.
// The first entry with the key wins; null means there is none.
const std::string* Meta(const chat::Whisper& w, const char* key) {
    for (const auto& e : w.Metadata)
        if (e.Key == key) return &e.Value;
    return nullptr;
}
}  // namespace

void PrivateChatPanel::OnEnable() {
    social::RizaDuzi* hub = PanelSupport::Hub();
    if (!hub) return;
    // Passing this as the owner lets OnDisable remove both handlers with RemoveOwner. The lambdas
    // hold a bare this, so they must not stay subscribed once the panel is gone.
    hub->PrivateMessageReceived.Add([this](const chat::Whisper& w, bool history) { OnPrivateMessage(w, history); },
                                    this);
    hub->PrivateMessageRefused.Add([this](const std::string& p, const std::string& r) { OnRefused(p, r); }, this);
}

void PrivateChatPanel::OnDisable() {
    if (social::RizaDuzi* hub = PanelSupport::Hub()) {
        hub->PrivateMessageReceived.RemoveOwner(this);
        hub->PrivateMessageRefused.RemoveOwner(this);
    }
}

void PrivateChatPanel::Update() {
    // Checked every frame, so the list follows rows as they are added, until a drag clears
    // AutoScroll.
    if (AutoScroll && listScrolRect && listScrolRect->scrollPosition() < listScrolRect->maxScroll())
        listScrolRect->ScrollToBottom();
}

// Moves the body from wherever it stands now, so a slide begun in the middle of another does not
// jump back to an end point. A slide in shows the body before moving it; a slide out hides it on
// completion, unless the body is the panel's own object.
void PrivateChatPanel::Slide(engine::Vec2 to, float seconds, bool hideAtEnd) {
    engine::GameObject* body = Body ? Body.get() : gameObject();
    auto* rt = body->GetComponent<ui::RectTransform>();
    if (!rt) return;
    if (!hideAtEnd) body->SetActive(true);
    engine::Ref<ui::RectTransform> target(rt);
    engine::Ref<engine::GameObject> moved(body);
    const engine::Vec2 from = rt->anchoredPosition;
    // Numbers the slides so that an outdated one can be told apart. If a close is slide 4 and the
    // player reopens before it ends, the counter stands at 5, and the finishing slide 4 leaves the
    // body shown.
    ++slides_;
    const int slide = slides_;
    engine::Ref<PrivateChatPanel> self(this);
    ui::Tweener::Value(
        0.0f, 1.0f, seconds,
        [target, from, to](float t) {
            // Plain interpolation: from x = 1000 to x = 150, t = 0.5 gives 1000 - 850 * 0.5 = 575.
            if (target) target->anchoredPosition = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
        },
        gameObject())
        .SetEase(ui::EaseType::StrongOut)
        .OnComplete([moved, hideAtEnd, self, slide] {
            // A later slide (an opening during the close) keeps the body.
            if (hideAtEnd && moved && self && self->slides_ == slide && moved.get() != self->gameObject())
                moved->SetActive(false);
        });
}

void PrivateChatPanel::OpenChatPanel(const std::string& username, const std::string& player_id) {
    social::RizaDuzi* hub = PanelSupport::Hub();
    if (hub) hub->EndDisplayPrivateMessageHistory();
    // The last partner's rows go before the new history is requested, and Recipient must be set by
    // then as well: OnPrivateMessage drops whispers that do not belong to it.
    PanelSupport::DestroyChildren(MessagesParent);
    Recipient = player_id;
    LastMessageId.clear();
    engine::Prefs& prefs = engine::App::Current().prefs();
    // The presence of the key is what counts here, so the disclaimer is shown on the first opening
    // and skipped once the key is stored.
    if (!prefs.HasKey(Keys::DisclaimerChatPrivate)) {
        prefs.SetString(Keys::DisclaimerChatPrivate, "Done");
        if (MessagePanelInstance) MessagePanelInstance->ShowMessage("DisclaimerChatPrivate");
    }
    Slide(OpenPosition, 1, false);
    if (UserName) UserName->SetText(username, true);
    if (hub) hub->GetPrivateMessages(Recipient);
    if (Picture) (MyImageManager ? *MyImageManager : ImageManager::Default()).UpdateProfilePic(Picture, Recipient);
}

void PrivateChatPanel::CloseChatPanel() {
    PanelSupport::DestroyChildren(MessagesParent);
    // From here on OnPrivateMessage returns at once, so no row is added while the body is still
    // sliding out.
    Recipient.clear();
    Slide(ClosePosition, 0.5f, true);
    AutoScroll = true;
    PanelSupport::SetActive(Scroll, false);
    if (listScrolRect) listScrolRect->ScrollToBottom();
    if (social::RizaDuzi* hub = PanelSupport::Hub()) hub->EndDisplayPrivateMessageHistory();
    LastMessageId.clear();
}

void PrivateChatPanel::SendPrivateMessage() {
    if (!ChatInput) return;
    const std::string text = PanelSupport::Clean(ChatInput->text(), true);
    if (text.empty() || Recipient.empty()) return;
    social::RizaDuzi* hub = PanelSupport::Hub();
    if (!hub || !hub->SendPrivateChat(Recipient, text)) {
        engine::Debug::LogWarning("Private message to " + Recipient + " not sent: no chat connection");
        PanelSupport::ShowText(ErrorDialog, PanelSupport::Words(Translator).Translate("ChatSendFailed"));
        return;
    }
    // Remembered just after the hub took the message, so that OnRefused can put it back into the
    // input. One text is kept, that of the latest send.
    lastSentText_ = text;
    ChatInput->SetText("");
}

// A refused message comes back into the input unless the player typed anew.
void PrivateChatPanel::OnRefused(const std::string& partner, const std::string& reason) {
    engine::Debug::LogWarning("Private message to " + partner + " refused: " + reason);
    // A refusal for a partner who is no longer open is logged but not shown, as the input now
    // belongs to another conversation.
    if (partner != Recipient) return;
    if (ChatInput && ChatInput->text().empty()) ChatInput->SetText(lastSentText_);
    PanelSupport::ShowText(ErrorDialog, PanelSupport::Words(Translator).Translate("ChatSendFailed"));
}

void PrivateChatPanel::OnPrivateMessage(const chat::Whisper& whisper, bool history) {
    if (Recipient.empty()) return;
    int level = 0;
    if (const std::string* l = Meta(whisper, "level")) {
        // The whole text must be a number: "12" passes, while "12a" stops at the "a" and the
        // message is not shown. A whisper without the entry keeps level 0.
        auto [p, ec] = std::from_chars(l->data(), l->data() + l->size(), level);
        if (l->empty() || ec != std::errc() || p != l->data() + l->size()) {
            engine::Debug::LogWarning("Private message " + whisper.Id + " not shown: its level is no number");
            return;
        }
    }
    const std::string* vipMeta = Meta(whisper, "vip");
    const std::string vip = vipMeta ? *vipMeta : "0";
    social::RizaDuzi* hub = PanelSupport::Hub();
    if (!hub || hub->GetSenderDisplayId(whisper) != Recipient) return;

    engine::GameObject* parent = MessagesParent ? MessagesParent.get() : gameObject();
    engine::GameObject* separator = SeparatorPrefab ? SeparatorPrefab(parent) : nullptr;
    engine::GameObject* row = MessageEntryPrefab ? MessageEntryPrefab(parent) : nullptr;
    if (separator) separator->transform().SetLocalPosition({0, 0, 0});
    if (row) row->transform().SetLocalPosition(InitialChatEntryPosition);
    // A replay runs newest first: each replayed message goes on top.
    if (history) {
        // The row goes to the top first and its separator second, which leaves separator, row,
        // older siblings. The other way round the separator would end up below its line.
        if (row) row->transform().SetAsFirstSibling();
        if (separator) separator->transform().SetAsFirstSibling();
    }
    const std::string me = PlayFabOperation::ID();
    const bool mine = whisper.Sender == me;
    if (MessageEntry* entry = row ? row->GetComponent<MessageEntry>() : nullptr) {
        PlayFabOperation* gw = PlayFabOperation::instance();
        const auto now = gw ? gw->Now : std::chrono::system_clock::now();
        // SentAt counts milliseconds since the system clock's epoch. The age is measured against
        // PlayFabOperation's Now when there is an instance, else against the device clock.
        const auto sent = std::chrono::system_clock::time_point(std::chrono::milliseconds(whisper.SentAt));
        entry->Initialize(mine ? PlayFabOperation::UserName() : (UserName ? UserName->text : std::string()),
                          whisper.Content, whisper.Sender, std::chrono::duration_cast<MessageEntry::Age>(now - sent),
                          level, vip, engine::Color::white(), false);
        // Rows from SocialScene are built with alpha 0, so without this fade the message would
        // take up space but stay invisible.
        if (auto* group = row->GetComponent<ui::CanvasGroup>()) StartCoroutine(Utils::FadeInMessage(group));
    }
    // Records what has been read, from the partner's messages alone. A replay runs newest first,
    // so the first one found with LastMessageId empty is the newest, and the older ones after it
    // change nothing. Later live messages move the mark while AutoScroll is on; when the player
    // has scrolled up they do not.
    if (!mine && (LastMessageId.empty() || (AutoScroll && !history))) {
        LastMessageId = whisper.Id;
        engine::Prefs& prefs = engine::App::Current().prefs();
        prefs.SetString(std::string(Keys::Unread) + Recipient, LastMessageId);
        hub->ResetUnreadCount(Recipient);
        prefs.Save();
    }
}

void PrivateChatPanel::OnChatButtonClicked() {
    if (ChatInput) ChatInput->ActivateInputField();
}

void PrivateChatPanel::OnBeginDrag() {
    // Must be off during a drag, or Update would pull the list back to the bottom on the next
    // frame.
    AutoScroll = false;
    PanelSupport::SetActive(Scroll, true);
}

void PrivateChatPanel::OnEndDrag() {
    // Zero is the bottom end of the list, so letting go there resumes following and hides the
    // button again.
    if (listScrolRect && listScrolRect->verticalNormalizedPosition() <= 0) ActivateAutoScroll();
}

void PrivateChatPanel::ActivateAutoScroll() {
    AutoScroll = true;
    PanelSupport::SetActive(Scroll, false);
    if (listScrolRect) listScrolRect->ScrollToBottom();
}
