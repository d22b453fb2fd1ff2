// Three players on the local services: a friend added by player code, a private chat with its
// unread count, an invitation to a table and a watched game, then a ban that stops the banned
// player's messages and invitations.
#include "social/panels/tests/PanelsRig.h"

#include "core/constants/LobbyVar.h"
#include "core/constants/PhotonVar.h"
#include "social/panels/FriendListEntry.h"
#include "social/panels/MessageEntry.h"
#include "social/panels/PrivateChatPanel.h"

namespace panelstest {
namespace {

class FriendsFlow : public PanelsRig {
protected:
    FriendListEntry* RowOf(Player& p, const std::string& name) {
        for (auto* r : Rows<FriendListEntry>(p.panels.friends->FriendListTransform))
            if (r->gameObject()->name == name) return r;
        return nullptr;
    }
    void OpenFriends(Player& p) {
        On(p, [&] {
            if (!p.panels.friends->Open) p.panels.friends->OpenCloseFriendPanel();
        });
        Fill();
    }
    std::vector<std::string> MessageTexts(Player& p) {
        std::vector<std::string> out;
        for (auto* m : Rows<MessageEntry>(p.panels.privateChat->MessagesParent)) out.push_back(m->LTRText->text);
        return out;
    }
    void Type(Player& p, ui::InputField* f, const std::string& text) {
        engine::App::Scope s(*p.app);
        f->SetText(text);
    }
};

TEST_F(FriendsFlow, AddedByCodeChattedWithInvitedWatchedAndBanned) {
    Player& ann = AddPlayer("ann", "Ann", {.vip = true});
    Player& bob = AddPlayer("bob", "Bob", {});

    // Ann adds Bob by his player code; a code that is not hexadecimal is refused at once.
    OpenFriends(ann);
    Type(ann, ann.panels.friends->PlayerID, "XYZ!");
    On(ann, [&] { ann.panels.friends->SendFriendRequest(); });
    EXPECT_TRUE(ann.panels.dialogs.error->isOn());
    EXPECT_EQ(ann.panels.friends->PlayerID->text(), "XYZ!");
    std::string code;
    {
        engine::App::Scope s(*bob.app);
        code = Utils::DecodeEncodeID(bob.id, true);
    }
    Type(ann, ann.panels.friends->PlayerID, code);
    On(ann, [&] { ann.panels.friends->SendFriendRequest(); });
    EXPECT_EQ(ann.panels.friends->PlayerID->text(), "");
    ASSERT_TRUE(RunUntil([&] { return bob.panels.friends->new_requests == 1; }));
    EXPECT_TRUE(Shown(bob.panels.friends->NewRequest));
    EXPECT_EQ(bob.panels.friends->NewRequestCounter->text, "1");

    // Bob sees the request with its accept button and takes it.
    OpenFriends(bob);
    EXPECT_FALSE(Shown(bob.panels.friends->NewRequest));
    FriendListEntry* annRow = RowOf(bob, "Ann");
    ASSERT_NE(annRow, nullptr);
    EXPECT_TRUE(Shown(annRow->AcceptButton));
    On(bob, [&] { annRow->AcceptFriendRequest(); });
    ASSERT_TRUE(RunUntil([&] { return ann.gateway->IsThisMyFriendById(bob.id) && bob.gateway->IsThisMyFriendById(ann.id); }));
    Fill();

    // Bob may not write first (no VIP, not unlocked); Ann (VIP) may.
    annRow = RowOf(bob, "Ann");
    ASSERT_NE(annRow, nullptr);
    EXPECT_TRUE(Shown(annRow->ChatButton));
    EXPECT_TRUE(Shown(annRow->LockObject));
    On(bob, [&] { annRow->OpenPrivateChat(); });
    EXPECT_TRUE(bob.panels.privateChat->Recipient.empty());

    OpenFriends(ann);
    FriendListEntry* bobRow = RowOf(ann, "Bob");
    ASSERT_NE(bobRow, nullptr);
    EXPECT_FALSE(Shown(bobRow->LockObject));
    On(ann, [&] { bobRow->OpenPrivateChat(); });
    EXPECT_EQ(ann.panels.privateChat->Recipient, bob.id);
    Type(ann, ann.panels.privateChat->ChatInput, "Salam Bob");
    On(ann, [&] { ann.panels.privateChat->SendPrivateMessage(); });
    EXPECT_EQ(ann.panels.privateChat->ChatInput->text(), "");
    ASSERT_TRUE(RunUntil([&] { return MessageTexts(ann) == std::vector<std::string>{"Salam Bob"}; }));

    // Bob's row counts it unread and unlocks; opening the chat reads it.
    ASSERT_TRUE(RunUntil([&] { return annRow->NumberOfUnreads == 1; }));
    EXPECT_TRUE(Shown(annRow->UnreadObject));
    EXPECT_FALSE(Shown(annRow->LockObject));
    EXPECT_EQ(bob.hub->GetPrivateUnreadCount(ann.id), 1);
    On(bob, [&] { annRow->OpenPrivateChat(); });
    ASSERT_TRUE(RunUntil([&] { return MessageTexts(bob).size() == 1; }));
    EXPECT_EQ(bob.hub->GetPrivateUnreadCount(ann.id), 0);
    EXPECT_FALSE(Shown(annRow->UnreadObject));
    {
        engine::App::Scope s(*bob.app);
        EXPECT_FALSE(bob.app->prefs().GetString(std::string("unread-") + ann.id).empty());
    }
    Type(bob, bob.panels.privateChat->ChatInput, "Salam Ann");
    On(bob, [&] { bob.panels.privateChat->SendPrivateMessage(); });
    ASSERT_TRUE(RunUntil([&] { return MessageTexts(ann).size() == 2 && MessageTexts(bob).size() == 2; }));
    // Ann has the conversation open at its newest line: the answer is read at once.
    EXPECT_EQ(ann.hub->GetPrivateUnreadCount(bob.id), 0);

    // Ann sits at a table and invites Bob from her friends list.
    On(ann, [&] {
        net::Client& c = net::Client::Get();
        c.SetNickName("Ann");
        c.SetLocalPlayerProperties({{PhotonVar::PlayerID, ann.id}});
        c.ConnectUsingSettings({.AppVersion = "Shelem-1"});
    });
    ASSERT_TRUE(RunUntil([&] { return net::Client::For(*ann.app).IsConnectedAndReady(); }));
    On(ann, [&] {
        net::RoomOptions o;
        o.CustomRoomProperties = {{LobbyVar::GameType, std::uint8_t(0)},
                                  {LobbyVar::Score, std::uint8_t(1)},
                                  {LobbyVar::TimeOut, std::uint8_t(2)},
                                  {LobbyVar::ScoreType, std::uint8_t(1)}};
        net::Client::Get().CreateRoom("Shelem-Ann", o);
    });
    ASSERT_TRUE(RunUntil([&] { return net::Client::For(*ann.app).InRoom(); }));
    On(ann, [&] { ann.panels.friends->CloseFriendPanel(); });
    OpenFriends(ann);
    bobRow = RowOf(ann, "Bob");
    ASSERT_NE(bobRow, nullptr);
    EXPECT_TRUE(Shown(bobRow->InviteButton));
    On(ann, [&] { bobRow->SendInvite(); });
    EXPECT_FALSE(ann.panels.friends->Open);
    ASSERT_TRUE(RunUntil([&] { return bob.invitations.size() == 1; }));
    EXPECT_EQ(bob.invitations[0].sender_name, "Ann");
    EXPECT_EQ(bob.invitations[0].sender_id, ann.id);
    EXPECT_EQ(bob.invitations[0].room_name, "Shelem-Ann");
    EXPECT_EQ(bob.invitations[0].game_mode, 0);
    EXPECT_EQ(bob.invitations[0].game_end_score, LobbyVar::NormalScore[1]);
    EXPECT_EQ(bob.invitations[0].speed, 2);
    EXPECT_EQ(bob.invitations[0].score_type, 1);

    // Ann plays there: Bob's list offers to watch her game.
    On(ann, [&] { ann.hub->SendStatusUpdate(static_cast<int>(UserStatus::Playing), "Shelem-Ann"); });
    ASSERT_TRUE(RunUntil([&] { return bob.hub->GetPlayerRoom(ann.id) == "Shelem-Ann"; }));
    On(bob, [&] { bob.panels.friends->CloseFriendPanel(); });
    OpenFriends(bob);
    annRow = RowOf(bob, "Ann");
    ASSERT_NE(annRow, nullptr);
    EXPECT_TRUE(Shown(annRow->Playing));
    ASSERT_TRUE(Shown(annRow->WatchButton));
    On(bob, [&] { annRow->WatchGame(); });
    EXPECT_EQ(bob.watched, std::vector<std::string>{"Shelem-Ann"});
    EXPECT_FALSE(bob.panels.friends->Open);

    // Bob bans Ann: she leaves his friends tab for the bans tab, and neither her messages nor her
    // invitations reach him; her refused message comes back into her input.
    On(bob, [&] { bob.gateway->SendBanRequest(ann.id); });
    ASSERT_TRUE(RunUntil([&] { return bob.gateway->HateThisPlayerById(ann.id); }));
    OpenFriends(bob);
    EXPECT_EQ(RowOf(bob, "Ann"), nullptr);
    On(bob, [&] { bob.panels.friends->DisplayBans(); });
    Fill();
    EXPECT_EQ(Rows<FriendListEntry>(bob.panels.friends->BanListTransform).size(), 1u);

    const auto bobLines = MessageTexts(bob).size();
    Type(ann, ann.panels.privateChat->ChatInput, "Are you there?");
    On(ann, [&] { ann.panels.privateChat->SendPrivateMessage(); });
    ASSERT_TRUE(RunUntil([&] { return ann.panels.privateChat->ChatInput->text() == "Are you there?"; }));
    EXPECT_TRUE(ann.panels.dialogs.error->isOn());
    On(ann, [&] { ann.hub->InviteToGame(bob.id, "Ann:" + ann.id + ":Shelem-Ann:0:665:2:1"); });
    Step(120);
    EXPECT_EQ(bob.invitations.size(), 1u);
    EXPECT_EQ(bob.hub->GetPrivateUnreadCount(ann.id), 0);
    EXPECT_EQ(MessageTexts(bob).size(), bobLines);
}

}  // namespace
}  // namespace panelstest
