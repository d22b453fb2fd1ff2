// Speed of the table's layers. Run on one core (taskset -c N) on a quiet machine for stable
// figures; the counters give the unit each target is stated in.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "core/rules/GameConfigurationNormal.h"
#include "core/rules/Var.h"
#include "core/util/Utils.h"
#include "modes/hokm/HokmDataManager.h"
#include "modes/hokm/HokmRuleBasedPlayer.h"
#include "modes/shelem/RuleBasedReader.h"
#include "modes/shelem/ShelemDataManager.h"
#include "modes/shelem/ShelemGame.h"
#include "modes/shelem/Bidding.h"
#include "modes/shelem/ShelemRuleBasedPlayer.h"
#include "modes/shelem/scenes/SinglePlayerShelemScene.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "tools/cardsim/src/GameDriver.h"
#include "tools/cardsim/src/Simulator.h"

namespace {

using Cards = std::vector<std::uint8_t>;

// The fixed seed makes the random deals and choices repeat from run to run, so two builds can be
// compared on the same work.
engine::AppOptions QuietApp(const char* name) {
    engine::AppOptions o;
    o.name = name;
    o.seed = 5;
    o.echoLog = false;
    return o;
}

// ---------------------------------------------------------------- the data layer

// What a table does with a played card: record it, tell the bots (before the turn moves on, as
// the table scene does), pass the turn or close the trick.
template <class Score, class Told>
void TableTurn(AbstractDataManager& dm, std::uint8_t card, Score trickScore, Told told) {
    // A card the rules refuse is no error here: the first card SelectFirstCard offers is played
    // instead, so a playout goes on.
    if (!dm.CanPlayThisCard(card)) card = dm.SelectFirstCard(true);
    dm.AddToPoolOfCards(card);
    dm.PlayCard(card);
    // No suit is set when a trick opens, so its first card decides the suit; the next three find
    // it set and leave it.
    if (dm.GetCurrentSuit(true) == Suits::NoSuits) dm.SetCurrentSuit(Card::GetSuit(card));
    told(card);
    // The fourth card does not pass the turn; it falls through to the scoring, which names the
    // seat that won.
    if (dm.GetTurn(true) < 4) {
        dm.SwitchTurn();
        return;
    }
    // One kept list and each seat's strength read once: the table's own cost stays out of the bots'.
    static thread_local Cards trick;
    trick.clear();
    int winner = 0, best = 0;
    for (int s = 0; s < 4; ++s) {
        trick.push_back(dm.GetPlayedCard(s, true));
        const int v = dm.GetCardValue(s, true);
        // Seat 0 is taken without comparison, so there is a winner even if no value is above zero.
        // The strict comparison keeps the lower seat on a tie: values 3, 9, 0, 9 give seat 1.
        if (s == 0 || v > best) {
            winner = s;
            best = v;
        }
    }
    // The played cards have to be read and scored before the trick data is reset.
    dm.AddToScore(winner, trickScore(trick));
    dm.ResetTrickData(winner);
}

// A fixed amount for the trick plus the value of each card in it. Discard uses it too, so the
// discards score like one more trick.
int ShelemTrickScore(const Cards& trick) {
    int points = Constants::TRICK_SCORE;
    for (std::uint8_t c : trick) points += Card::GetScore(c);
    return points;
}

// A Shelem table without a scene: one data manager, one bot for the play and one reader for bids
// and discards. The app and its scope come first among the members, so both exist before the
// constructor creates game objects.
struct ShelemTable {
    engine::App app{QuietApp("bench-shelem")};
    engine::App::Scope scope{app};
    ShelemDataManager* dm = nullptr;
    ShelemRuleBasedPlayer* bot = nullptr;
    RuleBasedReader* reader = nullptr;
    std::vector<int> bids;
    // 255 marks that no card has been given yet; the bot's callback replaces it.
    std::uint8_t played = 255;

    ShelemTable() {
        app.log().level = engine::LogType::Warning;
        Var::Config() = std::make_shared<GameConfigurationNormal>();
        dm = engine::GameObject::Create("data")->AddComponent<ShelemDataManager>();
        dm->initialize(Var::Config()->TOTAL_NUMBER_OF_CARDS, true);
        bot = engine::GameObject::Create("bot")->AddComponent<ShelemRuleBasedPlayer>();
        bot->DataManager = dm;
        // The callbacks keep `this`, so a table must stay at the address where it was built.
        bot->PlayCardCallback.Add([this](std::uint8_t c) { played = c; });
        reader = engine::GameObject::Create("reader")->AddComponent<RuleBasedReader>();
        reader->DataManager = dm;
        reader->BidCallback.Add([this](int b) { bids.push_back(b); });
    }
    int Discards() const { return Var::Config()->NUMBER_OF_DISCARDS; }

    // Twelve cards for each of four seats are the 48 that PlayRound plays. Bidding starts at seat
    // 0.
    void Deal() {
        dm->ResetRoundData();
        dm->Shuffle(-1);
        for (int s = 0; s < 4; ++s) dm->DealCardsToPlayer(s, 12, true);
        dm->SetCurrentTurnPlayer(0);
    }
    // Bidding round the table until three seats passed; `choose` gives the seat's bid or Pass.
    template <class Choose>
    bool Bidding(Choose choose, std::int64_t& actions) {
        // The guard ends the loop after 200 steps even if three passes never come; skipped seats
        // use up steps too.
        for (int guard = 0; guard < 200 && dm->GetNumberOfPasses(true) < 3; ++guard) {
            // A seat that has passed is out of the bidding. It is skipped without asking `choose`
            // and without counting an action.
            if (Utils::IsItPassBid(dm->GetBid(dm->GetCurrentTurnPlayer(true), true))) {
                dm->SwitchTurn();
                continue;
            }
            const int bid = choose();
            ++actions;
            // A bid has to beat the highest one. With 120 standing, an answer of 120 counts as a
            // pass and 125 is placed.
            if (bid == BidValues::Pass || dm->GetHighestBid(true) >= bid) dm->PassPlayer();
            else dm->PlaceBid(bid);
            dm->SwitchTurn();
        }
        // Seats are 0 to 3, so a leader of 4 means nobody leads. The result tells the caller
        // whether there is a contract to play.
        const int leader = dm->GetCurrentLeader(true);
        return leader != 4 && dm->GetBid(leader, true) != BidValues::NoBid;
    }
    // Needs the widow already added to the leader's hand. The score is set, not added, so this
    // must come before the first trick, whose points are added on top.
    void Discard(const Cards& discards) {
        dm->RemoveCardsFromLeader(discards);
        dm->SetScore(dm->GetCurrentLeader(true), ShelemTrickScore(discards));
    }
    // Plays twelve tricks of four cards, the leader first. The widow and the discards must be
    // settled beforehand, so that the leader is back to twelve cards.
    void PlayRound(int leader, std::int64_t& actions, bool withBot) {
        dm->SetCurrentTurnPlayer(leader);
        for (int k = 0; k < 48; ++k) {
            std::uint8_t card;
            if (withBot) {
                // Cleared before each request, so that a card from the previous decision cannot be
                // taken for a new answer. The same bot object is asked for all four seats.
                played = 255;
                bot->RequestDecision();
                card = played;
            } else {
                card = dm->SelectRandomCard(dm->GetCurrentTurnPlayer(true));
            }
            TableTurn(*dm, card, ShelemTrickScore, [&](std::uint8_t c) {
                if (withBot) bot->CardHasBeenPlayed(c);
            });
            ++actions;
        }
    }
};

// Random legal actions on the data layer alone: bids, the discards, the trump and 48 cards.
void BM_ShelemRandomPlayout(benchmark::State& state) {
    // The table is built outside the timed loop, so its set-up is not in the figure.
    ShelemTable t;
    engine::Random& rng = t.app.random();
    std::int64_t actions = 0;
    for (auto _ : state) {
        t.Deal();
        const bool contract = t.Bidding(
            [&] {
                // The upper end of Range is exclusive, so a seat passes one time in three, or
                // whenever the next step would exceed TOTAL_SCORE. Steps are 5: after 120 comes
                // 125, unless MIN_BID is higher.
                const int next = std::max<int>(t.dm->GetHighestBid(true) + 5, Var::Config()->MIN_BID);
                return rng.Range(0, 3) == 0 || next > Var::Config()->TOTAL_SCORE ? static_cast<int>(BidValues::Pass) : next;
            },
            actions);
        // A round without a contract ends here, but its bids stay in the action count because
        // their time was measured.
        if (!contract) continue;
        const int leader = t.dm->GetCurrentLeader(true);
        t.dm->AddWidowCardsValuesToPlayer(leader, t.Discards());
        Cards hand = *t.dm->PlayerCards(leader, true);
        // Shuffles a copy of the hand from the top index down, so that the first cards taken below
        // are a random choice and the manager's own hand keeps its order.
        for (int i = static_cast<int>(hand.size()) - 1; i > 0; --i) std::swap(hand[i], hand[rng.Range(0, i + 1)]);
        t.Discard(Cards(hand.begin(), hand.begin() + t.Discards()));
        t.dm->SetGameMode(GameMode::Normal);
        t.dm->SetCurrentTrump(static_cast<Suits>(rng.Range(0, 4)));
        // The discard and the choice of trump count as one action each.
        actions += 2;
        t.PlayRound(leader, actions, false);
    }
    // kIsRate divides by the elapsed seconds and kInvert turns the result over, which leaves
    // microseconds per action. Two million actions in one second give 2 and then 0.5.
    state.counters["us_per_action"] =
        benchmark::Counter(static_cast<double>(actions) / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ShelemRandomPlayout);
BENCHMARK(BM_ShelemRandomPlayout)->Iterations(300);

// The Hokm counterpart of ShelemTable, with no bidding and no discards, so the bot alone is
// enough.
struct HokmTable {
    engine::App app{QuietApp("bench-hokm")};
    engine::App::Scope scope{app};
    HokmDataManager* dm = nullptr;
    HokmRuleBasedPlayer* bot = nullptr;
    std::uint8_t played = 255;

    HokmTable() {
        app.log().level = engine::LogType::Warning;
        Var::Config() = std::make_shared<GameConfigurationNormal>();
        dm = engine::GameObject::Create("data")->AddComponent<HokmDataManager>();
        dm->initialize(Constants::TOTAL_NUMBER_OF_CARDS, true);
        bot = engine::GameObject::Create("bot")->AddComponent<HokmRuleBasedPlayer>();
        bot->DataManager = dm;
        bot->PlayCardCallback.Add([this](std::uint8_t c) { played = c; });
    }
    // One hand: five cards each, the hakem's trump, the weighted deal, then tricks until a team
    // has seven.
    template <class Trump>
    void PlayHand(Trump trump, std::int64_t& actions, bool withBot) {
        dm->ResetRoundData();
        dm->RiffleShuffle = true;
        dm->Shuffle(-1);
        for (int s = 0; s < 4; ++s) dm->DealCardsToPlayer(s, Constants::HOKM_INITIAL_CARDS, true);
        // Read after the reset, so the leader set at the end of the previous hand has to survive
        // ResetRoundData.
        const int hakem = dm->GetCurrentLeader(true);
        dm->SetCurrentTurnPlayer(hakem);
        dm->SetGameMode(GameMode::Normal);
        // Trump is chosen while each seat holds just its first cards; dealing the rest earlier
        // would let `trump` judge a fuller hand.
        dm->SetCurrentTrump(trump(hakem));
        ++actions;
        dm->DealCardsToPlayers();
        dm->SortCards();
        if (withBot) bot->ResetRoundData();
        // 52 cards are thirteen full tricks, the most a hand can take; RoundFinished normally ends
        // it sooner.
        for (int guard = 0; guard < 52 && !dm->RoundFinished(); ++guard) {
            std::uint8_t card;
            if (withBot) {
                played = 255;
                bot->RequestDecision();
                card = played;
            } else {
                card = dm->SelectRandomCard(dm->GetCurrentTurnPlayer(true));
            }
            // A trick is worth one point whatever its cards are.
            TableTurn(*dm, card, [](const Cards&) { return 1; }, [&](std::uint8_t c) {
                if (withBot) bot->CardHasBeenPlayed(c);
            });
            ++actions;
        }
        // The hakem moves on one seat whoever won, so the four seats share the role equally: after
        // seat 3 comes seat 0.
        dm->SetCurrentLeader((hakem + 1) % 4);
    }
};

void BM_HokmRandomPlayout(benchmark::State& state) {
    HokmTable t;
    engine::Random& rng = t.app.random();
    std::int64_t actions = 0;
    for (auto _ : state) t.PlayHand([&](int) { return static_cast<Suits>(rng.Range(0, 4)); }, actions, false);
    state.counters["us_per_action"] =
        benchmark::Counter(static_cast<double>(actions) / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HokmRandomPlayout);
BENCHMARK(BM_HokmRandomPlayout)->Iterations(300);

// ---------------------------------------------------------------- the bots

// A round of Shelem with the bots deciding everything: bids, discards, trump and 48 cards.
void BM_ShelemBotRound(benchmark::State& state) {
    ShelemTable t;
    std::int64_t actions = 0, rounds = 0;
    for (auto _ : state) {
        t.Deal();
        t.bot->ResetRoundData();
        const bool contract = t.Bidding(
            [&] {
                // The reader answers through BidCallback, which appends to `bids`. Clearing first
                // drops the last seat's answer; no answer at all counts as a pass.
                t.bids.clear();
                t.reader->RequestBet();
                return t.bids.empty() ? static_cast<int>(BidValues::Pass) : t.bids.back();
            },
            actions);
        // Counted before the contract check, so rounds that end in the bidding also lower the
        // average time per round.
        ++rounds;
        if (!contract) continue;
        const int leader = t.dm->GetCurrentLeader(true);
        t.dm->AddWidowCardsValuesToPlayer(leader, t.Discards());
        // The turn moves to the leader before the reader picks the discards, since the bidding may
        // have left it at another seat.
        t.dm->SetCurrentTurnPlayer(leader);
        t.Discard(t.reader->RequestDiscard(GameMode::Normal));
        t.dm->SetGameMode(GameMode::Normal);
        // Trump is judged after the discards are gone, on the twelve cards that will be played.
        t.dm->SetCurrentTrump(t.dm->BestSuit(leader));
        actions += 2;
        t.PlayRound(leader, actions, true);
    }
    state.counters["us_per_round"] =
        benchmark::Counter(static_cast<double>(rounds) / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ShelemBotRound);
// A fixed count of rounds (the same deals every run) for instruction counts under callgrind.
BENCHMARK(BM_ShelemBotRound)->Iterations(300);

void BM_HokmBotHand(benchmark::State& state) {
    HokmTable t;
    std::int64_t actions = 0, hands = 0;
    for (auto _ : state) {
        // BestSuit sees the hakem's first cards, because PlayHand asks for trump before the second
        // deal.
        t.PlayHand([&](int hakem) { return t.dm->BestSuit(hakem); }, actions, true);
        ++hands;
    }
    state.counters["us_per_hand"] =
        benchmark::Counter(static_cast<double>(hands) / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HokmBotHand);
BENCHMARK(BM_HokmBotHand)->Iterations(300);

// ---------------------------------------------------------------- through the scene

// Whole games through the real single-player scene as the simulator plays them (instant card
// moves, idle waits skipped); the figure is per round.
void SceneRounds(benchmark::State& state, const char* game) {
    // Each iteration plays one game. The first game number cycles from 0 to 99, so iteration 100
    // repeats game 0 and a long run averages over the same hundred games.
    cardsim::Options o;
    o.game = game;
    o.games = 1;
    o.seed = 5;
    std::int64_t rounds = 0;
    int k = 0;
    for (auto _ : state) {
        o.firstGame = k++ % 100;
        const cardsim::RunSummary s = cardsim::Run(o);
        if (!s.ok()) state.SkipWithError("a game did not finish cleanly");
        rounds += s.rounds;
    }
    // Both counters come from the same total: 4000 rounds in 2 seconds are 2000 rounds per second
    // and 500 microseconds per round.
    state.counters["rounds_per_s"] = benchmark::Counter(static_cast<double>(rounds), benchmark::Counter::kIsRate);
    state.counters["us_per_round"] =
        benchmark::Counter(static_cast<double>(rounds) / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_ShelemSceneRound(benchmark::State& state) { SceneRounds(state, "shelem"); }
void BM_HokmSceneRound(benchmark::State& state) { SceneRounds(state, "hokm"); }
BENCHMARK(BM_ShelemSceneRound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HokmSceneRound)->Unit(benchmark::kMillisecond);

// One 1/60 s frame of the Shelem table, animations on, while it waits for the player's bid or card.
struct WaitingTable {
    engine::App app{QuietApp("bench-frame")};
    engine::App::Scope scope{app};
    std::unique_ptr<cardsim::GameDriver> driver = cardsim::MakeDriver("shelem");

    WaitingTable() {
        app.log().level = engine::LogType::Warning;
        Utils::AppVersion() = driver->AppVersion();
        driver->Register(app);
    }
    // Looked up on each call instead of being kept, because Reset loads the scene again; null
    // while the scene's parts do not exist.
    Shelem::Game* Game() {
        auto* parts = Shelem::SinglePlayerSceneParts::Find();
        return parts ? parts->game.get() : nullptr;
    }
    // Having the turn is not enough: the bid controls must be shown, or the game must accept a
    // card. Other states count as not waiting.
    bool Waiting() {
        Shelem::Game* g = Game();
        if (!g || !g->IsLocalPlayer()) return false;
        auto* parts = Shelem::SinglePlayerSceneParts::Find();
        if (g->gameState == GameState::TurnSelectingBid) return parts->bidding && parts->bidding->ControlsShown();
        return g->gameState == GameState::TurnSelectingCard && g->CanDoAction;
    }
    // A fresh table stepped until it waits for the player.
    bool Reset() {
        cardsim::Options o;
        o.game = "shelem";
        // The options are written before the scene is loaded, so that they are in place when it
        // starts.
        driver->WriteOptions(app, o);
        app.LoadScene(driver->SceneName());
        // At 60 frames a second, 20000 ticks are about 333 seconds of game time; after that the
        // table is given up as stuck.
        for (int i = 0; i < 20000; ++i) {
            app.tick(1.0f / 60);
            if (Waiting()) return true;
        }
        return false;
    }
};

void BM_FrameWaitingForInput(benchmark::State& state) {
    WaitingTable t;
    if (!t.Reset()) {
        state.SkipWithError("the table never waited for the player");
        return;
    }
    for (auto _ : state) {
        t.app.tick(1.0f / 60);
        // If the table stops waiting, it is rebuilt with the clock paused, which keeps the long
        // run-up to the next wait out of the frame time.
        if (!t.Waiting()) {
            state.PauseTiming();
            t.Reset();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_FrameWaitingForInput)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
