// The snapshot queue: one replay per frame, finishing delays, snapshots without data, unreadable
// snapshots, clearing, the finishing routine bound to its own snapshot, and the master switch.
#include <map>

#include "testing/online_test_rig.h"

namespace {

using onl::kFrame;

// One seated peer whose fake table plays the part of the state handlers: the hook set in SetUp
// logs a replay in flows and then makes the finishing calls that finish lists for that state.
// Tests fill finish, queue snapshots with Add, step frames and compare flows.
class QueueTest : public onl::OnlineRig {
protected:
    struct Flow {
        GameState state;
        std::uint64_t frame;
        double time;
    };
    std::vector<Flow> flows;
    // The finishing delay each state's handler asks for; a state missing here finishes nothing.
    std::map<GameState, std::vector<float>> finish;

    void SetUp() override {
        MakeRoom({0});
        Build(0);
        Step(2);
        P(0).table->onFlow = [this](onl::FakeTable& t) {
            engine::App& app = engine::App::Current();
            flows.push_back({t.gameState, app.time().frameCount, app.time().time});
            auto it = finish.find(t.gameState);
            if (it == finish.end()) return;
            // A list with two delays makes two finishing calls for the same snapshot: {3, 1} asks
            // for 3 s and then for 1 s. An empty or absent list makes none, and the snapshot stays
            // current.
            for (float d : it->second) P(0).states->StateFinished(t.gameState, d);
        };
    }
    StateManager& Q() { return *P(0).states; }
    // A record in the given state, as bytes.
    std::vector<std::uint8_t> Record(GameState s) {
        std::vector<std::uint8_t> out;
        Do(0, [&] {
            // The bytes come from the peer's live record, so making a snapshot also leaves that
            // record in state s until something else changes it.
            P(0).data->SetGameState(s);
            out = *P(0).data->GetSerializedData();
        });
        return out;
    }
    void Add(GameState s) {
        auto bytes = Record(s);
        Do(0, [&] { Q().AddState(bytes); });
    }
    std::vector<GameState> States() const {
        std::vector<GameState> out;
        for (const auto& f : flows) out.push_back(f.state);
        return out;
    }
};

TEST_F(QueueTest, SnapshotsFinishedAtOnceReplayOnConsecutiveFrames) {
    finish = {{GameState::TurnSelectingBid, {0}}, {GameState::TurnPlacingBid, {0}}, {GameState::AddWidowCards, {0}}};
    Add(GameState::TurnSelectingBid);
    Add(GameState::TurnPlacingBid);
    Add(GameState::AddWidowCards);
    EXPECT_EQ(Q().GetLastState(), Record(GameState::AddWidowCards));
    Step(6);
    ASSERT_EQ(States(), (std::vector<GameState>{GameState::TurnSelectingBid, GameState::TurnPlacingBid,
                                                GameState::AddWidowCards}));
    EXPECT_EQ(flows[1].frame, flows[0].frame + 1);
    EXPECT_EQ(flows[2].frame, flows[1].frame + 1);
    EXPECT_EQ(Q().Counter, 3);
    // The client record holds each snapshot while its handler runs.
    EXPECT_EQ(P(0).data->GetGameState(false), GameState::AddWidowCards);
}

TEST_F(QueueTest, FinishingDelayHoldsTheNextSnapshot) {
    finish = {{GameState::TurnPlacingBid, {1.5f}}, {GameState::TurnSelectingBid, {0}}};
    Add(GameState::TurnPlacingBid);
    Add(GameState::TurnSelectingBid);
    RunFor(3);
    ASSERT_EQ(flows.size(), 2u);
    const double gap = flows[1].time - flows[0].time;
    EXPECT_GE(gap, 1.5);
    // The gap may run up to two frames over the 1.5 s: the routine ends on a frame boundary and
    // the next replay may start on a later frame. The last term absorbs rounding.
    EXPECT_LE(gap, 1.5 + 2 * kFrame + 1e-6);
}

TEST_F(QueueTest, UnfinishedSnapshotStopsTheQueue) {
    finish = {{GameState::TurnSelectingBid, {0}}};
    Add(GameState::GameFinished);  // game-end handlers never finish their snapshot
    Add(GameState::TurnSelectingBid);
    RunFor(5);
    EXPECT_EQ(States(), std::vector<GameState>{GameState::GameFinished});
}

TEST_F(QueueTest, SnapshotWithoutDataReplaysTheUnchangedRecord) {
    finish = {{GameState::TurnSelectingCard, {0}}};
    Add(GameState::TurnSelectingCard);
    // An empty optional queues a replay with no bytes to load, so the handler sees the state the
    // first snapshot left, and the same finish entry releases both.
    Do(0, [&] { Q().AddState(std::nullopt); });
    Step(4);
    EXPECT_EQ(States(), (std::vector<GameState>{GameState::TurnSelectingCard, GameState::TurnSelectingCard}));
}

TEST_F(QueueTest, UnreadableSnapshotIsLoggedAndSkipped) {
    LogProbe probe(*P(0).app);
    finish = {{GameState::TurnSelectingBid, {0}}, {GameState::RoundStarted, {0}}};
    Add(GameState::TurnSelectingBid);
    // The bad entry sits between two good ones: if skipping it did not move the queue on,
    // RoundStarted would keep waiting and States() would hold one entry.
    Do(0, [&] { Q().AddState(std::vector<std::uint8_t>{1, 2, 3}); });
    Add(GameState::RoundStarted);
    Step(6);
    EXPECT_EQ(States(), (std::vector<GameState>{GameState::TurnSelectingBid, GameState::RoundStarted}));
    EXPECT_EQ(probe.Errors("could not be read"), 1);
}

TEST_F(QueueTest, ClearingDropsQueuedSnapshotsAndTheirFinishingRoutine) {
    finish = {{GameState::TurnPlacingBid, {2}}, {GameState::TurnSelectingBid, {0}}};
    Add(GameState::TurnPlacingBid);
    Add(GameState::TurnSelectingBid);
    Step(2);
    ASSERT_EQ(flows.size(), 1u);
    Do(0, [&] { Q().ClearStates(); });
    EXPECT_EQ(Q().CurrentState, nullptr);
    EXPECT_TRUE(Q().States.empty());
    // Four seconds outlast the 2 s finishing delay, so a routine that survived the clear would
    // have had time to release a snapshot.
    RunFor(4);
    EXPECT_EQ(flows.size(), 1u) << "the queued snapshot went with the clear";
}

// Two finishing calls for one snapshot (its handler and a late animation event), then a clear:
// the clear stops only the last routine, and the other must not finish the restored snapshot.
TEST_F(QueueTest, FinishingRoutineFinishesOnlyItsOwnSnapshot) {
    struct Case {
        const char* what;
        bool clear;
    };
    // In the first case the 1 s routine ends the bid snapshot, and the 3 s one runs out about 2 s
    // into RoundStarted. In the second the clear comes after 1 s and stops the 60 s routine, while
    // the 3 s one again runs out about 2 s into RoundStarted. Either way RoundStarted must last
    // its own 5 s.
    for (const auto& c : std::vector<Case>{{"two calls, no clear", false}, {"two calls, then a clear", true}}) {
        SCOPED_TRACE(c.what);
        flows.clear();
        Do(0, [&] { Q().ClearStates(); });
        finish = {{GameState::TurnPlacingBid, {3, 1}}, {GameState::RoundStarted, {5}}, {GameState::TurnSelectingBid, {0}}};
        if (c.clear) finish[GameState::TurnPlacingBid] = {3, 60};
        Add(GameState::TurnPlacingBid);
        Step(2);
        ASSERT_EQ(flows.size(), 1u);
        const double start = Now();
        if (c.clear) {
            RunFor(1);
            Do(0, [&] { Q().ClearStates(); });
        }
        // The restored (or next) snapshot, whose own handler asks for 5 s.
        Add(GameState::RoundStarted);
        Add(GameState::TurnSelectingBid);
        RunFor(10);
        ASSERT_EQ(States(), (std::vector<GameState>{GameState::TurnPlacingBid, GameState::RoundStarted,
                                                    GameState::TurnSelectingBid}));
        const double roundStarted = flows[1].time;
        EXPECT_GE(flows[2].time - roundStarted, 5) << "replayed " << flows[2].time - start << " s after the first";
    }
}

TEST_F(QueueTest, FinishingWithNoSnapshotCurrentFinishesNothingLater) {
    LogProbe probe(*P(0).app);
    finish = {{GameState::RoundStarted, {2}}, {GameState::TurnSelectingBid, {0}}};
    // With nothing current the call is dropped with a warning. Were its delay of 0 remembered,
    // RoundStarted would be released at once instead of after its 2 s.
    Do(0, [&] { Q().StateFinished(GameState::TurnConfirmedSelectedCard, 0); });
    EXPECT_EQ(probe.Warnings("no snapshot"), 1);
    Add(GameState::RoundStarted);
    Add(GameState::TurnSelectingBid);
    RunFor(4);
    ASSERT_EQ(flows.size(), 2u);
    EXPECT_GE(flows[1].time - flows[0].time, 2);
}

TEST_F(QueueTest, MasterSwitchRestartsOnlyWhenNothingIsQueued) {
    // With nothing current or queued, the switch asks the table for one restore. With one snapshot
    // current and one waiting, the count stays at 1, because the queue still has work that a
    // restart would cut across.
    Do(0, [&] { Q().MasterSwitched(); });
    ASSERT_EQ(P(0).table->restores.size(), 1u);
    EXPECT_TRUE(P(0).table->restores[0].empty()) << "from the table's own record";
    Add(GameState::GameFinished);
    Add(GameState::TurnSelectingBid);
    Step(2);  // the first is current and never finishes; the second waits in the queue
    Do(0, [&] { Q().MasterSwitched(); });
    EXPECT_EQ(P(0).table->restores.size(), 1u);
}

}  // namespace
