// Online tables that cannot move on: a member or the master cut off for longer than any turn may
// last logs it and recovers through the master's record once it is reachable again; when the
// master never answers, the members leave the table as on a lost master. A pause is no stall.
#include "modes/hokm/tests/online_hokm_rig.h"

namespace hokmonline {
namespace {

bool InLobby(Member& m) { return m.app->activeScene() == "Lobby" && !m.client().InRoom(); }
bool Logged(const Member& m, const std::string& part) {
    return std::any_of(m.errors.begin(), m.errors.end(),
                       [&](const std::string& e) { return e.find(part) != std::string::npos; });
}
constexpr const char* kAsks = "asking the master for its record";
constexpr const char* kRebroadcasts = "broadcasting the record again";
constexpr const char* kLeaves = "leaving the table as on a lost master";

class OnlineHokmStall : public OnlineHokm {
protected:
    void StartPlaying() {
        FourPlayers(Options(0, 1, 2));
        ASSERT_TRUE(RunUntil([&] { return ServerState(0) == GameState::TurnSelectingCard; }));
    }
    // Every member finished with the same server record.
    void ExpectFinishedAlike() {
        ASSERT_TRUE(RunUntil([&] { return AllFinished({0, 1, 2, 3}); }));
        CommonRecord();
    }
};

TEST_F(OnlineHokmStall, AMemberCutOffPastTheLimitAsksForTheRecordAndCatchesUp) {
    StartPlaying();
    service.HoldLink(C(2), true);
    ASSERT_TRUE(RunUntil([&] { return Logged(M(2), kAsks); }));
    service.HoldLink(C(2), false);
    ExpectFinishedAlike();
    EXPECT_EQ(M(2).errors.size(), 1u) << M(2).errors.back();
    ExpectSameRecords({0, 1, 3}, {2});
    for (std::size_t i : {0, 1, 3}) EXPECT_EQ(Errors(i), 0u) << "member " << i;
}

TEST_F(OnlineHokmStall, AMasterCutOffPastTheLimitBroadcastsItsRecordAgain) {
    StartPlaying();
    service.HoldLink(C(0), true);
    ASSERT_TRUE(RunUntil([&] {
        return Logged(M(0), kRebroadcasts) && Logged(M(1), kAsks) && Logged(M(2), kAsks) && Logged(M(3), kAsks);
    }));
    service.HoldLink(C(0), false);
    ExpectFinishedAlike();
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(Logged(M(i), kLeaves)) << "member " << i;
}

TEST_F(OnlineHokmStall, AMasterThatNeverAnswersEndsTheTableAsALostMaster) {
    StartPlaying();
    service.HoldLink(C(0), true);
    ASSERT_TRUE(RunUntil([&] { return InLobby(M(1)) && InLobby(M(2)) && InLobby(M(3)); }));
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_TRUE(Logged(M(i), kAsks)) << "member " << i;
        EXPECT_TRUE(Logged(M(i), kLeaves)) << "member " << i;
    }
    // The master's broadcasts reach only itself: no new record, so it leaves too.
    ASSERT_TRUE(RunUntil([&] { return M(0).app->activeScene() == "Lobby"; }));
    EXPECT_TRUE(Logged(M(0), kRebroadcasts));
    EXPECT_TRUE(Logged(M(0), kLeaves));
}

TEST_F(OnlineHokmStall, APauseLongerThanTheLimitIsNoStall) {
    // Seat 3 waits for its timer; the others play at once.
    for (int s = 0; s < 4; ++s) AddMember(s, s != 3);
    EnterRoom(Options(0, 1, 2));
    OpenTables();
    ASSERT_TRUE(RunUntil([&] {
        if (ServerState(0) != GameState::TurnSelectingCard) return false;
        int turn = -1;
        Do(0, [&] { turn = Parts(0)->data->GetCurrentTurnPlayer(true); });
        return turn == 3;
    }));
    float limit = 0;
    Do(0, [&] {
        limit = Parts(0)->timer->StallLimit();
        Parts(0)->timer->PauseTheGame(false);
    });
    ASSERT_TRUE(RunUntil([&] { return Parts(3)->timer->Pause; }, 600));
    const auto held = ServerRecord(0);
    const double until = M(0).app->time().time + 3 * limit;
    ASSERT_TRUE(RunUntil([&] { return M(0).app->time().time > until; }));
    EXPECT_EQ(ServerRecord(0), held);
    Do(0, [&] { Parts(0)->timer->ResumeTheGame(); });
    ASSERT_TRUE(RunUntil([&] { return ServerRecord(0) != held; }));
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(Errors(i), 0u) << "member " << i;
}

}  // namespace
}  // namespace hokmonline
