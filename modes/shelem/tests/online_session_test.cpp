// Whole online Shelem games when the room changes under them: a bot seat and a player whose
// time runs out, a watcher who takes a free seat, the master dropping, a player dropping and
// coming back, an away master, and a surrender.
#include "modes/shelem/tests/online_shelem_rig.h"

#include "core/online/RoomProperty.h"
#include "core/widgets/SummeryEntry.h"
#include "modes/shelem/ShelemData.h"

namespace shelemonline {
namespace {

using Bytes = std::vector<std::uint8_t>;

bool InLobby(Member& m) { return m.app->activeScene() == "Lobby" && !m.client().InRoom(); }

TEST_F(OnlineShelem, ABotSeatAndAPlayerWhoseTimeRunsOut) {
    AddMember(0);
    AddMember(1);
    AddMember(2, false);  // never acts: its own timer and then the master act for it
    EnterRoom(Options(0, 0, 2));
    OpenTables();

    // Seat 3 is a bot on every table; seat 2 is a connected player.
    ASSERT_TRUE(RunUntil([&] { return Table(0) && Table(0)->gameState == GameState::TurnSelectingBid; }));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(Table(i)->SeatOf(3)->IsBot) << "member " << i;

    // Away all round, the timed-out player leaves at the round end and the master plays its seat.
    ASSERT_TRUE(RunUntil([&] { return InLobby(M(2)); }));
    Do(0, [&] { EXPECT_LT(Parts(0)->timer->AfkReduction[2], 1.0f); });
    ASSERT_TRUE(RunUntil([&] { return AllFinished({0, 1}); }));
    ExpectSameRecords({0, 1}, {2});
    EXPECT_EQ(M(2).tablesBuilt, 1);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(Errors(i), 0u) << "member " << i;
}

TEST_F(OnlineShelem, AWatcherWhoJoinsLateTakesTheFreeSeat) {
    AddMember(0);
    AddMember(1);
    AddMember(2);
    EnterRoom(Options(0, 1, 2));
    OpenTables({0, 1, 2});
    ASSERT_TRUE(RunUntil([&] { return ServerState(0) == GameState::TurnSelectingCard; }));

    // A watcher of a running table comes in with the rejoin mark and catches up from the master.
    AddMember(-1);
    Do(3, [&] { M(3).app->prefs().SetString(Keys::IsItReJoin, "true"); });
    Join(3);
    OpenTables({3});
    ASSERT_TRUE(RunUntil([&] { return Table(3) && Table(3)->ReadyToPlay; }));
    EXPECT_TRUE(Table(3)->AmISpectator);

    Do(3, [&] { Table(3)->ClickOnPosition(3); });
    ASSERT_TRUE(RunUntil([&] {
        return RoomProperty::ReadSeat(C(3).LocalPlayer().CustomProperties, PhotonVar::RESERVE) == 3;
    }, 600));
    // Seated at the next round end, playing its seat from the round after.
    ASSERT_TRUE(RunUntil([&] { return !Table(3)->AmISpectator; }));
    ASSERT_TRUE(RunUntil([&] { return Table(0)->SeatOf(3) && !Table(0)->SeatOf(3)->IsBot; }));
    ASSERT_TRUE(RunUntil([&] { return AllFinished({0, 1, 2, 3}); }));
    ExpectSameRecords({0, 1, 2}, {3});
    EXPECT_EQ(ServerRecord(3), ServerRecord(0));
    // The watcher paid its entry when it sat down.
    const auto& calls = M(3).gateway->calls;
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("coin -", 0) == 0; }),
              1);
}

TEST_F(OnlineShelem, TheMasterDropsMidRoundAndTheNewMasterFinishesTheGame) {
    FourPlayers();
    ASSERT_TRUE(RunUntil([&] {
        Bytes pool;
        if (ServerState(0) != GameState::TurnSelectingCard) return false;
        Do(0, [&] { pool = Parts(0)->data->DrawPoolOfCards(true); });
        return pool.size() >= 10;  // the discards and some cards of the first tricks
    }));
    service.RefuseReconnects(C(0), -1);
    service.Drop(C(0));
    ASSERT_TRUE(RunUntil([&] { return C(1).IsMasterClient(); }, 600));
    ASSERT_TRUE(RunUntil([&] { return AllFinished({1, 2, 3}); }));
    ExpectSameRecords({1, 2, 3}, {0});
    EXPECT_FALSE(C(0).InRoom());
    EXPECT_EQ(Netcode::MaxReconnectAttempts, 3);
}

TEST_F(OnlineShelem, APlayerDropsAndComesBack) {
    FourPlayers();
    ASSERT_TRUE(RunUntil([&] { return ServerState(2) == GameState::TurnSelectingCard; }));
    service.Drop(C(2));
    ASSERT_TRUE(RunUntil([&] { return !Table(2)->ReadyToPlay; }, 600));
    // Reconnected, back in the room and restored from the master's record.
    ASSERT_TRUE(RunUntil([&] { return C(2).InRoom() && Table(2)->ReadyToPlay; }));
    ASSERT_TRUE(RunUntil([&] { return AllFinished({0, 1, 2, 3}); }));
    ExpectSameRecords({0, 1, 3}, {2});
    EXPECT_EQ(ServerRecord(2), ServerRecord(0));
    EXPECT_EQ(M(2).tablesBuilt, 1);
}

// The master's own turns run out, so it is away at the round end: it sends the round end first,
// then leaves, and the next master deals from there instead of ending the round again.
TEST_F(OnlineShelem, AnAwayMasterSendsTheRoundEndBeforeItLeaves) {
    AddMember(0, false);
    for (int s = 1; s < 4; ++s) AddMember(s);
    EnterRoom(Options(0, 0, 2));
    OpenTables();
    ASSERT_TRUE(RunUntil([&] { return InLobby(M(0)); }));
    ASSERT_TRUE(RunUntil([&] { return C(1).IsMasterClient(); }, 600));
    ASSERT_TRUE(RunUntil([&] { return AllFinished({1, 2, 3}); }));
    ExpectSameRecords({1, 2, 3}, {0});

    // One summary row per round end on every table: none ran twice.
    auto rows = [&](std::size_t i) {
        int n = 0;
        Do(i, [&] { n = Parts(i)->game->SummeryEntryContent->transform().childCount(); });
        return n;
    };
    auto roundEnds = [&](std::size_t i) {
        int n = 0;
        for (const auto& r : Distinct(M(i).records)) {
            Shelem::ProtectedData d;
            if (d.Deserialize(r) && d.GetGameState() == GameState::RoundFinished) ++n;
        }
        return n;
    };
    EXPECT_GT(roundEnds(1), 1);
    for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(rows(i), roundEnds(i)) << "member " << i;
}

TEST_F(OnlineShelem, OnePlayerGivingUpWithTwoBotsEndsTheGameForBoth) {
    AddMember(0);
    AddMember(1);
    EnterRoom(Options(0, 3, 2));
    OpenTables();
    ASSERT_TRUE(RunUntil([&] { return ServerState(1) == GameState::TurnSelectingCard; }));
    Do(1, [&] { Table(1)->IGiveUp(); });
    ASSERT_TRUE(RunUntil([&] { return AllFinished({0, 1}); }));
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(Table(i)->gameState, GameState::PrematureFinished) << "member " << i;
        EXPECT_TRUE(Table(i)->GiveUpStatus[Table(i)->GetPlayerIndexFromID(1)]);
    }
    ExpectSameRecords({0, 1});
    // The one who gave up loses the pending rewards; the other has them released.
    const auto& quitter = M(1).gateway->calls;
    const auto& stayer = M(0).gateway->calls;
    EXPECT_NE(std::find(quitter.begin(), quitter.end(), "reset"), quitter.end());
    EXPECT_EQ(std::find(quitter.begin(), quitter.end(), "release"), quitter.end());
    EXPECT_NE(std::find(stayer.begin(), stayer.end(), "release"), stayer.end());
    EXPECT_EQ(std::find(stayer.begin(), stayer.end(), "reset"), stayer.end());
}

TEST_F(OnlineShelem, FourHumansNeedThreeVotesToGiveUp) {
    FourPlayers(Options(0, 3, 2));
    ASSERT_TRUE(RunUntil([&] { return ServerState(0) == GameState::TurnSelectingCard; }));
    Do(1, [&] { Table(1)->IGiveUp(); });
    Do(2, [&] { Table(2)->IGiveUp(); });
    // A vote for another seat than the sender's own is not counted.
    Send(3, "UpdateGiveUpRPC", {net::Value(std::int32_t(0)), net::Value(true)}, net::RpcTarget::All);
    cluster.Step(30);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(Table(i)->IsGameFinished) << "member " << i;
    Do(3, [&] { Table(3)->IGiveUp(); });
    ASSERT_TRUE(RunUntil([&] { return AllFinished({0, 1, 2, 3}); }, 3000));
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(Table(i)->gameState, GameState::PrematureFinished);
}

}  // namespace
}  // namespace shelemonline
