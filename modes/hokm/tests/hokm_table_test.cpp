/*
 * Drives a single-player Hokm table in fixed frames and checks how the hakem is found, how hands
 * are scored, how trump is chosen and how a game runs to its end. Scripted or seeded random draws
 * decide the shuffles. The fixture builds the scene, steps the clock and reads the table through
 * the game and its data manager; a test has to build first and then run one frame before there is
 * a hakem. The long tests put their clicks and checks inside the predicate given to RunUntil,
 * which runs before each frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "core/animation/CardAnimator.h"
#include "core/cards/Card.h"
#include "core/constants/Keys.h"
#include "core/presentation/AudioManger.h"
#include "core/seats/CardPlayer.h"
#include "core/services/PlayFabOperation.h"
#include "testing/DataTestSupport.h"
#include "modes/hokm/HokmGame.h"
#include "modes/hokm/HokmDataManager.h"
#include "modes/hokm/scenes/SinglePlayerHokmScene.h"
#include "platform/engine/Engine.h"
#include "platform/ui/UI.h"

namespace {

using Cards = std::vector<std::uint8_t>;
// The engine is ticked with this fixed step, so a second of game time is 60 ticks and time checks
// can state their tolerance in frames.
constexpr float kFrame = 1.0f / 60;

// A gateway that counts the rewards it is handed.
struct RewardsGateway : PlayFabOperation {
    // One entry is kept per call, so {3} proves both the amount and that it was given once, and an
    // empty list proves that nothing was awarded, not even a zero.
    std::vector<int> trophies, xp;
    // Counted rather than flagged, so that a test can require exactly one release.
    int releases = 0;
    bool VipStatus() const override { return false; }
    int GetLevel() const override { return 10; }
    void GetLeaderboardAroundMe() override {}
    void RefreshNextReset() override {}
    void AddNewTrophy(int value, bool) override { trophies.push_back(value); }
    void AddNewXP(int value, bool) override { xp.push_back(value); }
    void ReleaseRewards() override { ++releases; }
    void ResetTrophyAndXP() override {}
    void AddNewOpponent(const std::string&) override {}
    int GetTrophyFarm(const std::string&) const override { return 0; }
    void AddCoin(int) override {}
    bool BeefWithThisPlayerById(const std::string&) const override { return false; }
    void DownloadProfilePicture(const std::string&, ui::Image*) override {}
};

// Draws that make the first full shuffle of 52 cards give `deck`.
std::vector<double> DrawsFor(const Cards& deck) {
    // The draws fit a shuffle that starts from the cards in order 0 to 51 and, for k from 52 down,
    // swaps slot k - 1 with the drawn slot. This copy is shuffled alongside to know where each
    // card stands.
    Cards current(52);
    std::iota(current.begin(), current.end(), std::uint8_t{0});
    std::vector<double> draws;
    // Works from the last slot down and yields 51 draws, as slot 0 is left without a choice. For
    // the deck 50, 0, 1 ... 47, 48, 49, 51 the first draws are 51, 49, 48 and 47.
    for (int k = 52; k >= 2; --k) {
        // Only the first k slots are searched, because the ones above already hold their final
        // cards. The deck must be a permutation of 0 to 51: a card not found would give the draw
        // k, which is out of range.
        const auto j = std::find(current.begin(), current.begin() + k, deck[static_cast<std::size_t>(k - 1)]) - current.begin();
        draws.push_back(static_cast<double>(j));
        // The same swap the shuffle makes with this draw; without it the later positions would be
        // wrong.
        std::swap(current[static_cast<std::size_t>(k - 1)], current[static_cast<std::size_t>(j)]);
    }
    return draws;
}

// A deck whose first ace lies at position p.
Cards DeckWithFirstAceAt(int p) {
    Cards deck;
    for (std::uint8_t c = 0; c < 48; ++c) deck.push_back(c);
    // Values 48 to 51 are the aces. The other three go behind the 48 plain cards, so for p from 0
    // to 48 no ace comes before this one; with p = 6 the deck begins 0 to 5, then 50.
    deck.insert(deck.begin() + p, 50);
    deck.push_back(48);
    deck.push_back(49);
    deck.push_back(51);
    return deck;
}

// Holds one app and one table for the tests that share the helpers below. The pointers game and dm
// are null until Build and own nothing.
class HokmTableTest : public ::testing::Test {
protected:
    // Builds the scene; the first frame has not run yet.
    void Build(bool botsOnly, int endScoreIndex = -1, bool nares = false, bool prePlay = false) {
        // Preferences are written before the scene is built, so that the table can read them at
        // set-up. A negative index leaves the end score alone; index 0 gives a game to 3 points.
        if (endScoreIndex >= 0) app.prefs().SetInt(Keys::EndScore, endScoreIndex);
        if (nares) app.prefs().SetInt(Keys::IsNares, 1);
        if (prePlay) app.prefs().SetInt(Keys::PrePlay, 1);
        // Leaving the table leads to the scene named Lobby, so one has to be registered; the tests
        // take its becoming active as the sign that the table was left.
        app.RegisterScene("Lobby", [](engine::App&) { engine::GameObject::Create("LobbyMarker"); });
        AudioManger::CreateDefault();
        // The history is reached through static calls, not through the app, so it is emptied here
        // to keep sounds of an earlier test out of the counts.
        ui::AudioClips::ClearHistory();
        game = Hokm::BuildSinglePlayerScene(app);
        dm = static_cast<HokmDataManager*>(game->DataManager.get());
        botsOnly_ = botsOnly;
    }
    // The first frame: the table's set-up; the bot takes the local seat when asked to.
    void FirstFrame() {
        Step();
        // The seat is handed to the bot after the set-up frame. A test that calls Step instead of
        // FirstFrame keeps the local seat for itself, whatever it passed to Build.
        if (botsOnly_) game->LocalPlayer()->IsBot = true;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) app.tick(kFrame);
    }
    // Steps until pred holds; false after maxSeconds of game time.
    bool RunUntil(const std::function<bool()>& pred, float maxSeconds = 120) {
        // The predicate runs before each frame and once more after the last, so a condition that
        // already holds costs no frame. The default of 120 s allows about 7200 frames.
        for (int i = 0; i < static_cast<int>(maxSeconds / kFrame); ++i) {
            if (pred()) return true;
            Step();
        }
        return pred();
    }
    int Sounds(const std::string& name) const {
        const auto& h = ui::AudioClips::History();
        // Counts from the last clearing of the history, so callers compare the number before and
        // after an action.
        return static_cast<int>(std::count_if(h.begin(), h.end(), [&](const ui::PlayedSound& s) { return s.clip == "Sounds/" + name; }));
    }
    bool Shown(const engine::Ref<engine::GameObject>& go) const { return go && go->activeSelf(); }
    CardPlayer& Seat(int screen) { return *game->GamePlayers[static_cast<std::size_t>(screen)]; }
    int Hakem() { return dm->GetCurrentLeader(true); }
    std::vector<Card*> LocalHand() {
        std::vector<Card*> out;
        // Empty slots are dropped, so an index in the result is not a slot number at the seat.
        // Callers fetch the list anew each time, as a played card leaves the hand.
        for (auto& c : Seat(0).DisplayingCards)
            if (c) out.push_back(c.get());
        return out;
    }

    // The order of these members matters: scope and log are built from app, and destruction runs
    // in reverse, so app outlives both.
    engine::App app{{.name = "hokm", .echoLog = false}};
    engine::App::Scope scope{app};
    LogProbe log{app};
    Hokm::Game* game = nullptr;
    HokmDataManager* dm = nullptr;
    bool botsOnly_ = false;
};

// ---------------------------------------------------------------- the hakem

TEST_F(HokmTableTest, TheFirstAceOfTheFaceUpDealMakesTheHakem) {
    struct Case {
        int aceAt;
        int hakem;
    };
    // The seat is the ace's position modulo four: position 6 falls to seat 2 in the second round,
    // position 13 to seat 1 in the fourth.
    for (const Case& c : std::vector<Case>{{0, 0}, {6, 2}, {3, 3}, {13, 1}}) {
        engine::App a{{.name = "hakem", .echoLog = false}};
        engine::App::Scope s(a);
        // The script must be in place before the first shuffle. Each case has its own app, so no
        // draws are left over from the case before.
        a.random().Script(DrawsFor(DeckWithFirstAceAt(c.aceAt)));
        Hokm::Game* g = Hokm::BuildSinglePlayerScene(a);
        a.tick(kFrame);
        // Checked before the hakem, because the expected seat means nothing if the shuffle used
        // the draws differently. The pool still holds all 52 cards, so finding the ace removes
        // none.
        EXPECT_EQ(g->DataManager->DrawPoolOfCards(true), DeckWithFirstAceAt(c.aceAt)) << "the scripted deck";
        EXPECT_EQ(g->DataManager->GetCurrentLeader(true), c.hakem) << "first ace at " << c.aceAt;
        EXPECT_EQ(g->gameState, GameState::RoundStarted);
        EXPECT_EQ(a.log().ErrorCount(), 0);
    }
}

// ---------------------------------------------------------------- scoring

struct HandCase {
    const char* name;
    int hakem;
    // Tricks of the finished hand, first for seats 0 and 2, then for seats 1 and 3.
    int ourTricks, theirTricks;
    int endScoreIndex;
    int ourPoints, theirPoints;
    int newHakem;
    // In the cases below a win worth n points brings 2n - 1 trophies and 2n XP, so 3 points bring
    // 5 and 6. A loss brings 1 XP and no trophy call.
    std::vector<int> trophies, xp;
    GameState next;
};

// A won hand is worth 1 point, 2 if the losers took no trick, and 3 if those losers also had the
// hakem. The hakem stays when his team wins; otherwise the role moves to the next seat, from 3
// round to 0.
TEST_F(HokmTableTest, HandPointsAndHakemRotation) {
    const std::vector<HandCase> cases = {
        {"won 7-3, our hakem", 0, 7, 3, 2, 1, 0, 0, {1}, {2}, GameState::RoundStarted},
        {"won 7-3 against the hakem: he passes", 1, 7, 3, 2, 1, 0, 2, {1}, {2}, GameState::RoundStarted},
        {"won 7-0, our hakem", 2, 7, 0, 2, 2, 0, 2, {3}, {4}, GameState::RoundStarted},
        {"won 7-0 against the hakem's team", 3, 7, 0, 2, 3, 0, 0, {5}, {6}, GameState::RoundStarted},
        {"lost 3-7, their hakem stays", 1, 3, 7, 2, 0, 1, 1, {}, {1}, GameState::RoundStarted},
        {"lost 6-7 with our hakem: he passes", 2, 6, 7, 2, 0, 1, 3, {}, {1}, GameState::RoundStarted},
        {"lost 0-7 with our hakem: 3 to them", 0, 0, 7, 2, 0, 3, 1, {}, {1}, GameState::RoundStarted},
        {"lost 0-7, their hakem: 2 to them", 1, 0, 7, 2, 0, 2, 1, {}, {1}, GameState::RoundStarted},
        {"end score 3: a 7-0 against the hakem ends the game", 1, 7, 0, 0, 3, 0, 2, {5}, {6}, GameState::GameFinished},
        {"end score 3: a 7-0 with our hakem does not", 0, 7, 0, 0, 2, 0, 0, {3}, {4}, GameState::RoundStarted},
    };
    for (const HandCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::App a{{.name = "score", .echoLog = false}};
        engine::App::Scope s(a);
        a.prefs().SetInt(Keys::EndScore, c.endScoreIndex);
        RewardsGateway gateway;
        PlayFabOperation::instance() = &gateway;
        Hokm::Game* g = Hokm::BuildSinglePlayerScene(a);
        // The first frame finds a hakem of its own, so the leader and tricks of the case can only
        // be written after it.
        a.tick(kFrame);
        AbstractDataManager& d = *g->DataManager;
        d.SetCurrentLeader(c.hakem);
        // These two fields hold the tricks of the current hand; the points of the game are read
        // separately through GetTotalScore.
        d.Data->Team1Score = static_cast<std::uint8_t>(c.ourTricks);
        d.Data->Team2Score = static_cast<std::uint8_t>(c.theirTricks);
        g->gameState = GameState::RoundFinished;
        // Called directly with the state set to RoundFinished, so the hand is scored before the
        // call returns and no frame needs to be stepped.
        g->GameFlow();

        EXPECT_EQ(d.GetTotalScore(0, true), c.ourPoints);
        EXPECT_EQ(d.GetTotalScore(1, true), c.theirPoints);
        EXPECT_EQ(d.GetCurrentLeader(true), c.newHakem);
        EXPECT_EQ(gateway.trophies, c.trophies);
        EXPECT_EQ(gateway.xp, c.xp);
        EXPECT_EQ(g->gameState, c.next);
        EXPECT_EQ(d.GetCurrentTrump(true), Suits::NoSuits);
        EXPECT_EQ(a.log().ErrorCount(), 0);
    }
}

// ---------------------------------------------------------------- the trump choice

TEST_F(HokmTableTest, LocalHakemChoosesATrumpItHolds) {
    // An ace on top of the deck makes seat 0 the hakem, so the trump panel opens for the test to
    // answer.
    app.random().Script(DrawsFor(DeckWithFirstAceAt(0)));
    Build(false, -1, true);
    Step();
    ASSERT_EQ(Hakem(), 0);
    ASSERT_TRUE(RunUntil([&] { return Shown(game->GameModes); }));
    EXPECT_EQ(game->gameState, GameState::SelectHokm);
    EXPECT_TRUE(Shown(game->NaresButtons[0])) << "the Nares option offers the no-trump modes";

    // A suit the hakem does not hold is refused.
    const Cards five = *dm->PlayerCards(0, true);
    ASSERT_EQ(five.size(), 5u);
    int missing = -1;
    // Takes the lowest suit the hand lacks. Five cards can cover all four suits; then missing
    // stays -1 and the refusal is not tried.
    for (int s = 0; s < 4 && missing < 0; ++s)
        if (!dm->HasSuit(0, static_cast<Suits>(s))) missing = s;
    if (missing >= 0) {
        const int errors = Sounds("Error");
        // A refusal adds one error sound and leaves panel and state as they were, so the hakem can
        // choose again.
        game->OnNormalModeSelected(missing);
        EXPECT_EQ(Sounds("Error"), errors + 1);
        EXPECT_TRUE(Shown(game->GameModes));
        EXPECT_EQ(game->gameState, GameState::SelectHokm);
    }

    // A no-trump mode is taken whatever the hand; a second choice only closes the panel.
    game->OnAceNaresModeSelected();
    EXPECT_FALSE(Shown(game->GameModes));
    EXPECT_EQ(game->gameState, GameState::DealCards);
    EXPECT_EQ(dm->GetGameMode(true), GameMode::AceNaras);
    EXPECT_EQ(dm->GetCurrentTrump(true), Suits::NoSuits);
    // The panel is reopened by hand to stand for a late second click. The suit is one the hand
    // holds, so only the state can be the reason for ignoring it.
    game->GameModes->SetActive(true);
    game->OnNormalModeSelected(static_cast<int>(Card::GetSuit(five[0])));
    EXPECT_FALSE(Shown(game->GameModes));
    EXPECT_EQ(dm->GetGameMode(true), GameMode::AceNaras) << "a choice outside SelectHokm changes nothing";

    // Two seconds later the rest is dealt: 13 cards each, the first five kept in front.
    Step(static_cast<int>(1.9f / kFrame));
    // After about 114 frames the other seats still have five cards, which shows that the deal does
    // not come early; the wait below bounds how late it may be.
    EXPECT_EQ(dm->PlayerCards(1, true)->size(), 5u);
    ASSERT_TRUE(RunUntil([&] { return dm->PlayerCards(1, true)->size() == 13u; }, 1));
    for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(dm->PlayerCards(seat, true)->size(), 13u);
    EXPECT_TRUE(dm->DrawPoolOfCards(true).empty());
    EXPECT_EQ(log.Errors(), 0);
}

// The caption over the trump sign shows while a sign does: from the hakem's choice until the
// table is cleared for the next hand.
TEST_F(HokmTableTest, TheTrumpCaptionShowsWithTheChosenTrump) {
    app.random().Script(DrawsFor(DeckWithFirstAceAt(0)));
    Build(false);
    Step();
    // Searches depth first and returns the first match or null. It is a std::function captured by
    // reference so that the body can call itself.
    std::function<engine::GameObject*(engine::GameObject&)> find = [&](engine::GameObject& g) -> engine::GameObject* {
        if (g.name == "TrumpCaption") return &g;
        for (auto& ch : g.children())
            if (auto* f = find(*ch)) return f;
        return nullptr;
    };
    engine::GameObject* caption = nullptr;
    for (auto& r : app.roots())
        if (!caption) caption = find(*r);
    ASSERT_TRUE(caption);
    ASSERT_TRUE(RunUntil([&] { return Shown(game->GameModes); }));
    EXPECT_FALSE(caption->activeSelf()) << "no trump yet";

    const Cards five = *dm->PlayerCards(0, true);
    game->OnNormalModeSelected(static_cast<int>(Card::GetSuit(five[0])));
    Step();
    EXPECT_TRUE(caption->activeSelf());
    EXPECT_TRUE(Shown(game->TrumpSigns[static_cast<std::size_t>(Card::GetSuit(five[0]))]));

    // Plays the part of the change to the next hand: trump is withdrawn, the table cleared, and
    // one frame run before the caption is read.
    dm->SetCurrentTrump(Suits::NoSuits);
    game->ClearTable();
    Step();
    EXPECT_FALSE(caption->activeSelf());
}

// ---------------------------------------------------------------- whole games

// The bots play all four seats; every hand's trump is the hakem's best suit, every hand ends at a
// team's seventh trick, the next hand starts 3 s after the scoring, and the table is left 10 s
// after the game ends.
TEST_F(HokmTableTest, BotsPlayAWholeGame) {
    app.random().Seed(21);
    Build(true);
    FirstFrame();
    // Game time at which each state was last entered. It and last are updated after the checks, so
    // during a check they still describe the earlier states.
    std::map<GameState, double> seen;
    GameState last = GameState::Idle;
    int hands = 0;
    Cards hakemFive;
    int hakemAtChoice = -1;
    double showDelay = 0;
    double finishedAt = -1;
    bool ok = RunUntil(
        [&] {
            // Tested before anything reads through game, since the table has been left by then.
            if (app.activeScene() == "Lobby") return true;
            if (!game) return false;
            const GameState st = game->gameState;
            if (game->IsGameFinished && finishedAt < 0) finishedAt = app.time().time;
            // States are sampled once per frame, so an observed time can be late by a frame; the
            // checks below allow two.
            if (st != last) {
                const double now = app.time().time;
                if (st == GameState::SelectHokm) {
                    hakemAtChoice = Hakem();
                    ++hands;
                    if (hands > 1 && last == GameState::RoundStarted) {
                        EXPECT_NEAR(now - seen[GameState::RoundStarted], 3.0, 2 * kFrame) << "3 s after the scoring";
                    }
                }
                if ((st == GameState::RoundStarted || st == GameState::GameFinished) && last == GameState::RoundFinished) {
                    EXPECT_NEAR(now - seen[GameState::RoundFinished], showDelay, 2 * kFrame)
                        << "2 s and a sixth per card shown at the turn seat";
                }
                if (st == GameState::DealCards) {
                    // Read on entry to DealCards, while the hakem still has only the five cards he
                    // chose from. With 13 cards BestSuit could give another answer.
                    hakemFive = *dm->PlayerCards(hakemAtChoice, true);
                    EXPECT_EQ(hakemFive.size(), 5u);
                    EXPECT_EQ(dm->GetGameMode(true), GameMode::Normal);
                    EXPECT_EQ(dm->GetCurrentTrump(true), dm->BestSuit(hakemAtChoice)) << "the bot hakem's best suit";
                }
                if (st == GameState::SkipTheRest) {
                    EXPECT_TRUE(dm->HokmData->Team1Score == 7 || dm->HokmData->Team2Score == 7);
                    // At 7-3, ten tricks have used 40 cards and 12 are left, three per seat. A
                    // hand can reach 7-6 at most, which is thirteen tricks.
                    const int tricks = dm->HokmData->Team1Score + dm->HokmData->Team2Score;
                    EXPECT_LT(tricks, 14);
                    std::size_t left = 0;
                    for (int seat = 0; seat < 4; ++seat) left += dm->PlayerCards(seat, true)->size();
                    EXPECT_EQ(left, static_cast<std::size_t>(52 - 4 * tricks)) << "the rest is never played";
                    const std::size_t atTurn = dm->PlayerCards(dm->GetCurrentTurnPlayer(true), true)->size();
                    // Kept for the check at a later state change. Three cards at the turn seat
                    // give 3 / 6 + 2 = 2.5 s; an empty hand, as after 7-6, gives 1 s.
                    showDelay = atTurn > 0 ? static_cast<double>(atTurn) / 6 + 2 : 1;
                }
                seen[st] = now;
                last = st;
            }
            return false;
        },
        3600);
    ASSERT_TRUE(ok) << "the game ends and the table is left";
    // The table is gone, so from here on only the app, the log and the local results are read.
    game = nullptr;
    EXPECT_GE(hands, 1);
    EXPECT_NEAR(app.time().time - finishedAt, 10.0, 0.2) << "leaving 10 s after the end";
    EXPECT_EQ(log.Errors(), 0);
    for (const auto& l : log.lines)
        if (l.type == engine::LogType::Error) ADD_FAILURE() << l.text;
}


// The local player plays: it chooses trump as the first hakem, clicks cards on its turns (an
// unplayable one first, which shakes), and pre-selects cards while the bots play. The game runs to
// its end at 3 points and the table is left.
TEST_F(HokmTableTest, ScriptedPlayerGameFromTheHakemToTheEnd) {
    app.random().Script(DrawsFor(DeckWithFirstAceAt(0)));
    Build(false, 0, false, true);
    RewardsGateway gateway;
    PlayFabOperation::instance() = &gateway;
    Step();
    ASSERT_EQ(Hakem(), 0) << "the first card is an ace: seat 0 is hakem";
    EXPECT_EQ(game->GAME_END_SCORE, 3);

    int trumpChoices = 0, refusedClicks = 0, plays = 0, toggles = 0, preLowered = 0, prePlayed = 0;
    engine::Ref<Card> pre;
    bool preset = false;
    auto playable = [&](Card* c) { return game->IsItEligableToPlay(c, true); };
    // The predicate is the player: each frame it looks at the state, clicks if there is something
    // to do, and returns false to let the game go on.
    const bool ok = RunUntil(
        [&] {
            if (app.activeScene() == "Lobby") return true;
            // A pre-selection is settled when the player's turn comes.
            if (preset && !game->GetSelectedCard()) {
                // The selection has ended in one of two ways. A card still tagged NotPlayed was
                // lowered; one with another tag, or one that no longer exists, counts as played.
                preset = false;
                if (Card* c = pre.get(); c && c->gameObject()->tag == "NotPlayed") {
                    EXPECT_FALSE(c->Selected) << "an unplayable pre-selection is lowered";
                    ++preLowered;
                } else {
                    ++prePlayed;
                }
            }
            const GameState st = game->gameState;
            if (st == GameState::SelectHokm && Shown(game->GameModes)) {
                const Suits best = dm->BestSuit(0);
                // The button's name carries the suit's number, such as Suit2 for suit 2, so the
                // choice goes through a real click and not straight to the handler.
                for (ui::Button* b : game->GameModes->GetComponentsInChildren<ui::Button>())
                    if (b->gameObject()->name == "Suit" + std::to_string(static_cast<int>(best))) b->Click();
                EXPECT_FALSE(Shown(game->GameModes));
                ++trumpChoices;
                return false;
            }
            const std::vector<Card*> hand = LocalHand();
            if (st == GameState::TurnSelectingCard && game->IsLocalPlayer() && game->CanDoAction && !hand.empty()) {
                auto bad = std::find_if(hand.begin(), hand.end(), [&](Card* c) { return !playable(c); });
                // Tried at most three times in the game. A refused card stays in the hand, and a
                // playable one is clicked in the same frame.
                if (bad != hand.end() && refusedClicks < 3) {
                    const int errors = Sounds("Error");
                    (*bad)->OnCardClicked();
                    EXPECT_EQ(Sounds("Error"), errors + 1);
                    EXPECT_TRUE(game->CanDoAction) << "the turn stays open";
                    EXPECT_EQ((*bad)->gameObject()->tag, "NotPlayed");
                    ++refusedClicks;
                }
                auto good = std::find_if(hand.begin(), hand.end(), playable);
                EXPECT_NE(good, hand.end());
                if (good == hand.end()) return false;
                // Copied before the click, because the card may leave the hand during it. The
                // check below also looks in the last trick, as a fourth card may close the trick
                // at once.
                const std::uint8_t value = (*good)->card_value;
                (*good)->OnCardClicked();
                EXPECT_FALSE(game->CanDoAction);
                EXPECT_TRUE(dm->GetPlayedCard(0, true) == value || dm->GetLastTrick(0, true)[0] == value) << "the clicked card is played";
                ++plays;
                return false;
            }
            // The value 255 means that seat 0 has no card in the current trick, so a card raised
            // now is meant for a turn still to come.
            const bool botTurn = (st == GameState::TurnSelectingCard || st == GameState::TurnConfirmedSelectedCard) &&
                                 !game->IsLocalPlayer() && dm->GetPlayedCard(0, true) == 255;
            if (botTurn && !preset && !game->GetSelectedCard() && hand.size() >= 2) {
                if (toggles == 0) {
                    // A second click while a card is raised only lowers it.
                    hand[0]->OnCardClicked();
                    EXPECT_TRUE(hand[0]->Selected);
                    hand[1]->OnCardClicked();
                    EXPECT_FALSE(hand[0]->Selected);
                    EXPECT_FALSE(hand[1]->Selected);
                    EXPECT_EQ(game->GetSelectedCard(), nullptr);
                    ++toggles;
                }
                // The index moves with the number of plays, so that both playable and unplayable
                // cards get picked. After three clicked plays with ten cards in hand it is 4 % 10
                // = 4.
                Card* choice = hand[(plays + 1) % hand.size()];
                choice->OnCardClicked();
                EXPECT_TRUE(choice->Selected);
                EXPECT_EQ(game->GetSelectedCard(), choice);
                pre = choice;
                preset = true;
            }
            return false;
        },
        3600);
    ASSERT_TRUE(ok) << "the game ends and the table is left";
    // These bounds prove that the branches above were really taken; a game that never met one of
    // the cases would otherwise pass unnoticed.
    EXPECT_GE(trumpChoices, 1);
    EXPECT_GE(refusedClicks, 1);
    EXPECT_GE(plays, 1);
    EXPECT_EQ(toggles, 1);
    EXPECT_GE(preLowered, 1);
    EXPECT_GE(prePlayed, 1);
    EXPECT_EQ(gateway.releases, 1) << "the rewards are released at the end";
    EXPECT_FALSE(gateway.xp.empty());
    EXPECT_EQ(log.Errors(), 0);
    for (const auto& l : log.lines)
        if (l.type == engine::LogType::Error) ADD_FAILURE() << l.text;
}

}  // namespace
