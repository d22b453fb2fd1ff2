#include "lobby/LobbySocial.h"

#include "economy/ProfilePanelOperations.h"
#include "economy/ScreenKit.h"
#include "lobby/JoinRoomInvitation.h"
#include "lobby/LobbyMainPanel.h"
#include "lobby/LobbyScene.h"
#include "lobby/LobbyTableList.h"
#include "lobby/LobbyTopPanel.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/layout/RectTransform.h"
#include "platform/ui/widgets/Button.h"
#include "social/RizaDuzi.h"
#include "social/panels/ClanDetail.h"
#include "social/panels/ClanOperations.h"
#include "social/panels/FriendPanelOperations.h"
#include "social/panels/PrivateChatPanel.h"
#include "social/panels/QuickMessages.h"
#include "social/panels/SocialScene.h"

namespace {

// The invitation cards stand one above the other over the foot of the table list, clear of its
// title and first rows.
void Restack(engine::GameObject* holder) {
    int shown = 0;
    for (auto& child : holder->children()) {
        if (!child->activeSelf() || child->IsDestroying()) continue;
        if (auto* rt = child->GetComponent<ui::RectTransform>()) {
            rt->anchor = {0.5f, 0};
            rt->anchoredPosition = {0, 62.0f + 132.0f * static_cast<float>(shown)};
        }
        ++shown;
    }
}

// Friends' invitations become cards that join through the lobby; watching a friend's game is
// the table list's watch.
void WireInvitations(LobbyBuildContext& c, FriendPanelOperations* friends) {
    if (!friends) return;
    engine::GameObject* holder = ScreenKit::Rect("RoomInvitations", c.overlay, {0.5f, 0}, {230, LobbyScene::FooterHeight + 12}, {470, 10});
    friends->RoomInvitationParent = engine::Ref<engine::GameObject>(holder);
    engine::Ref<engine::GameObject> cards(holder);
    friends->InvitationPrefab = [cards](engine::GameObject* parent, const FriendPanelOperations::Invitation& i) {
        engine::GameObject* under = parent ? parent : cards.get();
        if (!under) return;
        JoinRoomInvitation* card = LobbyTableList::BuildInvitationCard(under);
        // One card per room: a new invitation to the same table replaces the old one.
        for (auto& child : under->children())
            if (child.get() != card->gameObject() && child->name == "Table " + i.room_name) engine::GameObject::Destroy(child.get());
        card->DisableFunction = [cards](const std::string& room) {
            if (!cards) return;
            for (auto& child : cards->children())
                if (child->name == "Table " + room) engine::GameObject::Destroy(child.get());
            Restack(cards.get());
        };
        card->Initialize(i.sender_name, i.sender_id, i.room_name, i.game_mode, i.game_end_score, i.speed, i.score_type);
        Restack(under);
    };
    engine::Ref<LobbyMainPanel> lobby(&c.lobby);
    friends->SpectateRoom = [lobby](const std::string& room) {
        if (lobby) lobby->OnSpectateButtonClicked(room);
    };
}

void Build(LobbyBuildContext& c) {
    SocialSceneOptions options;
    options.roomListPanel = c.lobby.RoomListPanel.get();
    SocialPanels s = SocialScene::Build(c.overlay, options);
    // Both openers sit at the footer's left end, clear of its player count.
    if (auto* rt = s.chatButton->gameObject()->GetComponent<ui::RectTransform>()) {
        rt->anchor = {0, 0};
        rt->anchoredPosition = {170, 40};
    }

    WireInvitations(c, s.friends);
    engine::Ref<FriendPanelOperations> friends(s.friends);
    engine::Ref<ClanOperations> clan(s.clan);
    engine::Ref<PrivateChatPanel> chat(s.privateChat);
    engine::Ref<ClanDetail> detail(s.clanDetail);
    engine::Ref<QuickMessages> quick(s.quickMessages);
    c.lobby.RegisterOpener("CloseFriendPanel", [friends] {
        if (friends) friends->CloseFriendPanel();
    });
    c.lobby.RegisterOpener("Friends", [friends] {
        if (friends) friends->OpenCloseFriendPanel();
    });
    auto openClan = [clan] {
        if (clan) clan->gameObject()->SetActive(true);
    };
    c.lobby.RegisterOpener("Clan", openClan);
    c.lobby.RegisterOpener("QuickMessages", [quick] {
        if (quick) quick->gameObject()->SetActive(true);
    });
    // The header's clan button opens it (from level 5) and closes it on a membership change.
    if (c.top) c.top->ClanPanel = engine::Ref<engine::GameObject>(s.clan->gameObject());
    // The lobby's count of friend requests and unread messages once it is joined.
    c.lobby.LobbyJoined.Add([friends] {
        if (friends) friends->ShowNewRequest();
    });

    if (auto* card = engine::GameObject::FindObjectOfType<economy::ProfilePanelOperations>(true)) {
        card->actions.OpenPrivateChat = [chat](const std::string& name, const std::string& id) {
            if (chat) chat->OpenChatPanel(name, id);
        };
        card->actions.ShowClanDetail = [detail](const PlayFabGateway::EntityKey& group, const std::string& name,
                                                engine::GameObject*) {
            if (!detail) return;
            detail->SetGroup(group, name);
            detail->gameObject()->SetActive(true);
        };
        card->actions.CloseFriendPanel = [friends] {
            if (friends) friends->CloseFriendPanel();
        };
        card->actions.ChatUnlocked = [](const std::string& id) {
            social::RizaDuzi* hub = social::RizaDuzi::Instance();
            return hub && hub->GetUnlockStatus(id);
        };
    }
}

}  // namespace

void LobbySocial::Register(engine::App& app) {
    // The table list first: the social panels' invitations and watches lead into it.
    LobbyTableList::Register(app);
    LobbyScene::AddBuilder(app, "Social", Build);
}
