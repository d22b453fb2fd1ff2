// The scene loader the start scene makes: local loads behind the fade, and the battle screen.
#include "lobby/tests/LobbyRig.h"

#include "core/constants/PhotonVar.h"
#include "core/services/LevelLoader.h"

namespace {

using lobbytest::LobbyRig;

// The scene listener is added after everyone has arrived, so it counts only loads asked for here.
// The second LoadMenu comes 30 frames later, with the fade still up, and has to be swallowed: the
// count stays at 1.
TEST_F(LobbyRig, TwoReturnsToTheLobbyInOneSecondLoadItOnce) {
    AllToLobby(1);
    int loads = 0;
    P(0).app->sceneLoaded.Add([&](const std::string& s) { loads += s == "Lobby"; });
    In(0, [&] {
        LevelLoader::main()->LoadMenu();
        EXPECT_TRUE(LevelLoader::main()->Loading);
    });
    Frames(30);
    EXPECT_NE(Shown(0, "FadeScreen"), nullptr) << "the fade covers the screen";
    In(0, [&] { LevelLoader::main()->LoadMenu(); });
    // Three seconds let the first load finish and give a wrongly queued second one time to show up
    // in the count.
    RunFor(3);
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(In(0, [] { return LevelLoader::main()->Loading; }));
    EXPECT_EQ(Shown(0, "FadeScreen"), nullptr);
}

TEST_F(LobbyRig, TheBattleScreenShowsTheSeatedAndLeavesTheRestToTheBots) {
    AllToLobby(3);
    for (std::size_t i = 0; i < 3; ++i) SetLevel(i, 3);
    ASSERT_TRUE(Press(0, "FriendlyTableButton") && Press(0, "CreateButton"));
    ASSERT_TRUE(RunUntil([&] { return P(0).client().InRoom(); }, 10));
    const std::string room = P(0).client().CurrentRoom()->Name;
    for (std::size_t i = 1; i < 3; ++i) {
        In(i, [&] { P(i).client().JoinRoom(room); });
        ASSERT_TRUE(RunUntil([&] { return P(i).client().InRoom(); }, 10));
    }
    // Seat 2 for the host, a watcher with seat -1, and one without a seat at all.
    In(0, [&] { P(0).client().SetLocalPlayerProperties({{PhotonVar::POSITION, 2}, {PhotonVar::PlayerLevel, 30}}); });
    In(1, [&] { P(1).client().SetLocalPlayerProperties({{PhotonVar::POSITION, -1}}); });
    // The seats reach player 2 through the service, so the wait is on that client's own view of
    // the others. Reading the names earlier could find "Bot" on every seat. A seat of -1 still
    // counts as a property that is present.
    ASSERT_TRUE(RunUntil([&] {
        const net::Player* host = P(2).client().GetPlayer(P(0).client().LocalPlayer().ActorNumber);
        const net::Player* watcher = P(2).client().GetPlayer(P(1).client().LocalPlayer().ActorNumber);
        return host && watcher && host->CustomProperties.Contains(PhotonVar::POSITION) &&
               watcher->CustomProperties.Contains(PhotonVar::POSITION);
    }, 5));
    In(2, [&] { LevelLoader::main()->BattleAnimation(); });
    Frames(2);
    EXPECT_NE(Shown(2, "BattleScreen"), nullptr);
    // Seats 0, 1 and 3 read "Bot" and seat 2 the host's nickname. Neither -1 nor a missing seat
    // may claim a place or log an error.
    for (int s = 0; s < 4; ++s) {
        const std::string name = In(2, [&] { return LevelLoader::main()->PlayerNames[s]->text; });
        EXPECT_EQ(name, s == 2 ? P(0).client().NickName() : std::string("Bot")) << s;
    }
    EXPECT_EQ(P(2).log->Errors(), 0);
    In(2, [&] { LevelLoader::main()->UnLoadMultiPlayer(); });
    Frames(2);
    EXPECT_EQ(Shown(2, "BattleScreen"), nullptr);
}

}  // namespace
