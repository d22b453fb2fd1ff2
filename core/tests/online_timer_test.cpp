// The turn timer with stepped frames: the limit chain, the deadline actions of the own client and
// of the master per state, the waiting-for-host panel, the warning sound, the pause and focus.
#include <cmath>
#include <limits>

#include "core/online/RoomProperty.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/Localization.h"
#include "core/presentation/TranslateKey.h"
#include "testing/online_test_rig.h"

namespace {

using onl::FakeSession;
using onl::kFrame;

std::uint8_t Cd(Ranks r, Suits s) { return Card::GetValue(r, s); }

// Peer 0 is the master, peer 1 sits at seat 1 and peer 2 watches. Tests put a state into the
// record with SetRecord, start the clock on chosen peers with Time, and read what was done from
// the spied calls or from the fake table's discardsSent and played.
class TimerTest : public onl::OnlineRig {
protected:
    void SetUp() override {
        MakeRoom({0, 1, -1});
        for (std::size_t i = 0; i < peers.size(); ++i) Build(i);
        SeatAll();
        for (std::size_t i = 0; i < peers.size(); ++i)
            Spy(i, {"OnBidReceived", "OnCardsDiscarded", "OnGameModeReceived", "OnCardReceived", "RequestPauseRPC"});
        Step(2);
        // Seat 1 holds mostly hearts; every seat has cards for the bot.
        for (std::size_t i = 0; i < peers.size(); ++i)
            Do(i, [&] {
                // The hands go into every peer's own record. The three hearts are what makes
                // hearts the suit in the expected game-mode calls.
                PlainDataManager* d = P(i).data;
                d->AddCardValuesToPlayer(0, {Cd(Ranks::Two, Suits::Clubs), Cd(Ranks::Five, Suits::Clubs)});
                d->AddCardValuesToPlayer(1, {Cd(Ranks::Ace, Suits::Hearts), Cd(Ranks::King, Suits::Hearts),
                                             Cd(Ranks::Queen, Suits::Hearts), Cd(Ranks::Two, Suits::Spades)});
            });
    }

    // The seat's connection as every peer's session reports it.
    void SetStatus(int seat, FakeSession::Status s) {
        for (auto& p : peers) p->session->status[p->table->GetPlayerIndexFromID(seat)] = s;
    }
    void SetTimeout(int to) {
        // The index is the room's turn-time choice: 0 gives 40 s, 1 gives 20 s and 2 gives 8 s.
        // Writing TIMEOUT directly changes the turn time without building a new room.
        for (auto& p : peers) p->timer->TIMEOUT = LobbyVar::GameTimeout[to];
    }
    // Starts timing a turn on the given peers.
    void Time(const std::vector<std::size_t>& who) {
        // A peer left out has no running clock and so takes no deadline action, which is how a
        // test decides whether the player's own client or the master acts. Resetting and starting
        // again also rearms the deadline action for a new turn.
        for (auto i : who)
            Do(i, [&] {
                P(i).timer->ResetTimer();
                P(i).timer->StartTheTiming();
            });
    }
    // Steps until the peer's timer has taken its deadline action; its clock then.
    float RunUntilActed(std::size_t i, int maxFrames = 12000) {
        // A turn that runs out of frames fails the expectation but still returns the clock, so the
        // caller's own checks go on. The default bound must outlast the longest deadline used, 162
        // s.
        EXPECT_TRUE(RunUntil([&] { return P(i).timer->RPCSent; }, maxFrames));
        return P(i).timer->timer;
    }
    std::vector<onl::SeenCall> CallsNamed(std::size_t i, const std::string& name) {
        std::vector<onl::SeenCall> out;
        for (auto& c : P(i).calls)
            if (c.name == name) out.push_back(c);
        return out;
    }
};

// ---------------------------------------------------------------- the limit chain

TEST_F(TimerTest, LimitChainAndTheMastersDeadline) {
    struct Case {
        const char* what;
        int to;
        GameState state;
        int ownTimeOuts;  // ReduceTime calls for seat 1 while connected
        FakeSession::Status status;
        // In seconds: the player's own limit, then the moment the master acts in the player's
        // place.
        float limit, masterAt;
    };
    // The limit starts from the room's time. Taking the widow multiplies it by 4 (40 to 160), and
    // each counted time-out by 0.4: two give 20 * 0.16 = 3.2, three would give 1.28 and are raised
    // to 2. A disconnected seat gets 2 s here. The master waits 2 s more for a connected player
    // and not at all for a dropped or bot seat.
    const std::vector<Case> cases = {
        {"20 s, fresh", 1, GameState::TurnSelectingBid, 0, FakeSession::Connected, 20, 22},
        {"20 s, two time-outs", 1, GameState::TurnSelectingCard, 2, FakeSession::Connected, 3.2f, 5.2f},
        {"20 s, three time-outs: raised to 2 s", 1, GameState::TurnSelectingCard, 3, FakeSession::Connected, 2, 4},
        {"40 s taking the widow", 0, GameState::WaitForLeader, 0, FakeSession::Connected, 160, 162},
        {"disconnected player", 0, GameState::TurnSelectingBid, 0, FakeSession::Disconnected, 2, 2},
        {"bot seat: no extra wait", 2, GameState::TurnSelectingBid, 0, FakeSession::Bot, 8, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetTimeout(c.to);
        // The seat is made connected first because ReduceTime leaves a disconnected seat's factor
        // alone. The case's own status follows once the time-outs are counted, and the reset keeps
        // factors from compounding over the cases.
        SetStatus(1, FakeSession::Connected);
        for (auto& p : peers) {
            p->timer->ResetReductionCoef(1);
            for (int k = 0; k < c.ownTimeOuts; ++k) p->timer->ReduceTime(1);
        }
        SetStatus(1, c.status);
        SetRecord(c.state, 1, 1);
        Time({0});
        Step();
        EXPECT_NEAR(P(0).timer->PlayerTimeout, c.limit, 1e-4);
        const float at = RunUntilActed(0);
        // The action falls on the first frame whose clock has passed the deadline: later than it,
        // but by no more than one frame.
        EXPECT_GT(at, c.masterAt);
        EXPECT_LE(at, c.masterAt + kFrame + 1e-3f);
        Do(0, [&] { P(0).timer->CancelTiming(); });
        Step(3);
    }
}

TEST_F(TimerTest, ReductionFactorsFollowConnectionAndSeatRange) {
    TimeManager& t = *P(0).timer;
    SetStatus(2, FakeSession::Disconnected);
    t.ReduceTime(2);  // a dropped player's turn is short already
    EXPECT_FLOAT_EQ(t.AfkReduction[2], 1);
    t.ReduceTime(1);
    t.ReduceTime(1);
    EXPECT_NEAR(t.AfkReduction[1], 0.16f, 1e-6);
    // Seats just outside 0..3 and one far beyond must be ignored by both calls; seat 1 keeping its
    // 0.16 shows that its factor was not touched.
    for (int bad : {-1, 4, 90}) {
        t.ReduceTime(bad);
        t.ResetReductionCoef(bad);
    }
    EXPECT_NEAR(t.AfkReduction[1], 0.16f, 1e-6);
    t.ResetReductionCoef(1);
    EXPECT_FLOAT_EQ(t.AfkReduction[1], 1);
}

// ---------------------------------------------------------------- deadline actions

TEST_F(TimerTest, OwnClientActsAtItsLimitByState) {
    struct Case {
        GameState state;
        bool selected;  // a card chosen in advance
        const char* call;  // what reaches the master; null: nothing sent
        std::vector<net::Value> args;
        bool discards = false, botCard = false;
    };
    const std::uint8_t chosen = Cd(Ranks::King, Suits::Hearts);
    // There are four ways out at the limit: a call to the master, discards sent through the table,
    // a card of the bot's choice played through the table, or nothing. RPCSent turns true in each
    // of them, so it marks the deadline as handled and not that something went out. The false that
    // ends the bid's arguments becomes true when the master bids instead.
    const std::vector<Case> cases = {
        {GameState::TurnSelectingBid, false, "OnBidReceived",
         {net::Value(std::uint8_t(90)), net::Value(std::uint8_t(1)), net::Value(false)}},
        {GameState::WaitForLeader, false, nullptr, {}, true},
        {GameState::SelectGameMode, false, "OnGameModeReceived",
         {net::Value(std::uint8_t(0)), net::Value(std::uint8_t(Suits::Hearts)), net::Value(std::int32_t(1))}},
        {GameState::SelectHokm, false, "OnGameModeReceived",
         {net::Value(std::uint8_t(0)), net::Value(std::uint8_t(Suits::Hearts)), net::Value(std::int32_t(1))}},
        {GameState::TurnSelectingCard, true, "OnCardReceived",
         {net::Value(chosen), net::Value(std::uint8_t(1)), net::Value(false)}},
        {GameState::TurnSelectingCard, false, nullptr, {}, false, true},
        {GameState::TurnConfirmedSelectedCard, false, nullptr, {}},
    };
    SetTimeout(2);  // 8 s
    for (const auto& c : cases) {
        SCOPED_TRACE(ToString(c.state) + (c.selected ? " with a chosen card" : ""));
        for (auto& p : peers) p->calls.clear();
        P(1).table->discardsSent.clear();
        P(1).table->played.clear();
        SetRecord(c.state, 1, 1);
        Do(1, [&] {
            // Without a pending action the client stays silent at its limit, and acting clears the
            // flag, so it is set again for each case.
            P(1).table->CanDoAction = true;
            if (c.selected) {
                auto* go = engine::GameObject::Create("Chosen", P(1).root);
                auto* card = go->AddComponent<Card>();
                card->card_value = chosen;
                P(1).table->selectedCard = card;
            } else {
                P(1).table->selectedCard.reset();
            }
        });
        Time({1});
        const float at = RunUntilActed(1);
        const float limit = c.state == GameState::WaitForLeader ? 32 : 8;
        EXPECT_GT(at, limit);
        EXPECT_LE(at, limit + kFrame + 1e-3f);
        EXPECT_FALSE(P(1).table->CanDoAction);
        EXPECT_FALSE(P(1).timer->StartTiming);
        Step(10);
        std::vector<onl::SeenCall> seen;
        for (auto& call : P(0).calls)
            if (call.name != "RequestPauseRPC") seen.push_back(call);
        if (c.call) {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].name, c.call);
            EXPECT_EQ(seen[0].sender, "p1");
            EXPECT_EQ(seen[0].args, c.args);
        } else {
            EXPECT_TRUE(seen.empty());
        }
        if (c.discards) EXPECT_EQ(P(1).table->discardsSent, std::vector<std::vector<std::uint8_t>>{proposedDiscards});
        else EXPECT_TRUE(P(1).table->discardsSent.empty());
        if (c.botCard) {
            ASSERT_EQ(P(1).table->played.size(), 1u);
            EXPECT_FALSE(P(1).table->played[0].second);
            const std::uint8_t card = P(1).table->played[0].first;
            const auto* hand = P(1).data->PlayerCards(1, true);
            // Which card the bot picks is left open; it must come from the seat's current hand.
            EXPECT_NE(std::find(hand->begin(), hand->end(), card), hand->end());
        } else {
            EXPECT_TRUE(P(1).table->played.empty());
        }
    }
}

TEST_F(TimerTest, OwnClientWithoutPendingActionLeavesTheTurnToTheMaster) {
    // The Hokm trump choice sets no pending action: the hakem's client sends nothing.
    SetTimeout(2);
    SetRecord(GameState::SelectHokm, 1, 1);
    Do(1, [&] { P(1).table->CanDoAction = false; });
    Time({0, 1});
    // Both clocks run, but only the master's leads to an action: 8 s for the player and 2 s more,
    // so just past 10. Peer 1 has passed its own limit by then with RPCSent still false.
    const float at = RunUntilActed(0);
    EXPECT_GT(at, 10);
    Step(10);
    EXPECT_FALSE(P(1).timer->RPCSent);
    auto modes = CallsNamed(1, "OnGameModeReceived");
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0].sender, "p0");
}

TEST_F(TimerTest, MasterActsForTheSeatOnTurnByState) {
    struct Case {
        GameState state;
        const char* call;  // null: the bot's card is played through the table
        std::vector<net::Value> args;
    };
    // Here the bid ends in true and the discards go out as a call, unlike with the player's own
    // client. RoundFinished has no action for the seat: the deadline is marked as handled and the
    // watcher hears nothing.
    const std::vector<Case> cases = {
        {GameState::TurnSelectingBid, "OnBidReceived",
         {net::Value(std::uint8_t(90)), net::Value(std::uint8_t(1)), net::Value(true)}},
        {GameState::WaitForLeader, "OnCardsDiscarded", {net::Value(std::vector<std::uint8_t>{3, 7, 11, 15})}},
        {GameState::SelectGameMode, "OnGameModeReceived",
         {net::Value(std::uint8_t(0)), net::Value(std::uint8_t(Suits::Hearts)), net::Value(std::int32_t(1))}},
        {GameState::SelectHokm, "OnGameModeReceived",
         {net::Value(std::uint8_t(0)), net::Value(std::uint8_t(Suits::Hearts)), net::Value(std::int32_t(1))}},
        {GameState::TurnSelectingCard, nullptr, {}},
        {GameState::RoundFinished, nullptr, {}},
    };
    SetTimeout(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(ToString(c.state));
        for (auto& p : peers) p->calls.clear();
        P(0).table->played.clear();
        SetRecord(c.state, 1, 1);
        Time({0});
        RunUntilActed(0);
        Step(10);
        auto seen = P(2).calls;  // the watcher hears what everybody hears
        if (c.call) {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].name, c.call);
            EXPECT_EQ(seen[0].sender, "p0");
            EXPECT_EQ(seen[0].args, c.args);
        } else {
            EXPECT_TRUE(seen.empty());
        }
        if (c.state == GameState::TurnSelectingCard) {
            ASSERT_EQ(P(0).table->played.size(), 1u);
            EXPECT_FALSE(P(0).table->played[0].second);
        } else {
            EXPECT_TRUE(P(0).table->played.empty());
        }
        Do(0, [&] { P(0).timer->CancelTiming(); });
    }
}

TEST_F(TimerTest, DeadlineActionIsTakenOncePerTurnUntilTimingStartsAgain) {
    SetTimeout(2);
    SetRecord(GameState::TurnSelectingBid, 1, 1);
    Time({0});
    RunUntilActed(0);
    // The first action comes just past 10 s. Thirty more seconds on the same turn add no second
    // bid; starting the timing again does, and the count goes to 2.
    RunFor(30);
    EXPECT_EQ(CallsNamed(2, "OnBidReceived").size(), 1u);
    Time({0});
    RunUntilActed(0);
    Step(10);
    EXPECT_EQ(CallsNamed(2, "OnBidReceived").size(), 2u);
}

// ---------------------------------------------------------------- panel and warning sound

TEST_F(TimerTest, WaitingForHostPanelShowsThreeSecondsAfterTheMastersDeadline) {
    struct Case {
        FakeSession::Status status;
        float panelAt;
    };
    SetTimeout(1);
    // The panel time adds up as limit, master's wait and 3 s: 20 + 2 + 3 = 25 for a connected
    // player and 2 + 0 + 3 = 5 for a dropped one.
    for (const auto& c : std::vector<Case>{{FakeSession::Connected, 25}, {FakeSession::Disconnected, 5}}) {
        SCOPED_TRACE(c.panelAt);
        SetStatus(1, c.status);
        SetRecord(GameState::TurnSelectingBid, 1, 1);
        P(2).waiting->SetActive(false);
        Time({2});  // the master never acts: only the watcher times the turn
        ASSERT_TRUE(RunUntil([&] { return P(2).timer->timer >= c.panelAt - 0.05f; }));
        EXPECT_FALSE(P(2).waiting->activeSelf());
        ASSERT_TRUE(RunUntil([&] { return P(2).waiting->activeSelf(); }, 10));
        EXPECT_GT(P(2).timer->timer, c.panelAt);
        Do(2, [&] { P(2).timer->CancelTiming(); });
    }
}

TEST_F(TimerTest, TickTockPlaysOnceWhenFourSecondsAreLeftOfALongTurn) {
    struct Case {
        int to;
        int plays;
        float at;
    };
    for (auto& p : peers) {
        engine::App::Scope s(*p->app);
        AudioManger::CreateDefault();
    }
    SetStatus(1, FakeSession::Bot);  // the master acts at the limit; the watcher keeps timing
    // The sound comes 4 s before the limit: 20 - 4 = 16 and 40 - 4 = 36. The 8 s turn counts as
    // short and stays silent.
    for (const auto& c : std::vector<Case>{{1, 1, 16}, {0, 1, 36}, {2, 0, 0}}) {
        SCOPED_TRACE(c.to);
        SetTimeout(c.to);
        SetRecord(GameState::TurnSelectingBid, 1, 1);
        std::vector<double> at;
        Do(2, [&] { ui::AudioClips::ClearHistory(); });
        Time({2});
        const float limit = LobbyVar::GameTimeout[c.to];
        while (P(2).timer->timer < limit + 1) {
            Step();
            // The history is read and emptied after each frame, so a play is counted once and is
            // paired with the clock of the frame it happened in.
            Do(2, [&] {
                for (const auto& s : ui::AudioClips::History())
                    if (s.clip == "Sounds/TickTock") at.push_back(P(2).timer->timer);
                ui::AudioClips::ClearHistory();
            });
        }
        ASSERT_EQ(static_cast<int>(at.size()), c.plays);
        if (c.plays) {
            EXPECT_GT(at[0], c.at);
            EXPECT_LE(at[0], c.at + kFrame + 1e-3);
        }
        Do(2, [&] { P(2).timer->CancelTiming(); });
    }
}

// ---------------------------------------------------------------- the bar

TEST_F(TimerTest, BarColourRunsGreenYellowRedOnEightBitChannels) {
    struct Case {
        float f;
        int r, g, b;
    };
    // The two halves are separate blends, cut down to whole channel values. At 0.25 the colour is
    // midway from green (0, 255, 0) to yellow (255, 235, 4): 127.5 becomes 127, while 245 and 2
    // come out whole. At 0.75 the green channel is 235 / 2 = 117.5, so 117. A fraction above 1
    // counts as 1.
    const std::vector<Case> cases = {{0, 0, 255, 0},     {0.25f, 127, 245, 2}, {0.5f, 255, 235, 4},
                                     {0.75f, 255, 117, 2}, {1, 255, 0, 0},     {2, 255, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.f);
        const engine::Color col = TimeManager::BarColor(c.f);
        EXPECT_NEAR(col.r * 255, c.r, 1e-3);
        EXPECT_NEAR(col.g * 255, c.g, 1e-3);
        EXPECT_NEAR(col.b * 255, c.b, 1e-3);
        EXPECT_FLOAT_EQ(col.a, 1);
    }
    // The bar of the seat on turn (screen index 1 on the master) fills with the turn.
    SetTimeout(1);
    SetStatus(1, FakeSession::Bot);
    SetRecord(GameState::TurnSelectingBid, 1, 1);
    Time({0});
    ASSERT_TRUE(RunUntil([&] { return P(0).timer->timer >= 5; }));
    // The fill is the share of the turn used, in percent: about 25 at 5 s of 20. Cancelling puts
    // the bar back to 0.
    EXPECT_NEAR(P(0).bars[1]->currentValue(), 100 * P(0).timer->timer / 20, 1e-3);
    EXPECT_EQ(P(0).bars[0]->currentValue(), 0);
    EXPECT_EQ(P(0).bars[1]->loadingBar->color, TimeManager::BarColor(P(0).timer->timer / 20));
    Do(0, [&] { P(0).timer->CancelTiming(); });
    EXPECT_EQ(P(0).bars[1]->currentValue(), 0);
}

// ---------------------------------------------------------------- pause and focus

TEST_F(TimerTest, PauseAdoptsTheSendersClockOnEveryClientUntilResumed) {
    SetTimeout(1);
    SetStatus(1, FakeSession::Bot);
    SetRecord(GameState::TurnSelectingCard, 1, 1);
    Time({0, 1, 2});
    Step(30);
    Do(1, [&] {
        // The sender's clock is moved away from the others' so that 12.5 on the other peers can
        // only have come with the call.
        P(1).timer->timer = 12.5f;
        P(1).timer->PauseTheGame(false);
    });
    Step(5);
    RunFor(60);  // far past every deadline: nothing moves while paused
    std::string paused, dropped;
    Do(0, [&] {
        paused = Localization::Default().Translate(TranslateKey::GameIsPaused);
        dropped = Localization::Default().Translate(TranslateKey::PlayerIsDisconnected);
    });
    ASSERT_NE(paused, dropped);
    for (auto& p : peers) {
        EXPECT_TRUE(p->timer->Pause);
        EXPECT_FLOAT_EQ(p->timer->timer, 12.5f);
        EXPECT_FALSE(p->timer->RPCSent);
        EXPECT_TRUE(p->settingCanvas->activeSelf());
        // The pause uses the settings canvas: the canvas comes up with its content hidden, and
        // resuming reverses both.
        EXPECT_FALSE(p->settingContent->activeSelf());
        EXPECT_EQ(p->pauseMessage->text, paused);
    }
    // The player paused and the master resumes, again with the sender's clock: the peers take 13
    // and count on from there, by no more than three frames.
    Do(0, [&] {
        P(0).timer->timer = 13;
        P(0).timer->ResumeTheGame();
    });
    Step(3);
    for (auto& p : peers) {
        EXPECT_FALSE(p->timer->Pause);
        EXPECT_NEAR(p->timer->timer, 13, 3 * kFrame + 1e-4);
        EXPECT_FALSE(p->settingCanvas->activeSelf());
        EXPECT_TRUE(p->settingContent->activeSelf());
    }
    // A pause for a dropped player says so.
    Do(0, [&] { P(0).timer->PauseTheGame(true); });
    Step(3);
    for (auto& p : peers) {
        EXPECT_TRUE(p->timer->PauseForDisconnect);
        EXPECT_EQ(p->pauseMessage->text, dropped);
    }
}

TEST_F(TimerTest, PauseCallsAreCheckedForSenderAndClock) {
    SetTimeout(1);
    SetStatus(1, FakeSession::Bot);
    SetRecord(GameState::TurnSelectingBid, 1, 1);
    struct Case {
        const char* what;
        std::size_t from;
        float sent;
        bool applied;
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A watcher's call is dropped whole. From a seated player or the master the clock is pulled
    // into 0..20, the limit of this turn: 1e6 becomes 20, -50 becomes 0, and a value that is not a
    // number becomes 0.
    const std::vector<Case> cases = {
        {"seated player", 1, 7.5f, true, 7.5f},
        {"master", 0, 3, true, 3},
        {"watcher", 2, 7.5f, false, 0},
        {"beyond the turn's limit", 1, 1e6f, true, 20},
        {"before the turn", 1, -50, true, 0},
        {"not a number", 1, nan, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& p : peers) {
            p->timer->timer = 1;
            p->timer->Pause = false;
        }
        // The call is sent raw, since PauseTheGame would send the peer's own clock. Timing was not
        // started in this test, so the clock changes by these calls and the assignments above
        // alone.
        Do(c.from, [&] { C(c.from).Rpc("RequestPauseRPC", net::RpcTarget::All, {true, c.sent, false}); });
        Step(3);
        for (auto& p : peers) {
            EXPECT_EQ(p->timer->Pause, c.applied);
            EXPECT_FLOAT_EQ(p->timer->timer, c.applied ? c.expected : 1);
        }
        Do(0, [&] { C(0).Rpc("RequestPauseRPC", net::RpcTarget::All, {false, 1.0f, false}); });
        Step(3);
    }
}

TEST_F(TimerTest, RegainingFocusAsksTheMasterForThePauseState) {
    SetTimeout(1);
    SetRecord(GameState::TurnSelectingBid, 1, 1);
    Do(0, [&] {
        // The fields are set directly and nothing is sent, so the watcher cannot know of the pause
        // until it asks.
        P(0).timer->timer = 4;
        P(0).timer->Pause = true;
    });
    for (auto& p : peers) p->calls.clear();
    P(2).app->SetFocus(false);
    Step(3);
    EXPECT_TRUE(CallsNamed(2, "RequestPauseRPC").empty()) << "losing focus does nothing here";
    P(2).app->SetFocus(true);
    Step(5);
    auto seen = CallsNamed(2, "RequestPauseRPC");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].sender, "p0");
    EXPECT_EQ(seen[0].args, (std::vector<net::Value>{true, 4.0f, false}));
    EXPECT_TRUE(P(2).timer->Pause);
    EXPECT_FLOAT_EQ(P(2).timer->timer, 4);
}

// ---------------------------------------------------------------- the room's turn time

struct TurnTimeCase {
    const char* what;
    net::Value to;
    float timeout;
    bool error;
};

// The rig is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second fixture base.
class TurnTimeTest : public onl::OnlineRig, public ::testing::WithParamInterface<TurnTimeCase> {};

TEST_P(TurnTimeTest, TurnTimeComesFromTheRoomChecked) {
    const auto& c = GetParam();
    net::Hashtable props;
    if (!c.to.IsNull()) props[LobbyVar::TimeOut] = c.to;
    MakeRoom({0}, props);
    // The probe is in place before Build because the turn time is read, and a bad one reported,
    // while the peer is being built and stepped.
    LogProbe probe(*P(0).app);
    Build(0);
    Step(2);
    EXPECT_FLOAT_EQ(P(0).timer->TIMEOUT, c.timeout);
    EXPECT_EQ(probe.Errors("\"TO\"") > 0, c.error);
}

// The value is an index into the turn times, accepted as a byte or an int. Out of range or as text
// it gives 30 s and an error naming the property; text is not parsed, so "2" is refused. An absent
// property gives 30 s quietly.
INSTANTIATE_TEST_SUITE_P(Rooms, TurnTimeTest,
                         ::testing::Values(TurnTimeCase{"40 s", net::Value(std::uint8_t(0)), 40, false},
                                           TurnTimeCase{"8 s", net::Value(std::uint8_t(2)), 8, false},
                                           TurnTimeCase{"int index", net::Value(1), 20, false},
                                           TurnTimeCase{"past the table", net::Value(std::uint8_t(3)), 30, true},
                                           TurnTimeCase{"negative", net::Value(-1), 30, true},
                                           TurnTimeCase{"text", net::Value("2"), 30, true},
                                           TurnTimeCase{"absent", net::Value(), 30, false}));

}  // namespace
