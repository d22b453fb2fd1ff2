// The profile card on the local services: opened from a table scene for another player, with the
// actions a table offers and a friend request sent from it; the card of a player called "Admin";
// the own card; the friend-list rules in the lobby; answers that come after their card was closed
// and another opened.
#include <gtest/gtest.h>

#include "core/presentation/Localization.h"
#include "core/table/AbstractGame.h"
#include "economy/ProfilePanelOperations.h"
#include "economy/tests/EconomyRig.h"
#include "modes/hokm/scenes/SinglePlayerHokmScene.h"
#include "core/widgets/MessageManager.h"

namespace economytest {
namespace {

using Card = economy::ProfilePanelOperations;

class ProfileCardTest : public EconomyRig {
protected:
    // A player with a display name, a level in the running game and a biography.
    Player& Named(const std::string& name, int level, const std::string& bio) {
        Player& p = Shopper(name, "Hokm", level, 1000);
        Admin().ImposeName(p.gateway->PlayFabID, name);
        if (!bio.empty()) Admin().SetUserData(p.gateway->PlayFabID, "Biography", bio, true);
        Reload(p);
        return p;
    }
    // The table scene of `p` with the real card installed, and its card.
    Card* TableCard(Player& p) {
        engine::App::Scope s(*p.app);
        Card::Install(*p.app);
        Hokm::RegisterSinglePlayerScene(*p.app);
        p.app->LoadScene(Hokm::SinglePlayerSceneName);
        Step(5);
        auto* game = engine::GameObject::FindObjectOfType<AbstractGame>();
        EXPECT_NE(game, nullptr);
        auto* card = game ? dynamic_cast<Card*>(game->ProfilePanelOpr.get()) : nullptr;
        EXPECT_NE(card, nullptr) << "the table carries the stand-in, not the card";
        return card;
    }
    static bool On(const engine::Ref<engine::GameObject>& go) { return go && go->activeInHierarchy(); }
};

TEST_F(ProfileCardTest, AnotherPlayerOpenedFromATableGetsAFriendRequest) {
    Player& bob = Named("Bob", 17, "Plays Hokm at night");
    Player& me = Named("Ali", 4, "");
    Card* card = TableCard(me);
    ASSERT_NE(card, nullptr);
    engine::App::Scope s(*me.app);
    // The seat click of screen index 1, as the table makes it.
    card->OpenPanelGame(1, "Bob", bob.gateway->PlayFabID, 12);
    EXPECT_TRUE(card->IsOpen);
    EXPECT_TRUE(On(card->Content));
    EXPECT_EQ(card->UserName->text, "Bob");
    EXPECT_TRUE(On(card->LoadingSpinner));
    EXPECT_TRUE(On(card->ReportPlayerButton));
    EXPECT_FALSE(On(card->AddFriendButton)) << "not before the friend list came";
    Settle();
    EXPECT_TRUE(On(card->AddFriendButton));
    EXPECT_TRUE(On(card->BanButton));
    EXPECT_FALSE(On(card->ChatButton));
    EXPECT_FALSE(On(card->InviteButton));
    EXPECT_FALSE(On(card->LoadingSpinner));
    EXPECT_EQ(card->BioText->text, "Plays Hokm at night");
    EXPECT_EQ(card->PlayerLevelText->text, "17") << "the level of the player's own data";
    EXPECT_FALSE(card->PlayerTitleId.empty());
    EXPECT_EQ(card->ProfileAnimator->triggerHistory.back(), "Open");
    Picture(*me.app, "profile-card");

    ASSERT_TRUE(Press(card->gameObject(), "Content/TheCard/AddFriendButton"));
    EXPECT_FALSE(card->IsOpen);
    Settle();
    EXPECT_FALSE(On(card->Content)) << "hidden shortly after closing";
    // Bob sees the request.
    std::vector<nlohmann::json> theirs;
    {
        engine::App::Scope b(*bob.app);
        bob.gateway->GetFriends([&](const std::vector<nlohmann::json>& f) { theirs = f; });
    }
    Settle();
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(theirs[0].value("FriendPlayFabId", std::string()), me.gateway->PlayFabID);
    EXPECT_EQ(theirs[0].value("Tags", nlohmann::json::array()), nlohmann::json::array({"receiver"}));

    // Opened again, the pending request leaves only the ban.
    card->OpenPanelGame(1, "Bob", bob.gateway->PlayFabID, 12);
    Settle();
    EXPECT_FALSE(On(card->AddFriendButton));
    EXPECT_TRUE(On(card->BanButton));
}

// A display name is no privilege: a player called "Admin" can be muted and banned like anyone.
TEST_F(ProfileCardTest, APlayerCalledAdminIsAPlayer) {
    Player& admin = Named("Admin", 3, "");
    Player& me = Named("Sara", 3, "");
    Card* card = TableCard(me);
    ASSERT_NE(card, nullptr);
    engine::App::Scope s(*me.app);
    auto* chat = engine::GameObject::Create("TableChat")->AddComponent<MessageManager>();
    chat->MuteStatus[3] = true;
    card->OpenPanelGame(2, "Admin", admin.gateway->PlayFabID, 3);
    Settle();
    EXPECT_TRUE(On(card->MuteButton));
    EXPECT_TRUE(On(card->BanButton));
    EXPECT_TRUE(On(card->AddFriendButton));
    EXPECT_EQ(chat->PlayerToMute, 2);
    card->OpenPanelGame(3, "Admin", admin.gateway->PlayFabID, 3);
    EXPECT_TRUE(On(card->UnMuteButton)) << "a muted seat offers the unmute";
    EXPECT_FALSE(On(card->MuteButton));
    // A watcher's card has no mute buttons; the own seat opens the own card with no actions.
    card->OpenPanelGame(-1, "Admin", admin.gateway->PlayFabID, 3);
    Settle();
    EXPECT_FALSE(On(card->MuteButton));
    EXPECT_FALSE(On(card->UnMuteButton));
    card->OpenPanelGame(0, "Sara", me.gateway->PlayFabID, 3);
    Settle();
    EXPECT_EQ(card->PlayFabId, me.gateway->PlayFabID);
    for (auto* b : {&card->AddFriendButton, &card->BanButton, &card->MuteButton, &card->ReportPlayerButton,
                    &card->ChatButton, &card->EditBioButton})
        EXPECT_FALSE(On(*b));
    EXPECT_FALSE(On(card->ClanInfo));
}

// The player data, friend list and clan answers of a card that was closed and opened for someone
// else do not fill the new card, even when they come after the new card's own.
TEST_F(ProfileCardTest, AnAnswerForAnEarlierOpeningDoesNotFillTheNewCard) {
    Player& bob = Named("Bob", 30, "Bob's bio");
    Player& cyrus = Named("Cyrus", 8, "Cyrus's bio");
    Player& me = Named("Dara", 5, "");
    Card* card = TableCard(me);
    ASSERT_NE(card, nullptr);
    engine::App::Scope s(*me.app);
    std::vector<std::pair<std::string, Card::MembershipAnswer>> clanAsks;
    card->actions.ListMembership = [&](const std::string& title, Card::MembershipAnswer answer) {
        clanAsks.emplace_back(title, std::move(answer));
    };
    // Bob's card at the table asks for the friend list; before any answer it is closed and
    // Cyrus's card opened from a board, which asks for none.
    card->OpenPanelGame(1, "Bob", bob.gateway->PlayFabID, 30);
    card->ClosePanel();
    card->OpenPanelLeaderBoard("Cyrus", cyrus.gateway->PlayFabID, 8);
    Settle();
    EXPECT_EQ(card->UserName->text, "Cyrus");
    EXPECT_EQ(card->BioText->text, "Cyrus's bio");
    EXPECT_EQ(card->PlayerLevelText->text, "8");
    EXPECT_FALSE(On(card->AddFriendButton)) << "Bob's friend list filled Cyrus's card";
    EXPECT_FALSE(On(card->BanButton)) << "Bob's friend list filled Cyrus's card";
    EXPECT_TRUE(On(card->ReportPlayerButton));
    ASSERT_EQ(clanAsks.size(), 1u) << "only Cyrus's data came through, so only his clan is asked";
    // A clan answer for another player's title id is ignored; the right one shows with its flag.
    const std::string cyrusTitle = card->PlayerTitleId;
    clanAsks[0].second("someone-else", PlayFabGateway::EntityKey{"g1", "group"}, "Wrong", "members");
    EXPECT_FALSE(On(card->ClanInfo));
    clanAsks[0].second(cyrusTitle, PlayFabGateway::EntityKey{"g2", "group"}, "Lions \xF0\x9F\x87\xAE\xF0\x9F\x87\xB7",
                       "members");
    EXPECT_TRUE(On(card->ClanInfo));
    EXPECT_EQ(card->GroupName->text, "Lions \xEE\x81\xAB");
    // After a close, even the matching answer is dropped.
    card->ClosePanel();
    clanAsks[0].second(cyrusTitle, PlayFabGateway::EntityKey{"g2", "group"}, "Lions", "members");
    EXPECT_FALSE(On(card->ClanInfo));
}

TEST_F(ProfileCardTest, InTheLobbyAConfirmedFriendGetsTheChatButtonLockedUnlessUnlocked) {
    Player& friendly = Named("Neda", 9, "");
    Player& me = Named("Omid", 9, "");
    {
        engine::App::Scope s(*me.app);
        me.gateway->SendFriendRequest(friendly.gateway->PlayFabID, "Neda");
    }
    Settle();
    {
        engine::App::Scope s(*friendly.app);
        friendly.gateway->AcceptFriendRequest(me.gateway->PlayFabID);
    }
    Settle();
    Card* card = TableCard(me);
    ASSERT_NE(card, nullptr);
    engine::App::Scope s(*me.app);
    card->OpenPanelLobby("Neda", friendly.gateway->PlayFabID, 9);
    Settle();
    EXPECT_TRUE(On(card->ChatButton));
    EXPECT_TRUE(On(card->ChatLock));
    EXPECT_FALSE(On(card->BanButton));
    std::vector<std::string> chats;
    card->actions.OpenPrivateChat = [&](const std::string& name, const std::string&) { chats.push_back(name); };
    card->OpenPrivateChat();
    EXPECT_TRUE(chats.empty());
    EXPECT_TRUE(On(card->ErrorDialog->gameObject()));
    EXPECT_EQ(card->ErrorDialog->descriptionText, "Private chat is for VIP members only.");

    card->actions.ChatUnlocked = [](const std::string&) { return true; };
    card->OpenPanelLobby("Neda", friendly.gateway->PlayFabID, 9);
    Settle();
    EXPECT_FALSE(On(card->ChatLock));
    card->OpenPrivateChat();
    EXPECT_EQ(chats, std::vector<std::string>{"Neda"});
}

}  // namespace
}  // namespace economytest

namespace economytest {
namespace {

// The clan block through the gateway's clans: the shown player's clan with its flag as a glyph,
// an application from the card, and the refusals for the own clan and for a player in a clan.
TEST_F(ProfileCardTest, TheClanBlockShowsTheirClanAndAppliesToIt) {
    Player& leader = Named("Kaveh", 20, "");
    Admin().AddCoins(leader.gateway->PlayFabID, 20000);
    Reload(leader);
    {
        engine::App::Scope s(*leader.app);
        leader.gateway->CreateGroup("Lions \xF0\x9F\x87\xAE\xF0\x9F\x87\xB7", "We roar", 1, nullptr);
    }
    Settle();
    ASSERT_TRUE(leader.gateway->HasJoinedClan());
    Player& me = Named("Mina", 6, "");
    Card* card = TableCard(me);
    ASSERT_NE(card, nullptr);
    engine::App::Scope s(*me.app);
    card->OpenPanelLobby("Kaveh", leader.gateway->PlayFabID, 20);
    Settle();
    ASSERT_TRUE(On(card->ClanInfo));
    EXPECT_EQ(card->GroupName->text, "Lions \xEE\x81\xAB");
    EXPECT_TRUE(On(card->DetailButton));
    EXPECT_FALSE(On(card->JoinButton)) << "the lobby card leaves joining to the clan detail";
    card->ApplyToClan();
    Settle();
    EXPECT_EQ(me.Sent("ApplyToGroup"), 1);
    EXPECT_FALSE(card->IsOpen);

    // Opened by the leader on his own clan's member: the own clan is refused with a message.
    engine::App::Scope l(*leader.app);
    Card* theirs = TableCard(leader);
    ASSERT_NE(theirs, nullptr);
    theirs->OpenPanelGame(1, "Kaveh", leader.gateway->PlayFabID, 20);  // the own id: the own card
    EXPECT_FALSE(On(theirs->ClanInfo));
    theirs->GroupEntity = leader.gateway->MyGroupEntity;
    theirs->IsOpen = true;
    theirs->ApplyToClan();
    EXPECT_TRUE(On(theirs->ErrorDialog->gameObject()));
    EXPECT_EQ(leader.Sent("ApplyToGroup"), 0);
}

}  // namespace
}  // namespace economytest

namespace economytest {
namespace {

// The own card in the lobby edits the biography for a VIP member only; spaces around it go, and
// a biography of spaces alone is stored empty.
TEST_F(ProfileCardTest, TheOwnBiographyIsEditedByAVipMember) {
    Player& me = Named("Roya", 4, "");
    Card* card = TableCard(me);
    ASSERT_NE(card, nullptr);
    engine::App::Scope s(*me.app);
    std::vector<std::string> stored;
    card->actions.UpdatePlayerBio = [&](const std::string& bio) { stored.push_back(bio); };
    card->OpenPanelForMeInLobby();
    EXPECT_TRUE(On(card->EditBioButton));
    EXPECT_FALSE(On(card->RemoveBioButton)) << "nothing to remove";
    card->EditBiography();
    EXPECT_FALSE(On(card->BioInput->gameObject()));
    EXPECT_EQ(card->ErrorDialog->descriptionText, Localization::Default().Translate("BioVipRequired"));

    Admin().AddCoins(me.gateway->PlayFabID, 5000);
    Reload(me);
    me.gateway->PurchaseVIP(0, 5000);
    Settle();
    ASSERT_TRUE(me.gateway->VipStatus());
    card->OpenPanelForMeInLobby();
    card->EditBiography();
    ASSERT_TRUE(On(card->BioInput->gameObject()));
    EXPECT_TRUE(card->BioInput->isFocused());
    card->BioInput->Type("   Night owl   ");
    card->SaveBiography();
    EXPECT_EQ(card->BioText->text, "Night owl");
    EXPECT_FALSE(On(card->BioInput->gameObject()));
    EXPECT_TRUE(On(card->RemoveBioButton));
    card->EditBiography();
    card->BioInput->SetText("     ");
    card->SaveBiography();
    EXPECT_EQ(card->BioText->text, "");
    card->RemoveBiography();
    EXPECT_EQ(stored, (std::vector<std::string>{"Night owl", "", ""}));
}

// Without a callback of its own the card stores the biography through the gateway.
TEST_F(ProfileCardTest, TheOwnBiographyReachesTheService) {
    Player& me = Named("Roya", 4, "");
    Card* card = TableCard(me);
    ASSERT_NE(card, nullptr);
    engine::App::Scope s(*me.app);
    Admin().AddCoins(me.gateway->PlayFabID, 5000);
    Reload(me);
    me.gateway->PurchaseVIP(0, 5000);
    Settle();
    ASSERT_TRUE(me.gateway->VipStatus());
    const int before = me.Sent("UpdateUserData");
    card->OpenPanelForMeInLobby();
    card->EditBiography();
    card->BioInput->Type("Night owl");
    card->SaveBiography();
    Settle();
    EXPECT_EQ(me.Sent("UpdateUserData"), before + 1);
    EXPECT_EQ(me.gateway->Biography, "Night owl");
}

}  // namespace
}  // namespace economytest
