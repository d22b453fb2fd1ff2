// A whole single-player game driven by the player's clicks: the bid, the widow and the discards,
// the trump, the first card; then the winner takes the rest, the round is scored, and the second
// round ends the game.
#include "modes/shelem/tests/game_table_rig.h"

#include "core/constants/Keys.h"
#include "core/services/SinglePlayerOptions.h"

namespace shelem_table {
namespace {

using R = Ranks;

// Plays a complete game through the same clicks a player would make and checks the table after
// each step. One helper takes a round from the deal to its score, and the test runs it twice on
// the same queued deck, so bids, discards and points repeat exactly. The first round also tries
// refused actions, and the second only takes the direct path to the end of the game. Sounds and
// round results pile up over the game, so the helper compares them with counts taken just before a
// step.
class ScriptedGame : public ShelemTable {
protected:
    ShelemHand hand;

    // One round from the deal to its score, every choice of the bottom seat clicked.
    void PlayRoundByClicks(bool firstRound) {
        // ---- deal and bids ----
        ASSERT_TRUE(RunUntil([&] { return InState(GameState::TurnSelectingBid) && parts->bidding->ControlsShown(); }));
        EXPECT_EQ(Sorted(Hand(0)), Sorted(hand.s0));
        EXPECT_EQ(Pool(), hand.widow);
        EXPECT_EQ(data->GetCurrentTurnPlayer(false), 0);
        EXPECT_EQ(data->GetBid(1, false), 18) << "seat 1 bid first and passed";
        EXPECT_EQ(data->GetBid(2, false), 18);
        EXPECT_EQ(data->GetBid(3, false), 110);
        // Five above seat 3's 110, the highest bid so far.
        EXPECT_EQ(parts->bidding->MinBid, 115);
        ASSERT_NE(BidButton(110), nullptr);
        EXPECT_FALSE(BidButton(110)->interactable) << "a bid at or under the highest bid is shown disabled";
        ASSERT_NE(BidButton(165), nullptr);
        EXPECT_TRUE(BidButton(165)->Click());
        EXPECT_FALSE(parts->bidding->ControlsShown());

        // ---- widow ----
        ASSERT_TRUE(Reach(GameState::WaitForLeader));
        ASSERT_TRUE(RunUntil([&] { return game->DiscardButton->activeSelf(); }));
        EXPECT_EQ(data->GetBid(3, false), 22) << "seat 3's 110 under a Shelem bid counted as its pass";
        EXPECT_EQ(data->GetCurrentLeader(false), 0);
        EXPECT_EQ(Sorted(Hand(0)), Sorted(Join({hand.s0, hand.widow})));
        EXPECT_EQ(Pool(), hand.widow) << "the pool keeps the widow until the discards replace it";
        EXPECT_EQ(game->LocalPlayer()->DisplayingCards.size(), 16u);
        EXPECT_EQ(game->DiscardInfo->text, "Choose 4 cards to put aside");

        // ---- discards, with a wrong count first ----
        if (firstRound) {
            const int errors = SoundCount("Error");
            // Only three of the four, so the button must refuse them and keep the selection as it
            // is.
            for (int i = 0; i < 3; ++i) ClickCard(hand.discards[i]);
            parts->discardButton->Click();
            EXPECT_EQ(SoundCount("Error"), errors + 1);
            EXPECT_EQ(parts->errorDialog->descriptionText, "Choose 4 cards to put aside");
            EXPECT_TRUE(InState(GameState::WaitForLeader));
            EXPECT_EQ(game->discardCards.size(), 3u);
            ClickCard(hand.discards[3]);
            ClickCard(C(R::Ace, He));
            EXPECT_EQ(game->discardCards.size(), 4u) << "a fifth card only shakes";
            EXPECT_EQ(SoundCount("Error"), errors + 2);
            // Taken back and then chosen again, which leaves the full four that the next click on
            // the button needs.
            ClickCard(hand.discards[0]);
            EXPECT_EQ(game->discardCards.size(), 3u) << "a second click takes a card back";
            ClickCard(hand.discards[0]);
        } else {
            for (std::uint8_t c : hand.discards) ClickCard(c);
        }
        parts->discardButton->Click();
        EXPECT_TRUE(InState(GameState::SelectGameMode));
        EXPECT_EQ(Sorted(Pool()), Sorted(hand.discards));
        EXPECT_EQ(Hand(0).size(), 12u);
        EXPECT_EQ(data->GetScore(0, false), 25) << "the discards count as a trick of the contract team";
        EXPECT_FALSE(game->DiscardButton->activeSelf());

        // ---- mode and trump ----
        ASSERT_TRUE(RunUntil([&] { return game->GameModes->activeSelf(); }));
        const int errors = SoundCount("Error");
        // The hand's only Diamond was the Ace, and it is among the discards. The refusal must
        // leave the panel open for the next choice.
        parts->suitButtons[static_cast<int>(Di)]->Click();
        EXPECT_EQ(SoundCount("Error"), errors + 1) << "no Diamond is left to make trump";
        EXPECT_TRUE(game->GameModes->activeSelf());
        parts->suitButtons[static_cast<int>(Sp)]->Click();
        EXPECT_FALSE(game->GameModes->activeSelf());
        EXPECT_EQ(data->GetGameMode(false), GameMode::Normal);
        EXPECT_EQ(data->GetCurrentTrump(false), Sp);
        EXPECT_TRUE(game->TrumpSigns[0]->activeSelf());

        // ---- the first lead must be a trump ----
        ASSERT_TRUE(RunUntil([&] { return InState(GameState::TurnSelectingCard) && game->CanDoAction; }));
        // A legal card in any later lead, but the contract has to open with the trump, so the hand
        // must stay at 12.
        ClickCard(C(R::Ace, He));
        EXPECT_TRUE(InState(GameState::TurnSelectingCard)) << "a Heart may not open the contract";
        EXPECT_EQ(Hand(0).size(), 12u);
        ClickCard(C(R::Ace, Sp));
        EXPECT_EQ(Hand(0).size(), 11u);
        EXPECT_EQ(data->GetPlayedCard(0, false), C(R::Ace, Sp));
        EXPECT_EQ(data->GetCurrentSuit(false), Sp);

        // ---- the trick, then the winner takes the rest ----
        const std::size_t before = rounds.size();
        // Negative means not seen yet, so the condition below stores only the first moment that
        // matches, and the later assert can tell if none did.
        double restAt = -1;
        ASSERT_TRUE(RunUntil([&] {
            // 44 is four hands of 11, what is left after one trick, and 52 is the whole deck in
            // the pool. The wait before the round end is timed from here.
            if (restAt < 0 && InState(GameState::RoundFinished) && data->CollectAllCards().size() == 44 &&
                Pool().size() == 52)
                restAt = app.time().time;
            return rounds.size() > before;
        }));
        EXPECT_EQ(data->GetLastTrickWinner(false), 0);
        // Entries are by seat. Seats 1 and 3 hold no Spade and may throw anything, so their
        // entries are compared with themselves. Seat 2 must follow with its only Spade, the Two.
        EXPECT_EQ(data->GetLastTrick(0, false), (Cards{C(R::Ace, Sp), data->GetLastTrick(0, false)[1],
                                                       C(R::Two, Sp), data->GetLastTrick(0, false)[3]}));
        ASSERT_GE(restAt, 0);
        // 11 cards shown for the seat on turn: 11 / 6 + 3 seconds before the round end.
        EXPECT_NEAR(app.time().time - restAt, 11.0 / 6 + 3, 0.05);

        const Shelem::RoundResult& r = rounds.back();
        EXPECT_EQ(r.leaderSeat, 0);
        EXPECT_EQ(r.bid, 165);
        // The rest is 11 tricks at 5, or 55, plus the 70 card points left once three Aces are
        // counted: 55 + 70 = 125.
        EXPECT_EQ(r.contractPoints, 165) << "25 for the discards, 15 for the first trick, 125 for the rest";
        EXPECT_EQ(r.otherPoints, 0);
        // Taking all 165 points on a bid of 165 scores double: 2 x 165 = 330.
        EXPECT_EQ(r.contractScore, 330);
        EXPECT_EQ(r.otherScore, 0);
        EXPECT_TRUE(r.made);
        EXPECT_EQ(game->PlayerScores[0]->text, "+330");
        EXPECT_EQ(game->PlayerScores[1]->text, "0");
        EXPECT_EQ(data->GetCurrentTrump(false), Suits::NoSuits) << "the round end clears the trump";
    }
};

TEST_F(ScriptedGame, TwoShelemRoundsWinTheShortestGame) {
    SinglePlayerOptions::OnEndScoreChange(0);  // 365
    Open();
    // Two equal decks, one for each round, so the helper's expected hands and bids hold both
    // times.
    data->decks = {hand.deck(), hand.deck()};

    // A failed ASSERT inside the helper returns only from the helper. This wrapper stops the test
    // too, instead of letting it go on from a broken state.
    ASSERT_NO_FATAL_FAILURE(PlayRoundByClicks(true));
    EXPECT_EQ(TotalUs(), 330);
    EXPECT_EQ(TotalThem(), 0);
    EXPECT_TRUE(parts->scoreWindow->isOn());
    EXPECT_FALSE(game->IsGameFinished);
    ASSERT_TRUE(Reach(GameState::RoundStarted));

    ASSERT_NO_FATAL_FAILURE(PlayRoundByClicks(false));
    // 330 after the first round was short of 365, so the game went on. The second 330 makes 660
    // and ends it.
    EXPECT_EQ(TotalUs(), 660);
    EXPECT_TRUE(game->IsGameFinished);
    EXPECT_TRUE(InState(GameState::GameFinished));
    EXPECT_EQ(game->ScoreDescription->text, "You won!");
    EXPECT_TRUE(game->Celebration->activeSelf());
    EXPECT_TRUE(parts->scoreWindow->isOn());
    EXPECT_EQ(SoundCount("Victory"), 1);
    EXPECT_EQ(game->SummeryEntryContent->children().size(), 2u) << "one summary row per round";
    // One shuffle for each round, so no redeal slipped in between.
    EXPECT_EQ(data->shuffles, 2);

    // The game stays over: nothing more is dealt.
    RunFor(30);
    EXPECT_TRUE(InState(GameState::GameFinished));
    EXPECT_EQ(data->shuffles, 2);
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

}  // namespace
}  // namespace shelem_table
