#include "social/panels/ChatManager.h"

#include <charconv>
#include <vector>

#include "core/constants/Keys.h"
#include "core/presentation/Localization.h"
#include "core/services/PlayFabOperation.h"
#include "core/util/Utils.h"
#include "platform/chat/Records.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/widgets/CanvasGroup.h"
#include "platform/ui/widgets/InputField.h"
#include "platform/ui/widgets/ScrollList.h"
#include "platform/ui/widgets/Text.h"
#include "social/RizaDuzi.h"
#include "social/panels/MessageEntry.h"
#include "social/panels/MessagePanel.h"

namespace {

std::vector<std::string> Split(const std::string& text, std::size_t limit) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t p = text.find(':', start);
        if (out.size() + 1 == limit || p == std::string::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, p - start));
        start = p + 1;
    }
}

std::optional<int> ToInt(const std::string& s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

struct Announcement {
    const char* phrase;
    bool positive;
    bool argument;
};

const Announcement* AnnouncementOf(char type) {
    static const Announcement table[] = {
        {"AnnounceMemberAccepted", true, true}, {"AnnounceMemberKicked", false, true},
        {"AnnounceMemberLeft", false, false},   {"AnnounceMemberPromoted", true, true},
        {"AnnounceMemberDemoted", false, true}, {"AnnounceLeaderTransfer", true, true},
        {"AnnounceNewGroup", true, true},
    };
    if (type < '1' || type > '7') return nullptr;
    return &table[type - '1'];
}

void Place(engine::GameObject* go, engine::Vec3 at) {
    if (go) go->transform().SetLocalPosition(at);
}

}  // namespace

void ChatManager::OnEnable() {
    social::RizaDuzi* hub = PanelSupport::Hub();
    if (!hub) return;
    hub->PublicMessageReceived.Add([this](const chat::ChatMessage& line) { OnGetMessages(line); }, this);
    hub->GroupMessageRefused.Add([this](const std::string& line, const std::string& reason) { OnRefused(line, reason); },
                                 this);
    PanelSupport::SetActive(ChatButtons, true);
    hub->DisplayChatHistory();
}

void ChatManager::OnDisable() {
    if (social::RizaDuzi* hub = PanelSupport::Hub()) {
        hub->PublicMessageReceived.RemoveOwner(this);
        hub->GroupMessageRefused.RemoveOwner(this);
    }
}

void ChatManager::Update() {
    if (AutoScroll && listScrolRect && listScrolRect->scrollPosition() < listScrolRect->maxScroll())
        listScrolRect->ScrollToBottom();
}

void ChatManager::ShowError(const std::string& phrase) {
    PanelSupport::ShowText(ErrorDialog, PanelSupport::Words(Translator).Translate(phrase));
}

// ---------------------------------------------------------------- opening

void ChatManager::OpenCloseChatPanel() {
    if (IsPanelOpen) {
        if (ChatAnimator) ChatAnimator->SetTrigger("Close");
        IsPanelOpen = false;
    } else {
        PlayFabOperation* gw = PlayFabOperation::instance();
        if (gw && gw->HasJoinedClan()) {
            PanelSupport::SetActive(ClanRedirect, false);
            engine::Prefs& prefs = engine::App::Current().prefs();
            if (!prefs.HasKey(Keys::DisclaimerChat)) {
                prefs.SetString(Keys::DisclaimerChat, "Done");
                if (MessagePanelInstance) MessagePanelInstance->ShowMessage("DisclaimerChat");
            }
        } else {
            PanelSupport::SetActive(ClanRedirect, true);
        }
        if (ChatAnimator) ChatAnimator->SetTrigger("Open");
        IsPanelOpen = true;
        if (AutoScroll) ResetUnread();
    }
    PanelSupport::PlaySound("Click");
}

void ChatManager::CloseChatPanel() {
    if (!IsPanelOpen) return;
    if (ChatAnimator) ChatAnimator->SetTrigger("Close");
    IsPanelOpen = false;
}

void ChatManager::OnChatButtonClicked() {
    PlayFabOperation* gw = PlayFabOperation::instance();
    if (gw && gw->Mute) {
        ShowError("BanChat");
        return;
    }
    if (ChatInput) ChatInput->ActivateInputField();
}

// This platform has no on-screen keyboard: the input is typed into directly.
void ChatManager::OnMessageSelect() {}

// ---------------------------------------------------------------- sending

void ChatManager::SendPublicMessage() {
    if (!ChatInput) return;
    const std::string text = PanelSupport::Clean(ChatInput->text(), true);
    if (text.empty()) return;
    PlayFabOperation* gw = PlayFabOperation::instance();
    if (gw && gw->Mute) {
        ShowError("BanChat");
        return;
    }
    const std::string line = std::string("0:") + PlayFabOperation::UserName() + ":" +
                             std::to_string(gw ? gw->GetLevel() : 0) + ":" + (gw && gw->VipStatus() ? "1" : "0") +
                             ":" + text;
    const TimePoint now = gw ? gw->Now : std::chrono::system_clock::now();
    const auto window = std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(Duration));
    if (!LastMessageByMe || now - *LastMessageByMe >= window) {
        if (!Send(line, text)) return;
        NumberOfMessages = 1;
        LastMessageByMe = now;
        return;
    }
    // Refused attempts count too, until the window ends.
    if (++NumberOfMessages <= Rate) {
        Send(line, text);
    } else {
        ShowError("SpamChat");
    }
}

bool ChatManager::Send(const std::string& line, const std::string& text) {
    social::RizaDuzi* hub = PanelSupport::Hub();
    if (!hub || !hub->SendGroupMessage(line)) {
        engine::Debug::LogWarning("Clan line not sent: no clan channel to send on");
        ShowError("ChatSendFailed");
        return false;
    }
    lastSentLine_ = line;
    lastSentText_ = text;
    ChatInput->SetText("");
    return true;
}

// The service refused a line the player sent: the text comes back unless the player typed anew.
// Lines the app sends for the player (announcements) are none of the panel's business.
void ChatManager::OnRefused(const std::string& line, const std::string& reason) {
    if (line != lastSentLine_) return;
    engine::Debug::LogWarning("Clan line refused: " + reason);
    lastSentLine_.clear();
    if (ChatInput && ChatInput->text().empty()) ChatInput->SetText(lastSentText_);
    ShowError("ChatSendFailed");
}

// ---------------------------------------------------------------- receiving

void ChatManager::OnGetMessages(const chat::ChatMessage& line) {
    LastMessageId = line.Id;
    engine::GameObject* parent = MessagesParent ? MessagesParent.get() : gameObject();
    engine::GameObject* separator = SeparatorPrefab ? SeparatorPrefab(parent) : nullptr;
    engine::GameObject* row = MessageEntryPrefab ? MessageEntryPrefab(parent) : nullptr;
    Place(separator, InitialChatEntryPosition);
    Place(row, InitialChatEntryPosition);
    MessageEntry* entry = row ? row->GetComponent<MessageEntry>() : nullptr;
    if (row)
        if (auto* group = row->GetComponent<ui::CanvasGroup>()) StartCoroutine(Utils::FadeInMessage(group));

    bool filled = false;
    std::string failure = "no line template";
    const auto fields = Split(line.Content, 5);
    const char type = line.Content.empty() ? '\0' : line.Content[0];
    if (entry && fields.size() < 5) {
        failure = "too few fields";
    } else if (entry && type == '0') {
        if (auto level = ToInt(fields[2])) {
            PlayFabOperation* gw = PlayFabOperation::instance();
            const auto now = gw ? gw->Now : std::chrono::system_clock::now();
            const auto sent = std::chrono::system_clock::time_point(std::chrono::milliseconds(line.SentAt));
            entry->Initialize(fields[1], fields[4], line.Sender,
                              std::chrono::duration_cast<MessageEntry::Age>(now - sent), *level, fields[3], ChatColor,
                              true);
            filled = true;
        } else {
            failure = "a level that is no number";
        }
    } else if (const Announcement* a = entry ? AnnouncementOf(type) : nullptr) {
        if (auto level = ToInt(fields[2])) {
            if (type == '2' && fields[1] == PlayFabOperation::ID()) CloseChatPanel();
            const std::string phrase = PanelSupport::Words(Translator).Translate(a->phrase);
            entry->Initialize(fields[3], a->argument ? PanelSupport::Format(phrase, fields[4]) : phrase, fields[1],
                              std::nullopt, *level, "0", a->positive ? PositiveColor : NegativeColor, true);
            filled = true;
        } else {
            failure = "a level that is no number";
        }
    } else if (entry) {
        // A type nobody knows keeps the template's own content.
        filled = true;
    }
    if (!filled) {
        engine::Debug::LogWarning("Clan line " + line.Id + " not shown: " + failure);
        if (separator) engine::GameObject::DestroyImmediate(separator);
        if (row) engine::GameObject::DestroyImmediate(row);
    }
    UpdateUnreadCount();
}

// ---------------------------------------------------------------- unread badge and scrolling

void ChatManager::ResetUnread() {
    engine::App::Current().prefs().SetString(Keys::LastMsgPrefKey, LastMessageId);
    NumberOfUnreads = 0;
    PanelSupport::SetActive(UnreadObject, false);
}

void ChatManager::UpdateUnreadCount() {
    const std::string seen = engine::App::Current().prefs().GetString(Keys::LastMsgPrefKey);
    if (seen == LastMessageId || (IsPanelOpen && AutoScroll)) {
        ResetUnread();
        return;
    }
    ++NumberOfUnreads;
    if (UnreadText) UnreadText->SetText(NumberOfUnreads >= 100 ? "+100" : std::to_string(NumberOfUnreads));
    ShowUnreadButtonCo.Stop();
    ShowUnreadButtonCo = StartCoroutine(ShowUnreadLater());
}

engine::Routine ChatManager::ShowUnreadLater() {
    co_await engine::WaitForSeconds(2);
    if (NumberOfUnreads > 0) PanelSupport::SetActive(UnreadObject, true);
}

void ChatManager::OnBeginDrag() {
    AutoScroll = false;
    PanelSupport::SetActive(Scroll, true);
}

void ChatManager::OnEndDrag() {
    if (listScrolRect && listScrolRect->verticalNormalizedPosition() <= 0) ActivateAutoScroll();
}

void ChatManager::ActivateAutoScroll() {
    AutoScroll = true;
    PanelSupport::SetActive(Scroll, false);
    if (listScrolRect) listScrolRect->ScrollToBottom();
    ResetUnread();
}
