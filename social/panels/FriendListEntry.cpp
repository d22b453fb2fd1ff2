/*
 * Drives one row of the friends list. Initialize picks what the row shows from the network room,
 * the tags and the ban flag; ShowFriendStatus repaints the status marks and the invite and watch
 * buttons, then and on later hub events. While enabled, the row listens to the hub, and its
 * handlers drop events about other players by comparing ids. PlayFabId, the lock object and the
 * unread count are the state they share. SendInvite and WatchGame close the panel, which clears
 * the list, so they read what they need from the row beforehand.
 */
#include "social/panels/FriendListEntry.h"

#include <algorithm>

#include "backend/PlayFabGateway.h"
#include "core/constants/LobbyVar.h"
#include "core/constants/PhotonVar.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "core/services/ProfilePanelOperations.h"
#include "core/services/RizaDuzi.h"
#include "core/util/Utils.h"
#include "economy/ProfilePanelOperations.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/tween/Tweener.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"
#include "social/RizaDuzi.h"
#include "social/panels/FriendPanelOperations.h"
#include "social/panels/PanelSupport.h"
#include "social/panels/PrivateChatPanel.h"

namespace {

bool Has(const std::vector<std::string>& tags, const char* tag) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

template <class W>
void Show(const engine::Ref<W>& w, bool on) {
    if (w) w->gameObject()->SetActive(on);
}
// Ref<GameObject> takes this overload, since a plain function wins over an equally good template.
// Both versions ignore an empty Ref, so a row may lack a widget.
void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

ui::NotificationDialog* DialogNamed(const char* name) {
    engine::GameObject* go = engine::GameObject::Find(name);
    return go ? go->GetComponent<ui::NotificationDialog>() : nullptr;
}

int RoomByte(const net::Room& room, const char* key) { return room.CustomProperties.Get(key).AsByte(); }

}  // namespace

// The object's name is where the row keeps the player name: Initialize writes it, and the chat and
// the profile card get it from here.
std::string FriendListEntry::Name() const { return gameObject()->name; }

// The local copy keeps the function alive while it runs, since the call may destroy this row
// together with ClosePanel.
void FriendListEntry::Close() {
    // Closing clears the list this row is in.
    if (auto close = ClosePanel) close();
}

// The row is passed as owner of both subscriptions. OnDisable removes them by that owner, so
// enabling the row again doesn't double them.
void FriendListEntry::OnEnable() {
    ProfilePanelOpr = engine::GameObject::FindObjectOfType<ProfilePanelOperations>(true);
    if (social::RizaDuzi* hub = PanelSupport::Hub()) {
        hub->NewPrivateMessageReceived.Add([this](const std::string& s) { OnNewMessage(s); }, this);
        hub->PlayerStatusChange.Add([this](const std::string& id, int status) { FriendStatusUpdate(id, status); },
                                    this);
    }
}

void FriendListEntry::OnDisable() {
    if (social::RizaDuzi* hub = PanelSupport::Hub()) {
        hub->NewPrivateMessageReceived.RemoveOwner(this);
        hub->PlayerStatusChange.RemoveOwner(this);
    }
}

// The picture is requested once, when the row first comes into view, so a long list doesn't load
// its pictures in one go. A row without an id waits.
void FriendListEntry::Update() {
    if (Visible || PlayFabId.empty() || !PanelSupport::RowInView(gameObject())) return;
    Visible = true;
    if (ProfileImage) (MyImageManager ? *MyImageManager : ImageManager::Default()).UpdateProfilePic(ProfileImage, PlayFabId);
}

void FriendListEntry::Initialize(bool ban, const std::string& player_name, const std::string& player_id,
                                 const std::vector<std::string>& tags, int status, std::function<void()> close_panel) {
    // A player without a name gets no row; the return keeps the rest from setting up an object
    // that is being destroyed.
    if (player_name.empty()) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    PrivatePanel = engine::GameObject::FindObjectOfType<PrivateChatPanel>(true);
    MessageDialog = DialogNamed("MessageDialog");
    ErrorDialog = DialogNamed("ErrorDialog");
    ClosePanel = std::move(close_panel);
    Show(Away, false);
    Show(Online, false);
    Show(Playing, false);
    PlayFabId = player_id;
    gameObject()->name = player_name;
    if (PlayerNameText) PlayerNameText->SetText(player_name, true);
    if (Sword) {
        Sword->color.a = 0;
        ui::Tweener::Alpha(Sword.get(), 1, 1).SetEase(ui::EaseType::Linear).SetLoops(-1, ui::LoopType::PingPong);
    }
    // The tests run in order and the first that fits decides. In a network room the row serves for
    // status and invitation, whatever its tags. Outside, sender goes before receiver, both before
    // ban, and ban before confirmed: a banned row tagged confirmed gets the remove button and no
    // chat.
    if (PanelSupport::InNetworkRoom()) {
        Show(RemoveButton, false);
        ShowFriendStatus(status);
        return;
    }
    if (AwaitingAnswer) AwaitingAnswer->SetText(PanelSupport::Words(Translator).Translate(TranslateKey::AwaitingAnswer), true);
    if (Has(tags, "sender")) {
        Show(AwaitingAnswer, true);
        Show(RemoveButton, false);
        return;
    }
    if (Has(tags, "receiver")) {
        Show(AcceptButton, true);
        Show(RemoveButton, true);
        return;
    }
    if (ban) {
        Show(RemoveButton, true);
        return;
    }
    if (Has(tags, "confirmed")) {
        Show(RemoveButton, false);
        Show(ChatButton, true);
        PlayFabOperation* gw = PlayFabOperation::instance();
        social::RizaDuzi* hub = PanelSupport::Hub();
        // Either VIP status or an unlock the hub holds for this friend is enough. Without gateway
        // and hub the lock shows.
        const bool unlocked = (gw && gw->VipStatus()) || (hub && hub->GetUnlockStatus(PlayFabId));
        Show(LockObject, !unlocked);
        ShowFriendStatus(status);
        NumberOfUnreads = hub ? hub->GetPrivateUnreadCount(PlayFabId) : 0;
        if (NumberOfUnreads > 0) {
            if (UnreadText) UnreadText->SetText(std::to_string(NumberOfUnreads));
            Show(UnreadObject, true);
        }
    }
}

void FriendListEntry::ShowFriendStatus(int status) {
    // Hidden first, so a change from Playing to Away leaves no old mark or watch button. A status
    // that matches none of the three shows no mark.
    Show(Away, false);
    Show(Online, false);
    Show(Playing, false);
    Show(InviteButton, false);
    Show(WatchButton, false);
    const bool inRoom = PanelSupport::InNetworkRoom();
    social::RizaDuzi* hub = PanelSupport::Hub();
    if (status == static_cast<int>(UserStatus::Playing)) {
        Show(Playing, true);
        const std::string room = hub ? hub->GetPlayerRoom(PlayFabId) : std::string();
        // Watching needs three things: this user is in no room, the friend's room isn't "1", and
        // it belongs to this game.
        if (!inRoom && room != "1" && Utils::IsThisRoomInMyGame(room)) Show(WatchButton, true);
    } else if (status == static_cast<int>(UserStatus::Away)) {
        Show(Away, true);
    } else if (status == static_cast<int>(UserStatus::Online)) {
        Show(Online, true);
    }
    // Invitations go out from a room, to a friend whose id isn't among its players, whatever the
    // status mark says.
    if (inRoom) {
        bool present = false;
        for (const net::Player& p : net::Client::Get().PlayerList())
            if (p.CustomProperties.Get(PhotonVar::PlayerID).AsString() == PlayFabId) present = true;
        Show(InviteButton, !present);
    }
}

void FriendListEntry::FriendStatusUpdate(const std::string& player_id, int status) {
    if (player_id == PlayFabId) ShowFriendStatus(status);
}

void FriendListEntry::OnNewMessage(const std::string& sender) {
    if (sender != PlayFabId || (PrivatePanel && PrivatePanel->IsThisPlayerChatting(sender))) return;
    ++NumberOfUnreads;
    if (UnreadText) UnreadText->SetText(std::to_string(NumberOfUnreads));
    Show(UnreadObject, true);
    // OpenPrivateChat tests the lock object itself, so hiding it lets the user open the chat and
    // answer, even without VIP.
    Show(LockObject, false);
}

void FriendListEntry::OpenPrivateChat() {
    PanelSupport::PlaySound("Click");
    if (LockObject && LockObject->activeSelf()) {
        PanelSupport::ShowText(ErrorDialog, PanelSupport::Words(Translator).Translate("ChatVipRequired"));
        return;
    }
    if (PrivatePanel) PrivatePanel->OpenChatPanel(Name(), PlayFabId);
    NumberOfUnreads = 0;
    Show(UnreadObject, false);
    if (UnreadText) UnreadText->SetText("");
}

void FriendListEntry::OpenProfilPanel() {
    if (!ProfilePanelOpr) return;
    // The lobby's card offers this row's invitation and watch as its own.
    if (auto* card = dynamic_cast<economy::ProfilePanelOperations*>(ProfilePanelOpr.get())) {
        // The card may call these after the row is gone, hence the Ref. The two strings it passes
        // are ignored; SendInvite and WatchGame use the row's own PlayFabId.
        engine::Ref<FriendListEntry> self(this);
        economy::ProfilePanelOperations::OpenExtras extras;
        extras.Invite = [self](const std::string&, const std::string&) {
            if (self) self->SendInvite();
        };
        extras.Watch = [self](const std::string&, const std::string&) {
            if (self) self->WatchGame();
        };
        card->OpenPanelFriends(Name(), PlayFabId, std::move(extras));
        return;
    }
    ProfilePanelOpr->OpenPanelFriends(Name(), PlayFabId);
}

void FriendListEntry::AcceptFriendRequest() {
    if (PlayFabGateway* gw = PanelSupport::Gateway()) gw->AcceptFriendRequest(PlayFabId);
    Show(AcceptButton, false);
    PanelSupport::ShowText(MessageDialog, PanelSupport::Words(Translator).Translate(TranslateKey::FriendRequestAccept));
}

void FriendListEntry::RemoveFriendRequest() {
    if (PlayFabGateway* gw = PanelSupport::Gateway()) gw->RemoveFriendBan(PlayFabId);
    PanelSupport::ShowText(MessageDialog, PanelSupport::Words(Translator).Translate(TranslateKey::FriendRequestRemove));
    // Comes last, because the lines above still use the row's id, dialog and translator.
    engine::GameObject::Destroy(gameObject());
}

void FriendListEntry::SendInvite() {
    const net::Room* room = PanelSupport::InNetworkRoom() ? net::Client::Get().CurrentRoom() : nullptr;
    if (room) {
        const int type = RoomByte(*room, LobbyVar::GameType);
        const int score = RoomByte(*room, LobbyVar::Score);
        // Score is an index into a table of end scores, and one out of range falls back to the
        // first entry: with three entries, 2 gives the third and 3 the first. The table must not
        // be empty.
        const auto pick = [score](const auto& table) {
            return score >= 0 && score < static_cast<int>(table.size()) ? table[score] : table[0];
        };
        const int endScore = type == 1 ? pick(LobbyVar::JokerScore)
                             : Utils::IsItShelem() ? pick(LobbyVar::NormalScore)
                                                   : pick(LobbyVar::HokmScore);
        const int scoreType = room->CustomProperties.Contains(LobbyVar::ScoreType) ? RoomByte(*room, LobbyVar::ScoreType) : 0;
        // Seven values joined by colons, so a reader has to expect this order. Nickname N, own id
        // P, room R, type 1, end score 7, time-out 15 and no score type set give N:P:R:1:7:15:0.
        const std::string text = net::Client::Get().NickName() + ":" + PlayFabOperation::ID() + ":" + room->Name + ":" +
                                 std::to_string(type) + ":" + std::to_string(endScore) + ":" +
                                 std::to_string(RoomByte(*room, LobbyVar::TimeOut)) + ":" + std::to_string(scoreType);
        if (social::RizaDuzi* hub = PanelSupport::Hub()) hub->InviteToGame(PlayFabId, text);
        PanelSupport::ShowText(MessageDialog, PanelSupport::Words(Translator).Translate(TranslateKey::SendInvitation));
    }
    Show(InviteButton, false);
    Close();
}

void FriendListEntry::WatchGame() {
    Show(WatchButton, false);
    const std::string room = PanelSupport::Hub() ? PanelSupport::Hub()->GetPlayerRoom(PlayFabId) : std::string();
    // Room and callback are copied into locals before Close, which can destroy the row; the
    // panel's function is called last, once the list is closed.
    auto spectate = Panel ? Panel->SpectateRoom : nullptr;
    Close();
    if (spectate) spectate(room);
}
