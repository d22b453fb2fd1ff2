#include "social/panels/FriendPanelOperations.h"

#include <algorithm>
#include <stdexcept>

#include "backend/PlayFabGateway.h"
#include "core/presentation/Localization.h"
#include "core/services/RizaDuzi.h"
#include "core/util/Utils.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/widgets/InputField.h"
#include "platform/ui/widgets/Text.h"
#include "social/RizaDuzi.h"
#include "social/panels/FriendListEntry.h"

namespace {

using Json = nlohmann::json;
using Tags = std::vector<std::string>;

std::optional<Tags> TagsOf(const Json& entry) {
    auto it = entry.find("Tags");
    if (it == entry.end() || !it->is_array()) return std::nullopt;
    Tags tags;
    for (const auto& t : *it)
        if (t.is_string()) tags.push_back(t.get<std::string>());
    return tags;
}

bool Has(const Tags& tags, const char* tag) { return std::find(tags.begin(), tags.end(), tag) != tags.end(); }

std::string Text(const Json& entry, const char* key) {
    auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The display name, or none when the entry has no text there.
std::optional<std::string> NameOf(const Json& entry) {
    auto it = entry.find("TitleDisplayName");
    if (it == entry.end() || !it->is_string() || it->get<std::string>().empty()) return std::nullopt;
    return it->get<std::string>();
}

enum Group { Pinned, Unread, Received, OnlineGroup, AwayGroup, Sent, Offline, Hidden, GroupCount };

// Presence codes as the list groups them: a friend who is connected but busy or looking for a
// game is online, an invisible one reads as offline.
Group PresenceGroup(int presence) {
    switch (static_cast<UserStatus>(presence)) {
        case UserStatus::Online:
        case UserStatus::Playing:
        case UserStatus::DND:
        case UserStatus::LFG: return OnlineGroup;
        case UserStatus::Away: return AwayGroup;
        case UserStatus::Offline:
        case UserStatus::Invisible: return Offline;
    }
    return Offline;
}

}  // namespace

void FriendPanelOperations::OnEnable() {
    if (social::RizaDuzi* hub = PanelSupport::Hub()) {
        hub->RefreshFriends.Add([this] { NewNotification(); }, this);
        hub->InviteFriends.Add(
            [this](const std::string& n, const std::string& id, const std::string& room, int mode, int score, int speed,
                   int type) { InvitedToGame(n, id, room, mode, score, speed, type); },
            this);
        hub->RejectInvite.Add([this](const std::string& who) { InviteRejected(who); }, this);
        hub->NewPrivateMessageReceived.Add([this](const std::string& s) { NewPrivateMessage(s); }, this);
    }
    if (PlayFabGateway* gw = PanelSupport::Gateway()) gw->PinFriendCallback.Add([this] { CloseFriendPanel(); }, this);
}

void FriendPanelOperations::OnDisable() {
    if (social::RizaDuzi* hub = PanelSupport::Hub()) {
        hub->RefreshFriends.RemoveOwner(this);
        hub->InviteFriends.RemoveOwner(this);
        hub->RejectInvite.RemoveOwner(this);
        hub->NewPrivateMessageReceived.RemoveOwner(this);
    }
    if (PlayFabGateway* gw = PanelSupport::Gateway()) gw->PinFriendCallback.RemoveOwner(this);
}

// ---------------------------------------------------------------- opening and closing

void FriendPanelOperations::ClearRows() {
    FriendListRoutine.Stop();
    BanListRoutine.Stop();
    PanelSupport::DestroyChildren(FriendListTransform);
    PanelSupport::DestroyChildren(BanListTransform);
}

void FriendPanelOperations::CloseWithoutSound() {
    ClearRows();
    if (TargetFriend) TargetFriend->SetText("");
    PanelSupport::SetActive(CancelButton, false);
    Open = false;
}

void FriendPanelOperations::OpenCloseFriendPanel() {
    if (Open) {
        if (FriendsPanelAnimator) FriendsPanelAnimator->SetTrigger("Close");
        CloseWithoutSound();
    } else {
        PanelSupport::SetActive(InviteTitle, false);
        new_requests = 0;
        PanelSupport::SetActive(NewRequest, false);
        if (NewRequestCounter) NewRequestCounter->SetText("");
        RefreshFriends();
        if (FriendsPanelAnimator) FriendsPanelAnimator->SetTrigger("Open");
        Open = true;
    }
    PanelSupport::PlaySound("Click");
}

void FriendPanelOperations::InviteFriends() {
    OpenCloseFriendPanel();
    PanelSupport::SetActive(InviteTitle, true);
}

void FriendPanelOperations::CloseFriendPanel() {
    if (Open && FriendsPanelAnimator) FriendsPanelAnimator->SetTrigger("Close");
    CloseWithoutSound();
}

// ---------------------------------------------------------------- the list

void FriendPanelOperations::RefreshFriends() {
    PanelSupport::SetActive(LoadingRotate, true);
    PlayFabGateway* gw = PanelSupport::Gateway();
    if (!gw) return;
    engine::Ref<FriendPanelOperations> self(this);
    gw->GetFriends([self](const std::vector<Json>& friends) {
        if (self) self->FriendListCallback(friends);
    });
}

void FriendPanelOperations::ShowCounter(ui::Text* counter, int count, int limit) {
    if (!counter) return;
    // An empty list leaves no count of an earlier list behind.
    if (count <= 0) {
        counter->SetText("");
        return;
    }
    counter->SetText(std::to_string(count) + "/" + std::to_string(limit));
    if (count >= limit) counter->color = {1, 0, 0, 1};
    else if (count <= limit - 20) counter->color = {1, 1, 1, 1};
    else counter->color = {1, 0.92156863f, 0.015686275f, 1};
}

void FriendPanelOperations::FriendListCallback(const std::vector<Json>& friends) {
    if (PlayFabGateway* gw = PanelSupport::Gateway()) {
        const int limit = gw->FriendLimit();
        ShowCounter(FriendCounter, gw->FriendPlusRequestCount, limit);
        ShowCounter(BanCounter, gw->BanCount, limit);
    }
    FriendInfoList = friends;
    SearchPeople();
    PanelSupport::SetActive(LoadingRotate, false);
}

std::string FriendPanelOperations::SearchText() const { return TargetFriend ? TargetFriend->text() : std::string(); }

bool FriendPanelOperations::MatchSearch(const std::string* name) const {
    return name && PanelSupport::Contains(*name, SearchText());
}

void FriendPanelOperations::SearchPeople() {
    if (DisplayFriendList) DisplayFriends();
    else DisplayBans();
}

void FriendPanelOperations::CancelSearchPeople() {
    if (TargetFriend) TargetFriend->SetText("");
    SearchPeople();
}

void FriendPanelOperations::DisplayFriends() {
    DisplayFriendList = true;
    ClearRows();
    FriendListRoutine = StartCoroutine(PanelSupport::InNetworkRoom() ? DisplayFriendsInsideRoom()
                                                                     : DisplayFriendsOutsideRoom());
}

void FriendPanelOperations::DisplayBans() {
    DisplayFriendList = false;
    ClearRows();
    BanListRoutine = StartCoroutine(DisplayBansCoroutine());
}

engine::Routine FriendPanelOperations::DisplayFriendsOutsideRoom() {
    std::vector<Json> groups[GroupCount];
    social::RizaDuzi* hub = PanelSupport::Hub();
    for (const Json& entry : FriendInfoList) {
        auto tags = TagsOf(entry);
        const auto name = NameOf(entry);
        if (!tags || Has(*tags, "banned_by") || !MatchSearch(name ? &*name : nullptr)) continue;
        const std::string id = Text(entry, "FriendPlayFabId");
        const int unread = hub ? hub->GetPrivateUnreadCount(id) : 0;
        const int presence = hub ? hub->GetPlayerStatus(id) : 0;
        Group g = Hidden;
        if (Has(*tags, "pin")) g = Pinned;
        else if (unread >= 1) g = Unread;
        else if (Has(*tags, "receiver")) g = Received;
        else if (Has(*tags, "confirmed") && PresenceGroup(presence) != Offline) g = PresenceGroup(presence);
        else if (Has(*tags, "sender")) g = Sent;
        else if (Has(*tags, "confirmed")) g = Offline;
        groups[g].push_back(entry);
    }
    const bool separator = !groups[Pinned].empty();
    for (int g = Pinned; g < Hidden; ++g) {
        for (const Json& entry : groups[g]) {
            CreateFriendEntry(entry);
            co_await engine::WaitForSeconds(DelayEntry);
        }
        if (g == Pinned && separator && Separator) {
            Separator(FriendListTransform ? FriendListTransform.get() : gameObject());
            co_await engine::WaitForSeconds(DelayEntry);
        }
    }
}

engine::Routine FriendPanelOperations::DisplayFriendsInsideRoom() {
    std::vector<Json> groups[GroupCount];
    social::RizaDuzi* hub = PanelSupport::Hub();
    for (const Json& entry : FriendInfoList) {
        auto tags = TagsOf(entry);
        const auto name = NameOf(entry);
        if (!tags || Has(*tags, "banned_by") || !MatchSearch(name ? &*name : nullptr)) continue;
        const int presence = hub ? hub->GetPlayerStatus(Text(entry, "FriendPlayFabId")) : 0;
        if (Has(*tags, "pin")) groups[Pinned].push_back(entry);
        else if (Has(*tags, "confirmed")) groups[PresenceGroup(presence)].push_back(entry);
    }
    const bool separator = !groups[Pinned].empty();
    for (int g : {Pinned, OnlineGroup, AwayGroup, Offline}) {
        for (const Json& entry : groups[g]) {
            CreateFriendEntry(entry);
            co_await engine::WaitForSeconds(DelayEntry);
        }
        if (g == Pinned && separator && Separator) {
            Separator(FriendListTransform ? FriendListTransform.get() : gameObject());
            co_await engine::WaitForSeconds(DelayEntry);
        }
    }
}

engine::Routine FriendPanelOperations::DisplayBansCoroutine() {
    const std::vector<Json> list = FriendInfoList;
    for (const Json& entry : list) {
        auto tags = TagsOf(entry);
        const auto name = NameOf(entry);
        if (!tags || Has(*tags, "banned_by") || !MatchSearch(name ? &*name : nullptr) || !Has(*tags, "ban")) continue;
        engine::GameObject* row =
            FriendListEntryPrefab ? FriendListEntryPrefab(BanListTransform ? BanListTransform.get() : gameObject())
                                  : nullptr;
        if (auto* e = row ? row->GetComponent<FriendListEntry>() : nullptr) {
            e->Panel = this;
            e->Initialize(true, *name, Text(entry, "FriendPlayFabId"), *tags, 0, [this] { CloseFriendPanel(); });
        }
        co_await engine::WaitForSeconds(DelayEntry);
    }
}

void FriendPanelOperations::CreateFriendEntry(const Json& entry) {
    const Tags tags = TagsOf(entry).value_or(Tags{});
    const std::string id = Text(entry, "FriendPlayFabId");
    social::RizaDuzi* hub = PanelSupport::Hub();
    const int presence = Has(tags, "confirmed") && hub ? hub->GetPlayerStatus(id) : 0;
    engine::GameObject* row = FriendListEntryPrefab
                                  ? FriendListEntryPrefab(FriendListTransform ? FriendListTransform.get() : gameObject())
                                  : nullptr;
    if (auto* e = row ? row->GetComponent<FriendListEntry>() : nullptr) {
        e->Panel = this;
        e->Initialize(false, Text(entry, "TitleDisplayName"), id, tags, presence, [this] { CloseFriendPanel(); });
    }
}

// ---------------------------------------------------------------- requests by code, badge, invitations

void FriendPanelOperations::SendFriendRequest() {
    const std::string code = PlayerID ? PlayerID->text() : std::string();
    std::string id;
    try {
        id = Utils::DecodeEncodeID(code, false);
    } catch (const std::invalid_argument&) {
        PanelSupport::ShowText(ErrorDialog,
                               PanelSupport::Words(Translator).Translate(TranslateKey::ReferralCodeNotFound));
        return;
    }
    if (PlayFabGateway* gw = PanelSupport::Gateway()) gw->SendFriendRequest(id, "");
    PanelSupport::SetActive(NewFriendPanel, false);
    if (PlayerID) PlayerID->SetText("");
}

void FriendPanelOperations::ShowNewRequest() {
    new_requests = 0;
    PanelSupport::SetActive(NewRequest, false);
    // No list fetched yet counts no requests.
    if (PlayFabGateway* gw = PanelSupport::Gateway(); gw && gw->Friends) {
        for (const Json& entry : *gw->Friends)
            if (auto tags = TagsOf(entry); tags && Has(*tags, "receiver")) ++new_requests;
    }
    social::RizaDuzi* hub = PanelSupport::Hub();
    IncreaseNotification(hub ? hub->GetTotalUnreadCount() : 0);
}

void FriendPanelOperations::NewNotification() {
    if (Open) RefreshFriends();
    else IncreaseNotification(1);
}

void FriendPanelOperations::NewPrivateMessage(const std::string& sender) {
    if (social::RizaDuzi* hub = PanelSupport::Hub()) hub->UnlockChat(sender);
    if (!Open) IncreaseNotification(1);
}

void FriendPanelOperations::IncreaseNotification(int n) {
    new_requests += n;
    if (NewRequestCounter)
        NewRequestCounter->SetText(new_requests > 100 ? "+100" : new_requests > 0 ? std::to_string(new_requests) : "");
    PanelSupport::SetActive(NewRequest, new_requests > 0);
}

void FriendPanelOperations::InvitedToGame(const std::string& sender_name, const std::string& sender_id,
                                          const std::string& room_name, int game_mode, int game_end_score, int speed,
                                          int score_type) {
    if (!InvitationPrefab) {
        // Kept by the hub for a screen that can show it, as during a game.
        engine::Debug::LogWarning("Invitation from " + sender_name + " kept: no invitation card to show it on");
        if (social::RizaDuzi* hub = PanelSupport::Hub())
            hub->BufferInvite(sender_name, sender_id, room_name, game_mode, game_end_score, speed, score_type);
        return;
    }
    InvitationPrefab(RoomInvitationParent ? RoomInvitationParent.get() : gameObject(),
                     Invitation{sender_name, sender_id, room_name, game_mode, game_end_score, speed, score_type});
}

void FriendPanelOperations::InviteRejected(const std::string& invite) {
    PanelSupport::ShowText(ErrorDialog, PanelSupport::Format(PanelSupport::Words(Translator).Translate(
                                                                 TranslateKey::InviteRejected),
                                                             invite));
}
