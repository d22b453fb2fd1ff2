// The social panels in the lobby: the friends panel and the clan panel from their buttons, and the
// profile card's private chat reaching the lobby's private chat panel.
#include <gtest/gtest.h>

#include "economy/ProfilePanelOperations.h"
#include "lobby/tests/LobbyRig.h"
#include "social/panels/FriendPanelOperations.h"
#include "social/panels/PrivateChatPanel.h"

namespace lobbytest {
namespace {

TEST_F(LobbyRig, TheLobbyOpensTheFriendsAndClanPanelsAndTheCardsChat) {
    AddApp("sociable");
    ToLobby(0, "Hokm");
    ASSERT_TRUE(Press(0, "FriendsButton"));
    auto* friends = In(0, [] { return engine::GameObject::FindObjectOfType<FriendPanelOperations>(); });
    ASSERT_NE(friends, nullptr);
    EXPECT_TRUE(friends->Open);
    EXPECT_TRUE(In(0, [&] { return Lobby(0)->OpenPanel("CloseFriendPanel"); }));
    EXPECT_FALSE(friends->Open);

    SetLevel(0, 5);  // the clan panel opens from level 5
    ASSERT_TRUE(Press(0, "ClanHeaderButton"));
    EXPECT_NE(Shown(0, "ClanPanel"), nullptr);
    EXPECT_NE(Shown(0, "NoClanPanel"), nullptr) << "a guest is in no clan";

    auto* card = In(0, [] { return engine::GameObject::FindObjectOfType<economy::ProfilePanelOperations>(true); });
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->actions.OpenPrivateChat);
    In(0, [&] {
        card->actions.OpenPrivateChat("Friend", "0123456789ABCDEF");
        return 0;
    });
    auto* chat = In(0, [] { return engine::GameObject::FindObjectOfType<PrivateChatPanel>(); });
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->Recipient, "0123456789ABCDEF");
}

}  // namespace
}  // namespace lobbytest
