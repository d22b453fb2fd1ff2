// The store, the VIP panel and the own profile card from the lobby's header, the store from the
// lobby's coin offer, and the real profile card at a table the lobby opens.
#include <gtest/gtest.h>

#include "core/table/AbstractGame.h"
#include "economy/ProfilePanelOperations.h"
#include "lobby/tests/LobbyRig.h"

namespace lobbytest {
namespace {

TEST_F(LobbyRig, TheHeaderOpensTheStoreTheVipPanelAndTheOwnCard) {
    AddApp("shopper");
    ToLobby(0, "Hokm");
    ASSERT_TRUE(Press(0, "StoreHeaderButton"));
    ASSERT_NE(Shown(0, "StorePanel"), nullptr);
    EXPECT_NE(Shown(0, "Page1Panel"), nullptr) << "the store opens on the backgrounds";
    ASSERT_TRUE(Press(0, "Close"));
    EXPECT_EQ(Shown(0, "StorePanel"), nullptr);

    SetLevel(0, 2);  // the VIP panel opens from level 2
    ASSERT_TRUE(Press(0, "VipHeaderButton"));
    EXPECT_NE(Shown(0, "VipPanel"), nullptr);
    EXPECT_TRUE(RunUntil([&] { return Shown(0, "PurchaseItems") != nullptr; }));

    ASSERT_TRUE(Press(0, "ProfileHeaderButton"));
    auto* card = In(0, [] { return engine::GameObject::FindObjectOfType<economy::ProfilePanelOperations>(); });
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->IsOpen);
    EXPECT_EQ(card->PlayFabId, Gateway(0)->PlayFabID);
    EXPECT_NE(Shown(0, "EditBioButton"), nullptr);

    // The lobby's own coin offer leads into the store.
    EXPECT_TRUE(In(0, [&] { return Lobby(0)->OpenPanel("Store"); }));
    EXPECT_NE(Shown(0, "StorePanel"), nullptr);
}

TEST_F(LobbyRig, ATableOpenedFromTheLobbyCarriesTheRealCard) {
    AddApp("soloist");
    ToLobby(0, "Hokm");
    ASSERT_TRUE(Press(0, "SoloRoomButton"));
    ASSERT_TRUE(Press(0, "SoloPlayButton"));
    ASSERT_TRUE(RunUntil([&] { return P(0).app->activeScene() == Hokm::SinglePlayerSceneName; }));
    RunFor(1);
    auto* game = In(0, [] { return engine::GameObject::FindObjectOfType<AbstractGame>(); });
    ASSERT_NE(game, nullptr);
    EXPECT_NE(dynamic_cast<economy::ProfilePanelOperations*>(game->ProfilePanelOpr.get()), nullptr);
}

}  // namespace
}  // namespace lobbytest
