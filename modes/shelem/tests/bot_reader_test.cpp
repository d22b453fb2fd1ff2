/*
 * Drives the bidding bot through single requests on hand-built tables and checks what it bids,
 * discards and logs. A test lays cards and stored bids into the data manager, sets the turn, then
 * calls RequestBet or RequestDiscard; bids come back through the callback into the rig's bids
 * list, discards as the return value. Two tests skip the requests and fill MyCards themselves to
 * check the measures taken from a hand. The turn must be set before a request, because the bot
 * acts for the seat whose turn it is.
 */
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "modes/shelem/tests/bot_test_rig.h"

namespace {

using namespace bot_rig;

// Adds nothing to the rig but a suite name; SetUp gives a fresh table without jokers before each
// test.
class BidBotTest : public ShelemBotRig {};

// Level 2 marks a card as high, so in these rows the high card count equals the number of cards at
// level 2. With Ace, King and Ten, Four of Diamonds the Ace and King reach 2, the Four gets 1 and
// the Ten 0, which makes 2 high cards. Once Ace, King and Queen stand together the whole suit
// rises to 2, so five such Clubs count as 5.
TEST_F(BidBotTest, TopCardLevelsFollowTheUnbrokenRunFromTheAce) {
    struct Case {
        const char* name;
        Cards hand;
        // Pairs of card byte and expected level. A row may leave cards out, as the Ace and King of
        // Clubs are here, so highCards also covers what the pairs don't list.
        std::vector<std::pair<std::uint8_t, int>> levels;
        int highCards;
    };
    const std::vector<Case> cases = {
        {"Ace, Queen, Ten", {C(Ace, Sp), C(Queen, Sp), C(Ten, Sp)}, {{C(Ace, Sp), 2}, {C(Queen, Sp), 1}, {C(Ten, Sp), 0}}, 1},
        {"no Ace gives nothing", {C(King, Sp), C(Queen, Sp), C(Jack, Sp)},
         {{C(King, Sp), 0}, {C(Queen, Sp), 0}, {C(Jack, Sp), 0}}, 0},
        {"Ace, King: a Ten below the gap", {C(Ace, Di), C(King, Di), C(Ten, Di), C(Four, Di)},
         {{C(Ace, Di), 2}, {C(King, Di), 2}, {C(Ten, Di), 0}, {C(Four, Di), 1}}, 2},
        {"Ace, King, Queen lift every card of the suit", {C(Ace, Cl), C(King, Cl), C(Queen, Cl), C(Ten, Cl), C(Two, Cl)},
         {{C(Queen, Cl), 2}, {C(Ten, Cl), 2}, {C(Two, Cl), 2}}, 5},
        {"the run may pass the Queen", {C(Ace, He), C(King, He), C(Queen, He), C(Jack, He), C(Nine, He)},
         {{C(Jack, He), 2}, {C(Nine, He), 2}}, 5},
        {"jokers stay at 0", {JB, JR, C(Ace, He)}, {{JB, 0}, {JR, 0}, {C(Ace, He), 2}}, 1},
        {"suits are judged apart", {C(Ace, Sp), C(Ace, He), C(King, He), C(Three, Sp)},
         {{C(Three, Sp), 1}, {C(King, He), 2}}, 3},
    };
    for (const auto& c : cases) {
        // The hand goes straight into the reader, so no seat, turn or stored bid plays a part in
        // these rows.
        reader->MyCards = c.hand;
        reader->SetCardValues(GameMode::Normal);
        // FirstLevelValue is indexed by the card byte itself, not by the card's place in the hand.
        for (auto [card, level] : c.levels)
            EXPECT_EQ(reader->FirstLevelValue[card], level) << c.name << ": " << Card::GetDescription(card);
        EXPECT_EQ(reader->NumberOfHighCards, c.highCards) << c.name;
    }
}

// Suit lengths count every byte: jokers go to the trump Card holds (NoSuits without one), a
// repeated byte counts twice, a byte that is no card counts as NoSuits and is reported.
TEST_F(BidBotTest, SuitCountsCountEveryByteOfTheHand) {
    struct Case {
        const char* name;
        Suits trump;
        Cards hand;
        std::array<int, 5> counts;  // Spades, Diamonds, Clubs, Hearts, NoSuits
        int errors;
    };
    const std::vector<Case> cases = {
        {"plain cards", Sp, {C(Ace, Sp), C(Two, Sp), C(Ten, Di), C(Five, He)}, {2, 1, 0, 1, 0}, 0},
        {"jokers take the trump", He, {JB, JR, C(Ace, He), C(Two, Cl)}, {0, 0, 1, 3, 0}, 0},
        {"jokers without a trump", No, {JB, C(Ace, He)}, {0, 0, 0, 1, 1}, 0},
        {"a repeated byte counts twice", Sp, {C(Ace, Sp), C(Ace, Sp), C(Two, Cl)}, {2, 0, 1, 0, 0}, 0},
        {"a byte that is no card", Sp, {C(Ace, Sp), 200}, {1, 0, 0, 0, 1}, 1},
        {"an empty hand", Sp, {}, {0, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        // The trump lives in Card, outside the reader, so it has to be set before the count. With
        // Hearts as trump, two jokers and the Ace of Hearts give 3 Hearts.
        Card::TrumpSuit() = c.trump;
        reader->MyCards = c.hand;
        // The log keeps growing through the rows, so a row is judged by the errors it adds and not
        // by the total.
        const int before = log.Errors();
        reader->GetNumberOfCardsInSuits();
        EXPECT_EQ(reader->CountsOfSuits, c.counts) << c.name;
        EXPECT_EQ(log.Errors() - before, c.errors) << c.name;
    }
}

TEST_F(BidBotTest, BidScenarios) {
    // The bot sits at seat 1: its partner is seat 3, the opponents seats 0 and 2.
    const Cards hearts7{C(Ace, He), C(King, He), C(Queen, He), C(Nine, He), C(Seven, He), C(Four, He),
                        C(Two, He), C(King, Sp), C(Three, Sp), C(Eight, Di), C(Six, Di), C(Jack, Cl)};
    // King, Queen and Jack in four suits but no Ace: no run can start, so the hand has no high
    // card.
    const Cards weak{C(King, Sp), C(Queen, Sp), C(Jack, Sp), C(King, Di), C(Queen, Di), C(Jack, Di),
                     C(King, Cl), C(Queen, Cl), C(Jack, Cl), C(King, He), C(Queen, He), C(Jack, He)};
    // Six Spades headed by Ace, King and Queen, so all six count as high; the other suits have no
    // Ace and add none.
    const Cards six{C(Ace, Sp), C(King, Sp), C(Queen, Sp), C(Nine, Sp), C(Seven, Sp), C(Three, Sp),
                    C(King, Di), C(Eight, Di), C(Four, Di), C(Queen, Cl), C(Six, Cl), C(Five, He)};
    const Cards four{C(Ace, Sp), C(King, Sp), C(Queen, Sp), C(Jack, Sp), JR, C(King, Di),
                     C(Queen, Di), C(Three, Di), C(King, Cl), C(Five, Cl), C(Three, Cl), C(Four, He)};
    // The hand is taken by value, so the shared constant hands stay as they are. Swapping one card
    // for another keeps the count at 12.
    auto with = [](Cards hand, std::uint8_t out, std::uint8_t in) {
        std::replace(hand.begin(), hand.end(), out, in);
        return hand;
    };
    // The bid and the maximum are checked apart because they can differ. With 130 on the table the
    // next step is 135, above a maximum of 125, so the bot passes with 90 while the log still
    // reports 125. With 105 on the table and an opponent out it bids 110, the lowest step, under
    // the same maximum.
    struct Case {
        const char* name;
        bool joker;
        Cards hand;
        std::vector<int> bids;  // stored bid bytes of seats 0..3
        int bid;
        int maxBet;
    };
    const std::vector<Case> cases = {
        {"7 Hearts headed by AKQ: partner passed unbid, opponents in: jump", false, hearts7, {95, 95, 95, 18}, 130, 130},
        {"7 Hearts with a bidding partner: 5 more margin, lowest bid", false, hearts7, {100, 95, 95, 100}, 105, 135},
        {"both opponents passed", false, hearts7, {18, 95, 20, 95}, 90, 100},
        {"nothing: partner passed unbid", false, weak, {95, 95, 95, 18}, 110, 100},
        {"nothing: 110 even over a higher bid", false, weak, {115, 95, 95, 18}, 110, 100},
        {"nothing: partner still to speak", false, weak, {95, 95, 95, 95}, 90, 100},
        {"nothing: partner passed after bidding", false, weak, {95, 95, 95, 20}, 90, 100},
        {"max 125 over 105, opponents in: jump", false, six, {105, 95, 95, 18}, 125, 125},
        {"max 125 over 105, an opponent out: lowest bid", false, six, {105, 95, 20, 18}, 110, 125},
        {"max 125 below the lowest bid possible", false, six, {130, 95, 95, 18}, 90, 125},
        {"joker game: d 20 with the red joker", true, four, {95, 95, 95, 18}, 145, 145},
        {"joker game: d 20 with the red joker, bidding partner", true, four, {95, 95, 95, 120}, 125, 150},
        {"joker game: d 25 without jokers is 5", true, six, {95, 95, 95, 18}, 125, 125},
        {"joker game: d 25 with the red joker is 20", true, with(six, C(Five, He), JR), {95, 95, 95, 18}, 140, 140},
        {"joker game: nothing and no joker", true, weak, {95, 95, 95, 18}, 90, 115},
        {"joker game: nothing but the black joker: zero rule", true, with(weak, C(Jack, He), JB), {95, 95, 95, 18}, 130, 120},
        {"joker game: nothing but both jokers", true, with(with(weak, C(Jack, He), JB), C(Jack, Cl), JR),
         {95, 95, 95, 18}, 130, 130},
    };
    for (const auto& c : cases) {
        // New data manager and reader for each row, with the rules the row asks for, so nothing
        // the bot remembers from one row can reach the next.
        Make(c.joker);
        Hand(1, c.hand);
        // Writes the bid bytes directly instead of playing the bidding out, so a row can start
        // from any mix of bids and passes.
        Bids(c.bids);
        dm->SetCurrentTurnPlayer(1);
        // Make does not empty the rig's lists or the log, and the checks below expect exactly one
        // bid and no error from this row.
        bids.clear();
        log.Clear();
        reader->RequestBet();
        ASSERT_EQ(bids.size(), 1u) << c.name;
        EXPECT_EQ(bids[0], c.bid) << c.name;
        // The maximum is not returned by the request; the log line is where the test reads it.
        const std::string line =
            "Bot1 placed bid -> " + std::to_string(c.bid) + ": Max Bet -> " + std::to_string(c.maxBet);
        EXPECT_TRUE(log.Has(line)) << c.name << ": expected the log line " << line;
        EXPECT_EQ(log.Errors(), 0) << c.name;
    }
}

// A stored pass keeps the seat's last bid divided by 5: 24 is a pass after 120 (24 * 5), and 18 a
// pass without a bid (18 * 5 = 90, the pass value). 95 means the seat has not spoken, so it stays
// 95 and is not a pass.
TEST_F(BidBotTest, PassStatusAndLastBidsReadTheStoredPasses) {
    Hand(2, {C(Two, Sp)});
    Bids({95, 24, 18, 120});
    dm->SetCurrentTurnPlayer(2);
    // Replaces the name used in the log, which reads Bot1 for seat 1 in the scenarios above.
    reader->SeatName = [](int seat) { return "Seat" + std::to_string(seat); };
    reader->RequestBet();
    EXPECT_EQ(reader->pass_status, (std::array<bool, 4>{false, true, true, false}));
    EXPECT_EQ(reader->last_bids, (std::array<int, 4>{95, 120, 90, 120}));
    EXPECT_TRUE(log.Has("Seat2 placed bid -> 90"));
}

TEST_F(BidBotTest, BadInputPassesWithALoggedError) {
    // Thirteen Hearts: more high cards than a hand can have.
    Cards hearts;
    // Ranks run from 0 to 12, so this gives the complete suit. Ace, King and Queen lift all 13
    // cards to level 2, one more than the 12 cards of a hand.
    for (int r = 0; r < 13; ++r) hearts.push_back(C(static_cast<Ranks>(r), He));
    Hand(1, hearts);
    dm->SetCurrentTurnPlayer(1);
    reader->RequestBet();
    EXPECT_EQ(log.Errors("Can't have best cards more that 12 -> 13"), 1);

    // Seats run from 0 to 3, so 4 belongs to nobody.
    dm->SetCurrentTurnPlayer(4);
    reader->RequestBet();
    // Leaves the shared configuration null, so this comes last; SetUp installs a new one for the
    // next test. The three bad requests must each answer with a pass of 90 and log one error.
    Var::Config().reset();
    reader->RequestBet();
    EXPECT_EQ(bids, (std::vector<int>{90, 90, 90}));
    EXPECT_EQ(log.Errors(), 3);
    EXPECT_TRUE(reader->RequestDiscard(GameMode::Normal).empty());
}

// ---------------------------------------------------------------- discards

TEST_F(BidBotTest, DiscardsKeepTheBestSuitAndSendShortSuitPointCardsFirst) {
    // Sixteen cards: a hand of 12 with the 4 widow cards already taken in, so four discards bring
    // it back to 12.
    const Cards hand{C(Ace, Sp), C(King, Sp), C(Nine, Sp), C(Seven, Sp), C(Five, Sp), C(Three, Sp), C(Two, Sp),
                     C(Ten, He), C(Four, He), C(Three, He), C(King, Di), C(Queen, Di), C(Six, Di),
                     C(Ace, Cl), C(Jack, Cl), C(Eight, Cl)};
    Hand(2, hand);
    dm->SetCurrentTurnPlayer(2);
    const Cards discards = reader->RequestDiscard(GameMode::Normal);
    // Ten of Hearts first (1 + 30), then the two low Hearts as the suit shrinks, then the low
    // Diamond; the Spades (best suit, +1000) and the Ace-headed Clubs stay.
    EXPECT_EQ(discards, (Cards{C(Ten, He), C(Three, He), C(Four, He), C(Six, Di)}));
    EXPECT_EQ(reader->ThirdLevelValue[static_cast<int>(He)], 2);
    EXPECT_EQ(*dm->PlayerCards(2, true), hand) << "the hand itself is left to the table";
    // The reader takes the discards out of its own copy, 16 - 4 = 12, while the stored hand above
    // keeps its 16.
    EXPECT_EQ(reader->MyCards.size(), 12u);
    EXPECT_TRUE(log.Has("Discarded Ten of Hearts"));

    struct Case {
        std::uint8_t card;
        int value;
    };
    // Fresh measures of the same hand, trump Spades.
    reader->MyCards = hand;
    // MyCards was down to 12, so levels and suit counts are taken again from the full 16 cards
    // before GetCardValue is called.
    reader->SetCardValues(GameMode::Normal);
    reader->GetNumberOfCardsInSuits();
    // The discard request left 2 here for Hearts; clearing it gives the values that hold before
    // the first discard.
    reader->ThirdLevelValue.fill(0);
    // The lowest value is discarded first: the Ten of Hearts at 31 goes well before the Jack of
    // Clubs at 140, and even the Two of Spades is held back at 1173 by the 1000 for the best suit.
    for (const Case& c : std::vector<Case>{{C(Ten, He), 31}, {C(Ace, Cl), 243}, {C(Jack, Cl), 140}, {C(Two, Sp), 1173}})
        EXPECT_EQ(reader->GetCardValue(c.card, GameMode::Normal, Sp), c.value) << Card::GetDescription(c.card);
    // 255 marks an empty card slot; it yields -1 and a logged error instead of a value.
    EXPECT_EQ(reader->GetCardValue(255, GameMode::Normal, Sp), -1);
    EXPECT_EQ(log.Errors("Trying to get the card value of current player but it has not played card yet"), 1);
}

TEST_F(BidBotTest, DiscardsNeverTakeJokersAndAShortHandGivesFewerCards) {
    Make(true);
    // Eighteen cards for a discard set of 6. Two jokers and six Spades are to be kept, which
    // leaves ten cards to choose from.
    const Cards hand{JB, JR, C(Ace, Sp), C(King, Sp), C(Queen, Sp), C(Jack, Sp), C(Nine, Sp), C(Two, Sp),
                     C(Ten, He), C(Five, He), C(Four, Di), C(Three, Di), C(Six, Di), C(Seven, Cl),
                     C(Eight, Cl), C(Nine, Cl), C(King, Cl), C(Two, Cl)};
    Hand(0, hand);
    dm->SetCurrentTurnPlayer(0);
    const Cards discards = reader->RequestDiscard(GameMode::Normal);
    // Stops the test on a wrong size, since the checks below index into the result.
    ASSERT_EQ(discards.size(), 6u);
    for (std::uint8_t c : discards) {
        EXPECT_FALSE(Card::IsJoker(c));
        EXPECT_NE(Card::GetSuit(c), Sp) << "best suit kept";
    }
    EXPECT_EQ(discards[0], C(Ten, He)) << "the lonely Ten goes first";
    EXPECT_EQ(discards[1], C(Five, He));

    Make(false);
    // Three cards against four wanted: the three are returned, and the fourth search finds nothing
    // and logs the single error.
    Hand(0, {C(Two, Sp), C(Three, Di), C(Four, Cl)});
    dm->SetCurrentTurnPlayer(0);
    EXPECT_EQ(reader->RequestDiscard(GameMode::Normal).size(), 3u);
    EXPECT_EQ(log.Errors("Couldn't find lowest card for this suit NoSuits"), 1);
}

}  // namespace
