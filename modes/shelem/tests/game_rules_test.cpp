// The single-player Shelem table's edge cases: the redeal after three passes, Super Shelem, a bot
// contract holder, the minimum bid, the last card, pre-selected cards, the options read at the
// start, and a tie that does not end the game.
#include "modes/shelem/tests/game_table_rig.h"

#include "core/constants/Keys.h"
#include "core/constants/LobbyVar.h"
#include "core/rules/AbstratGameConfiguration.h"
#include "core/services/SinglePlayerOptions.h"

namespace shelem_table {
namespace {

using R = Ranks;

// Drives the real single-player scene frame by frame and checks decisions that an ordinary round
// seldom reaches. A test stores its options, calls Open, queues decks, then alternates clicks with
// waits for a game state. Options must come before Open because the scene is built there, and a
// deck must be queued before the shuffle that is to deal it. One fixture steers single decisions
// in known hands, and the other lets the bottom seat play whole rounds by itself. The option cases
// build their own scenes, and the threshold cases call the contract scoring directly.
class TableRules : public ShelemTable {
protected:
    ShelemHand hand;

    // Both conditions are needed: the bidding state already holds while cards are dealt and bots
    // are asked, and the shown controls mark the bottom seat's own turn. Returns false when the
    // frames run out, so callers assert on it.
    bool LocalTurnToBid() {
        return RunUntil([&] { return InState(GameState::TurnSelectingBid) && parts->bidding->ControlsShown(); });
    }
};

TEST_F(TableRules, ThreePassesWithoutABidRedealWithAFullReshuffleAndSeatOneBidsFirstAgain) {
    Open();
    ShelemHand second;
    // With seats 0 and 1 swapped, the second deal can be told from the first, and the eight top
    // Spades go to seat 1.
    std::swap(second.s0, second.s1);
    data->decks = {hand.deck(), second.deck()};
    app.tick(1.0f / 60);  // the first deal starts
    ASSERT_TRUE(InState(GameState::TurnSelectingBid));
    // Seats 1 to 3 have passed by the time the deal is over.
    auto& record = *data->ShelemData;
    // 18 is how a pass is recorded, so this makes three passes without any bot deciding. The
    // record counts players from one: player2 is seat 1. The write has to follow the first tick,
    // once the deal has started.
    record.player2Bid = record.player3Bid = record.player4Bid = 18;

    ASSERT_TRUE(RunUntil([&] { return data->shuffles == 2; }));
    // The rig notes the flag before the base shuffle runs. That is why the redeal shows true here
    // while the flag itself already reads false.
    EXPECT_EQ(data->riffleAtShuffle, (std::vector<bool>{false, true}));
    EXPECT_FALSE(data->RiffleShuffle) << "the shuffle used the request up";
    EXPECT_EQ(parts->messageDialog->descriptionText, "Three players passed. The cards are dealt again.");
    EXPECT_EQ(data->GetCurrentTurnPlayer(false), 1);
    EXPECT_EQ(data->GetHighestBid(false), 95) << "the bids start over";
    EXPECT_EQ(Sorted(Hand(0)), Sorted(second.s0));
    EXPECT_EQ(TotalUs() + TotalThem(), 0);
    EXPECT_TRUE(rounds.empty());

    ASSERT_TRUE(LocalTurnToBid());
    EXPECT_NE(data->GetBid(1, false), 95) << "seat 1 was asked first";
    EXPECT_EQ(data->GetCurrentDealer(false), 0) << "seat 0 deals every round";
}

TEST_F(TableRules, ASuperShelemBidMakesTheOthersPassAndTheWidowIsTheDiscard) {
    Open();
    data->decks = {hand.deck()};
    ASSERT_TRUE(LocalTurnToBid());
    // Bots may have raised bids before the bottom seat's turn, so only growth from this count
    // would mean that one was asked again.
    const std::size_t asked = botBids.size();
    parts->bidding->OnBid(170);
    ASSERT_TRUE(RunUntil([&] { return InState(GameState::WaitForLeader) && game->DiscardButton->activeSelf(); }));
    EXPECT_EQ(botBids.size(), asked) << "nobody is asked over a Super Shelem bid";
    EXPECT_EQ(data->GetBid(3, false), 22);
    EXPECT_EQ(data->GetCurrentLeader(false), 0);
    EXPECT_EQ(game->HighestBid->text, "Super Shelem");

    const int errors = SoundCount("Error");
    ClickCard(C(R::Ace, Di));
    EXPECT_EQ(parts->errorDialog->descriptionText,
              "With a Super Shelem bid the middle cards are put aside as they are.");
    EXPECT_EQ(SoundCount("Error"), errors + 1);
    EXPECT_TRUE(game->discardCards.empty());

    parts->discardButton->Click();
    EXPECT_TRUE(InState(GameState::SelectGameMode));
    // Compared unsorted on purpose: the widow must still lie in its dealt order, and the hand must
    // hold the same 12 cards as before the bid.
    EXPECT_EQ(Pool(), hand.widow);
    EXPECT_EQ(Sorted(Hand(0)), Sorted(hand.s0));
    EXPECT_EQ(data->GetScore(0, false), 10) << "a Five and three blank Spades, and the trick's 5";
}

TEST_F(TableRules, ABotContractHolderDiscardsAfterFourSecondsAndPlaysNormalWithItsLongestSuit) {
    Open();
    data->decks = {hand.deck()};
    ASSERT_TRUE(LocalTurnToBid());
    parts->passBidButton->Click();  // the stepper's pass
    ASSERT_TRUE(Reach(GameState::WaitForLeader));
    EXPECT_EQ(data->GetCurrentLeader(false), 3) << "three passes end the bidding under seat 3's 110";
    EXPECT_EQ(data->GetHighestBid(false), 110);
    EXPECT_EQ(Hand(3).size(), 16u);
    EXPECT_EQ(Seat(3)->DisplayingCards.size(), 16u) << "the widow joined the hand face down";
    // Scene time rather than wall time, because the frames are stepped without sleeping.
    const double taken = app.time().time;

    ASSERT_TRUE(Reach(GameState::SelectGameMode));
    EXPECT_NEAR(app.time().time - taken, 4.0, 0.05);
    const Cards discards = Pool();
    ASSERT_EQ(discards.size(), 4u);
    EXPECT_EQ(Hand(3).size(), 12u);
    // Index 1 is the side of seats 1 and 3. The expected score is computed from the pool, since
    // the bot picks its own discards and the test doesn't fix which.
    EXPECT_EQ(data->GetScore(1, false), Shelem::Game::GetTrickScore(discards));
    const Cards kept = Hand(3);
    // The sizes 4 and 12 alone would not reveal a card that was put aside and also kept in the
    // hand.
    for (std::uint8_t c : discards) EXPECT_EQ(std::count(kept.begin(), kept.end(), c), 0);

    ASSERT_TRUE(Reach(GameState::TurnSelectingCard));
    EXPECT_EQ(data->GetGameMode(false), GameMode::Normal);
    const Suits trump = data->GetCurrentTrump(false);
    // At least as long, not longer, because suits can tie. Seat 3 is dealt 5 Clubs, 4 Diamonds and
    // 3 Hearts, the widow adds 4 Spades, and the four discards decide which lengths remain.
    for (Suits s : {Sp, Di, Cl, He}) EXPECT_GE(data->SuitCount(trump, 3), data->SuitCount(s, 3));
    EXPECT_EQ(Seat(3)->DisplayingCards.size(), 12u);
    EXPECT_EQ(data->GetCurrentTurnPlayer(false), 3) << "the contract holder leads";
}

TEST_F(TableRules, ABidUnderTheMinimumIsRefusedAndThePanelStaysOpen) {
    Open();
    data->decks = {hand.deck()};
    ASSERT_TRUE(LocalTurnToBid());
    // Seat 3's 110 stands, so the lowest valid bid is 115. The handler is called directly because
    // the disabled button would not deliver this amount.
    parts->bidding->OnBid(105);
    EXPECT_EQ(parts->errorDialog->descriptionText, "Your bid is below the minimum bid.");
    EXPECT_TRUE(parts->bidding->ControlsShown());
    EXPECT_TRUE(InState(GameState::TurnSelectingBid));
    EXPECT_FALSE(BidButton(105)->Click()) << "its button cannot be pressed either";

    // A click while another seat is on turn only closes the controls.
    game->currentTurnPlayer = Seat(1);
    // 120 is above the minimum of 115, so nothing but the turn stops this bid.
    parts->bidding->OnBid(120);
    EXPECT_FALSE(parts->bidding->ControlsShown());
    EXPECT_TRUE(InState(GameState::TurnSelectingBid));
}

// Plays rounds with the bottom seat passing every bid and clicking the first card it may play,
// except that it never clicks its last card.
class PlayedRounds : public TableRules {
protected:
    // Counts checks, not turns: it grows each time the condition runs while the last card waits,
    // so only zero or more than zero has a meaning.
    int lastCardTurns = 0;

    // Makes at most one click per call and does nothing when the bottom seat has no decision to
    // take, so it can run on every check.
    void Clicker() {
        if (InState(GameState::TurnSelectingBid) && parts->bidding->ControlsShown()) {
            // The panel's button named 90 serves as the pass. BidButton finds it by that name and
            // returns null if there is none, so the panel must have built it by the time its
            // controls show.
            BidButton(90)->Click();
            return;
        }
        if (!InState(GameState::TurnSelectingCard) || !game->IsLocalPlayer()) return;
        if (game->LocalPlayer()->DisplayingCards.size() == 1) {
            ++lastCardTurns;
            return;
        }
        // Being on turn is not enough. While this is unset the call does nothing, and a later
        // check tries again.
        if (!game->CanDoAction) return;
        for (const auto& ref : game->LocalPlayer()->DisplayingCards)
            if (Card* c = ref.get(); c && game->IsItEligableToPlay(c, true)) {
                c->OnCardClicked();
                // Leaves at once, because playing a card can change the very list this loop walks.
                return;
            }
    }
    // Once the condition holds, no further click is made, so the test sees the table exactly as it
    // was when the condition came true. The limit is four times the rig's default, which leaves
    // room for several whole rounds.
    bool Play(const std::function<bool()>& until, int maxFrames = 400000) {
        // The test looks first, then the bottom seat acts.
        return RunUntil(
            [&] {
                const bool done = until();
                if (!done) Clicker();
                return done;
            },
            maxFrames);
    }
};

TEST_F(PlayedRounds, TheLastCardOfAHandPlaysItselfAndTheRoundEnds) {
    Open();
    // No deck is queued, so the table's own shuffles are dealt. Clicker refuses to touch a last
    // card, so whenever the bottom seat is on turn with one, the round can go on only if the table
    // plays it.
    ASSERT_TRUE(Play([&] { return rounds.size() >= 4; }));
    EXPECT_GT(lastCardTurns, 0) << "the bottom seat reached its last card in some round";
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
    // Each of the 12 tricks and the discards counts 5, which makes 65. Aces and Tens at 10 and
    // Fives at 5 add 100, so both sides together reach 165 however the cards fall.
    for (const auto& r : rounds) EXPECT_EQ(r.contractPoints + r.otherPoints, 165);
}

TEST_F(PlayedRounds, APreselectedCardIsPlayedWhenTheTurnComesIfItFollowsAndIsDroppedIfNot) {
    app.prefs().SetString(Keys::PrePlay, "1");
    Open();
    EXPECT_TRUE(game->CanPlayOutOfTurn);

    int played = 0, dropped = 0;
    // 255 stands for no card, here and in GetPlayedCard, so it doubles as the sign that no choice
    // is pending.
    std::uint8_t chosen = 255;
    bool expectPlay = false;
    ASSERT_TRUE(Play([&] {
        if (InState(GameState::Idle)) return false;
        const bool othersTurn = InState(GameState::TurnSelectingCard) && !game->IsLocalPlayer();
        const Suits led = data->GetCurrentSuit(false);
        const Cards mine = Hand(0);
        // Chooses only while a bot is on turn in a trick that has a led suit and that seat 0 has
        // not played to yet. Requiring more than two cards keeps the choice clear of the last
        // card, which plays itself.
        if (chosen == 255 && othersTurn && led != Suits::NoSuits && data->GetPlayedCard(0, false) == 255 &&
            mine.size() > 2 && !data->IsItFirstCard(0)) {
            // Choose a card ahead: one of the led suit, or one of another suit while holding the led one.
            const bool holdsLed = data->HasSuit(0, led);
            for (std::uint8_t c : mine) {
                const bool follows = Card::GetSuit(c) == led;
                // The kind of card alternates. At 0 played and 0 dropped it wants one that
                // follows, at 1 and 0 one that does not, at 1 and 1 one that follows again. An
                // off-suit card counts only while the led suit is held, since otherwise it would
                // be a legal play. If no card fits, a later check looks again.
                if (follows == (played <= dropped) && (follows || holdsLed)) {
                    chosen = c;
                    expectPlay = follows;
                    break;
                }
            }
            if (chosen != 255) {
                ClickCard(chosen);
                EXPECT_TRUE(HandCard(chosen)->Selected);
                ClickCard(chosen);
                EXPECT_FALSE(HandCard(chosen)->Selected) << "a second click cancels the choice";
                EXPECT_EQ(game->GetSelectedCard(), nullptr);
                ClickCard(chosen);
                EXPECT_EQ(game->GetSelectedCard(), HandCard(chosen));
            }
        } else if (chosen != 255) {
            const Cards now = Hand(0);
            // Gone from the hand means the table played it, because Clicker does not act during
            // the other seats' turns.
            if (std::find(now.begin(), now.end(), chosen) == now.end()) {
                EXPECT_TRUE(expectPlay) << "only a card that follows is played ahead";
                ++played;
                chosen = 255;
            } else if (InState(GameState::TurnSelectingCard) && game->IsLocalPlayer() && game->CanDoAction) {
                // Play runs this check before Clicker acts, so a card still in hand now was left
                // by the table and not yet touched by the bottom seat.
                EXPECT_FALSE(expectPlay) << "a card that follows is played as the turn comes";
                EXPECT_FALSE(HandCard(chosen)->Selected);
                EXPECT_EQ(game->GetSelectedCard(), nullptr);
                ++dropped;
                chosen = 255;
            }
        }
        return played >= 2 && dropped >= 2;
    }));
}

TEST_F(TableRules, OptionsComeFromStoredPreferences) {
    struct Case {
        const char* name;
        std::function<void(engine::Prefs&)> store;
        int cards, discards, endScore;
        bool nares;
        ScoreType scoreType;
        const char* config;
    };
    // The end score is stored as an index, not as points: without the joker 2 gives 1165 and 3
    // gives 2165, while with the joker 0 gives 400. The discards are what 48 dealt cards leave: 52
    // - 48 = 4, or 54 - 48 = 6.
    const std::vector<Case> cases{
        {"nothing stored", [](engine::Prefs&) {}, 52, 4, 1165, false, ScoreType::Modern,
         "1165 - Normal - Scoring: Modern"},
        {"joker, even with the Nares key",
         [](engine::Prefs& p) {
             p.SetString(Keys::IsJoker, "True");
             p.SetString(Keys::IsNares, "True");
             p.SetInt(Keys::EndScore, 0);
         },
         54, 6, 400, false, ScoreType::Modern, "400 - Joker - Scoring: Modern"},
        {"nares, classic, longest",
         [](engine::Prefs& p) {
             p.SetString(Keys::IsNares, "True");
             p.SetInt(Keys::ScoreType, 0);
             p.SetInt(Keys::EndScore, 3);
         },
         52, 4, 2165, true, ScoreType::Classic, "2165 - Naras - Scoring: Classic"},
        {"an end score index out of range reads as 2", [](engine::Prefs& p) { p.SetInt(Keys::EndScore, 9); }, 52, 4,
         1165, false, ScoreType::Modern, "1165 - Normal - Scoring: Modern"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new app for each case keeps one case's preferences out of the next. The scope is
        // declared after the app, so it ends first and the app outlives it.
        engine::App other{Options()};
        engine::App::Scope s(other);
        other.log().echo = false;
        Utils::AppVersion() = "Shelem_test";
        // Must precede the scene builder, or the options under test would come too late.
        c.store(other.prefs());
        Shelem::BuildSinglePlayerScene(other);
        auto* p = Shelem::SinglePlayerSceneParts::Find();
        // One frame is enough for the start-up that reads the options and fills the hands checked
        // below.
        other.tick(1.0f / 60);
        Shelem::Game* g = p->game.get();
        ASSERT_TRUE(g->GameConfig);
        EXPECT_EQ(g->GameConfig->TOTAL_NUMBER_OF_CARDS, c.cards);
        EXPECT_EQ(g->GameConfig->NUMBER_OF_DISCARDS, c.discards);
        EXPECT_EQ(p->data->TOTAL_NUMBER_OF_CARDS, c.cards);
        EXPECT_EQ(g->GAME_END_SCORE, c.endScore);
        EXPECT_EQ(g->IsNares, c.nares);
        EXPECT_EQ(p->narasButton->gameObject()->activeSelf(), c.nares);
        EXPECT_EQ(p->aceNarasButton->gameObject()->activeSelf(), c.nares);
        EXPECT_EQ(g->GameScoreType, c.scoreType);
        EXPECT_EQ(g->ConfigText->text, c.config);
        EXPECT_EQ(g->PlayerNames[3]->text, "Bot3");
        EXPECT_EQ(g->TeamText[0]->text, "Us");
        // Every seat got 12 cards; the widow is the rest.
        for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(p->data->Data->PlayerCards(seat)->size(), 12u);
        EXPECT_EQ(p->data->Data->GetPoolOfCards().size(), static_cast<std::size_t>(c.discards));
    }
}

TEST_F(TableRules, EqualTotalsNeverEndTheGameHoweverHighTheyAre) {
    SinglePlayerOptions::OnEndScoreChange(0);  // 365
    Open();
    data->decks = {hand.deck(), hand.deck()};
    ASSERT_TRUE(LocalTurnToBid());
    // Set up to tie: a made 165 bid scores double, so 35 + 330 = 365, while the other side starts
    // at 365 and adds nothing.
    data->AddToTotalScore(0, 35);
    data->AddToTotalScore(1, 365);
    BidButton(165)->Click();
    ASSERT_TRUE(RunUntil([&] { return InState(GameState::WaitForLeader) && game->DiscardButton->activeSelf(); }));
    // What stays is ten Spades from the Ace down to the Five, plus the Ace and King of Hearts, so
    // with Spades as trump no trick can be lost.
    for (std::uint8_t c : hand.discards) ClickCard(c);
    parts->discardButton->Click();
    ASSERT_TRUE(RunUntil([&] { return game->GameModes->activeSelf(); }));
    parts->suitButtons[static_cast<int>(Sp)]->Click();
    ASSERT_TRUE(RunUntil([&] { return InState(GameState::TurnSelectingCard) && game->CanDoAction; }));
    ClickCard(C(R::Ace, Sp));
    ASSERT_TRUE(RunUntil([&] { return !rounds.empty(); }));

    EXPECT_EQ(TotalUs(), 365);
    EXPECT_EQ(TotalThem(), 365) << "their total was safe, so they scored 0";
    EXPECT_FALSE(game->IsGameFinished);
    // Asked directly as well, so the tie is checked apart from the flag set during the round end.
    EXPECT_FALSE(game->GameFinished(0, 0));
    EXPECT_TRUE(InState(GameState::RoundStarted));
    ASSERT_TRUE(LocalTurnToBid()) << "the next round is dealt";
}

// Calls the table's contract scoring directly, with the totals the safe threshold looks at.
struct ContractScoring : Shelem::Game {
    // Naming the member through the derived class gives access to a protected method, and the
    // resulting pointer still applies to a plain Game. No ContractScoring object is ever created.
    static bool Score(Shelem::Game& g, int mine, int theirs, int& myShown, int& theirShown) {
        return (g.*(&ContractScoring::ScoreTheContract))(mine, theirs, myShown, theirShown);
    }
};

// A team whose total has reached the safe threshold scores nothing against a made contract; just
// below it, or against a failed contract, it keeps its points. Both sides alike.
TEST_F(TableRules, ATeamPastTheSafeThresholdScoresNothingAgainstAMadeContract) {
    SinglePlayerOptions::OnEndScoreChange(0);
    Open();
    data->decks = {hand.deck()};
    ASSERT_TRUE(LocalTurnToBid());
    // With this deck the highest bid is seat 3's 110, so the made contract below is 120 points and
    // the failed one 100.
    const int bid = data->GetHighestBid(false);
    ASSERT_GT(bid, 0);
    const int safe = game->GET_SAFE_THRESHOLD();
    const int made = bid + 10, failed = bid - 10;
    struct Case {
        const char* what;
        bool oursHoldsIt;    // the contract is the bottom seat's team's
        int otherTotal;      // the total of the team without the contract
        int holderPoints;
        int expectedOther;   // the other team's round score; -1: its own points
    };
    const std::vector<Case> cases = {
        {"ours made, theirs just below", true, safe - 1, made, -1},
        {"ours made, theirs at the threshold", true, safe, made, 0},
        {"ours made, theirs past it", true, safe + 40, made, 0},
        {"ours failed, theirs at the threshold", true, safe, failed, -1},
        {"theirs made, ours just below", false, safe - 1, made, -1},
        {"theirs made, ours at the threshold", false, safe, made, 0},
        {"theirs failed, ours at the threshold", false, safe, failed, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int holderSeat = c.oursHoldsIt ? 0 : 1, otherSeat = 1 - holderSeat;
        game->Leader = Seat(holderSeat);
        // Totals can only be added to, so the difference is added: the other team lands exactly on
        // its wanted total and the holder on 0, whatever the previous case left.
        data->AddToTotalScore(otherSeat, c.otherTotal - data->GetTotalScore(otherSeat, false));
        data->AddToTotalScore(holderSeat, -data->GetTotalScore(holderSeat, false));
        const int otherPoints = 165 - c.holderPoints;
        const int mine = c.oursHoldsIt ? c.holderPoints : otherPoints;
        const int theirs = c.oursHoldsIt ? otherPoints : c.holderPoints;
        int myShown = 0, theirShown = 0;
        ContractScoring::Score(*game, mine, theirs, myShown, theirShown);
        const int otherScore = c.oursHoldsIt ? game->TheirRoundScore : game->MyRoundScore;
        // A made 120 leaves the others 45 points, which count below the threshold and become 0
        // from it upwards. A failed 100 leaves 65, which count either way.
        EXPECT_EQ(otherScore, c.expectedOther < 0 ? otherPoints : c.expectedOther);
        // The points shown are the other team's own, whatever enters the totals.
        EXPECT_EQ(c.oursHoldsIt ? theirShown : myShown, otherPoints);
    }
}

}  // namespace
}  // namespace shelem_table
