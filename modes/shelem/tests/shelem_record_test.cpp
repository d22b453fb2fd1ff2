/*
 * Pins down the byte form of Shelem::ProtectedData and the bookkeeping done on it. Serialize
 * writes five counted card lists, then fields of fixed size, and Deserialize reads them back or
 * refuses and leaves the record as it was. The bid bytes also carry the passes, and the contract
 * holder is worked out from them, so bidding, discarding and the round reset all depend on the
 * same four bytes. Many tests compare whole serialized records, which catches a change in a field
 * they don't name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/DataTestSupport.h"
#include "modes/shelem/ShelemData.h"
#include "platform/engine/Engine.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Cards = AbstractData::Cards;

// Gives each test a blank record and a log to count errors in. The log and scope are built from
// app, so app is declared before them.
class ShelemRecordTest : public ::testing::Test {
protected:
    engine::App app{{.echoLog = false}};
    engine::App::Scope scope{app};
    LogProbe log{app};
    Shelem::ProtectedData d;
};

// With empty lists the offsets are fixed: list counts at 0 to 4 (pool, then the hands), turn seat
// 5, dealer 6, last trick winner 7, state 8, led suit 9, trump 10, mode 11, played cards 12 to 15,
// last trick 16 to 19, bids 20 to 23, round scores 24 and 25, totals 26 to 33. Blank values are 4
// for no seat or suit, 255 for no card and 95 for no bid. Later tests index by these offsets.
const Bytes kBlank = {0,   0,   0,   0,   0,   4,  0,  4,  0,  4, 4, 0, 255, 255, 255, 255, 255,
                      255, 255, 255, 95,  95,  95, 95, 0,  0,  0, 0, 0, 0,   0,   0,   0,   0};

TEST_F(ShelemRecordTest, BlankRecordIs34Bytes) {
    EXPECT_EQ(d.Serialize(), kBlank);
    EXPECT_EQ(kBlank.size(), Shelem::ProtectedData::kBlankSize);
    EXPECT_EQ(d.GetData(), kBlank);
}

TEST_F(ShelemRecordTest, FieldsLandAtTheirPlaces) {
    d.poolOfCards = {7, 8};
    d.player3Cards = {9};
    d.CurrentTurnPlayerId = 1;
    d.CurrentDealer = 3;
    d.LastTrickWinner = 2;
    d.SetGameState(GameState::TurnSelectingCard);
    d.SetCurrentSuit(Suits::Clubs);
    d.SetCurrentTrump(Suits::Hearts);
    d.SetGameMode(GameMode::Saras);
    d.player2PlayedCard = 53;
    // Card 0 is a real card, which is why an empty slot is 255 and not 0.
    d.player4LastTrick = 0;
    d.player1Bid = 120;
    d.player3Bid = 24;
    d.Team1Score = 85;
    d.Team2Score = 80;
    // Totals are signed 32-bit values with the low byte first: -20 is 0xFFFFFFEC and lands as EC
    // FF FF FF.
    d.TotalScoreTeam1 = -20;
    d.TotalScoreTeam2 = 0x01020304;
    const Bytes expected = {2,   7,   8,   0,   0,   1,   9,   0,          // lists
                            1,   3,   2,   12,  2,   3,   3,               // seats, state, suits, mode
                            255, 53,  255, 255, 255, 255, 255, 0,          // played, last trick
                            120, 95,  24,  95,  85,  80,                   // bids, round scores
                            0xEC, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1};           // totals
    EXPECT_EQ(d.Serialize(), expected);
    // Each listed card adds one byte to the blank size: two in the pool and one in a hand.
    EXPECT_EQ(d.Serialize().size(), Shelem::ProtectedData::kBlankSize + 3);
}

TEST_F(ShelemRecordTest, RoundTripKeepsEveryFieldAndHandOrder) {
    d.poolOfCards = {40, 2, 33};
    // The hands are unsorted, so the comparison also shows that decoding keeps their order.
    d.player1Cards = {51, 0, 13};
    d.player2Cards = {5};
    d.player4Cards = {52, 53, 1, 4};
    d.CurrentTurnPlayerId = 2;
    d.CurrentDealer = 1;
    d.SetGameState(GameState::AddWidowCards);
    d.player1Bid = 165;
    d.player2Bid = 18;
    d.player3PlayedCard = 20;
    d.player1LastTrick = 7;
    d.TotalScoreTeam1 = 1165;
    d.TotalScoreTeam2 = -330;

    Shelem::ProtectedData e;
    e.player3Cards = {44};  // overwritten: nothing from before survives
    Bytes bytes = d.Serialize();
    bytes.push_back(99);  // trailing bytes are ignored
    bytes.push_back(1);
    ASSERT_TRUE(e.Deserialize(bytes));
    EXPECT_EQ(e.Serialize(), d.Serialize());
    EXPECT_EQ(e.player1Cards, (Cards{51, 0, 13}));
    EXPECT_EQ(e.player4Cards, (Cards{52, 53, 1, 4}));
    EXPECT_TRUE(e.player3Cards.empty());
    EXPECT_EQ(e.GetCurrentDealer(), 1);
    EXPECT_EQ(e.GetGameState(), GameState::AddWidowCards);
    EXPECT_EQ(e.TotalScoreTeam2, -330);
    EXPECT_EQ(log.Errors(), 0);
}

TEST_F(ShelemRecordTest, ShortOrOutOfRangeFormsAreRejectedAndChangeNothing) {
    struct Case {
        std::size_t at;  // byte index in the blank form (no lists)
        std::uint8_t value;
        const char* error;
    };
    // The limits differ by field: 4 is a valid blank for the turn seat and the last trick winner,
    // so 5 is the first bad value there, but the dealer has no blank and already refuses 4. A
    // played card may go up to 53, the red joker.
    const std::vector<Case> cases = {
        {5, 5, "turn seat"},        {6, 4, "dealer"},          {7, 5, "last trick winner"},
        {8, 18, "game state"},      {9, 5, "led suit"},        {10, 9, "trump"},
        {11, 4, "game mode"},       {12, 54, "played card"},   {19, 200, "last trick card"},
    };
    // Something other than blank in the record lets the comparisons show that a refused form left
    // it alone.
    d.player2Cards = {4, 5};
    const Bytes before = d.Serialize();
    for (const Case& c : cases) {
        log.Clear();
        Bytes bad = kBlank;
        bad[c.at] = c.value;
        EXPECT_FALSE(d.Deserialize(bad)) << c.error;
        EXPECT_EQ(log.Errors(c.error), 1) << c.error;
        EXPECT_EQ(d.Serialize(), before) << c.error;
    }
    // A card byte inside a hand list that is no card.
    log.Clear();
    Bytes badHand = kBlank;
    // The count of the first hand becomes 1 and the card goes in right behind it, so the rest of
    // the form still lines up and the card is the one thing wrong. 255 is allowed in a played slot
    // but not in a hand. The log counts seats from 0, so player1Cards is reported as player0.
    badHand[1] = 1;
    badHand.insert(badHand.begin() + 2, 255);
    EXPECT_FALSE(d.Deserialize(badHand));
    EXPECT_EQ(log.Errors("player0 card 255"), 1);

    // Every cut-off form is an error that stops the decoding.
    Bytes full = before;
    // Cuts the 36-byte form at each length from 0 to 35. Exactly one error per cut means decoding
    // stops at the first missing byte instead of reporting each later field too.
    for (std::size_t n = 0; n < full.size(); ++n) {
        log.Clear();
        EXPECT_FALSE(d.Deserialize(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)))) << n;
        EXPECT_EQ(log.Errors("Shelem record ends early"), 1) << n;
    }
    EXPECT_EQ(d.Serialize(), before);
    // A count that runs past the end.
    Bytes longCount = kBlank;
    // The pool claims 200 cards with just 33 bytes behind the count.
    longCount[0] = 200;
    EXPECT_FALSE(d.Deserialize(longCount));
}

TEST_F(ShelemRecordTest, BidBookkeeping) {
    struct Step {
        int seat;
        int bid;  // -1: pass
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> bids;
        int passes, highest, leader;
    };
    // A byte of 90 or less is a pass. Passing stores a fifth of the bid, 120 / 5 = 24, and a seat
    // that never bid gets 18, which is 90 / 5 and not 95 / 5. A byte that is already a pass stays,
    // otherwise a second pass would turn 20 into 4. The highest bid is the largest of the four
    // bytes, so it reads 95 while a seat is still to bid and 18 after four passes.
    const std::vector<Case> cases = {
        {"pass after a bid keeps a fifth of it", {{1, 120}, {1, -1}}, {95, 24, 95, 95}, 1, 95, 4},
        {"pass without a bid is 18", {{0, -1}}, {18, 95, 95, 95}, 1, 95, 4},
        {"a second pass changes nothing", {{0, 100}, {0, -1}, {0, -1}}, {20, 95, 95, 95}, 1, 95, 4},
        {"three passes name the last seat even without a bid",
         {{0, -1}, {1, -1}, {3, -1}},
         {18, 18, 95, 18},
         3,
         95,
         2},
        {"three passes around a bid", {{0, 100}, {1, 105}, {2, 110}, {0, -1}, {1, -1}, {3, -1}},
         {20, 21, 110, 18}, 3, 110, 2},
        {"four passes: no contract holder", {{0, -1}, {1, -1}, {2, -1}, {3, -1}}, {18, 18, 18, 18}, 4, 18, 4},
        {"a pass travels as 90 and stays one", {{2, 90}}, {95, 95, 90, 95}, 1, 95, 4},
    };
    for (const Case& c : cases) {
        Shelem::ProtectedData r;
        for (const Step& s : c.steps) {
            r.SetCurrentTurnPlayerId(s.seat);
            if (s.bid < 0) r.PassPlayer();
            else r.PlaceBid(s.bid);
        }
        for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(r.GetBid(seat), c.bids[seat]) << c.name << " seat " << seat;
        EXPECT_EQ(r.GetNumberOfPasses(), c.passes) << c.name;
        EXPECT_EQ(r.GetHighestBid(), c.highest) << c.name;
        EXPECT_EQ(r.GetLeaderId(), c.leader) << c.name;
    }
    EXPECT_EQ(log.Errors(), 0);
}

TEST(ShelemRecordLeader, EachSeatIsTheHolderOnlyWhenTheOtherThreePassed) {
    // Every mix of passed (a pass byte up to 90) and bidding seats (a bid or 95, no bid yet).
    for (unsigned passed = 0; passed < 16; ++passed) {
        for (std::uint8_t pass : {std::uint8_t{0}, std::uint8_t{18}, std::uint8_t{90}}) {
            Shelem::ProtectedData r;
            // Writes the bytes directly, because PassPlayer would not produce pass values such as
            // 0 here.
            std::uint8_t* bids[4] = {&r.player1Bid, &r.player2Bid, &r.player3Bid, &r.player4Bid};
            int open = 0, left = 4;
            for (int seat = 0; seat < 4; ++seat) {
                // Bit n of the mask is seat n. With passed = 11 the bits 0, 1 and 3 are set, so
                // seat 2 alone is open, holds 100 + 5 * 2 = 110 and must be the leader; any other
                // number of open seats gives 4.
                const bool p = (passed >> seat) & 1u;
                *bids[seat] = p ? pass : static_cast<std::uint8_t>(seat % 2 ? 95 : 100 + 5 * seat);
                if (!p) {
                    ++open;
                    left = seat;
                }
            }
            EXPECT_EQ(r.GetLeaderId(), open == 1 ? left : 4) << "passed seats " << passed << " pass byte " << int{pass};
        }
    }
}

TEST_F(ShelemRecordTest, BadBidsAndSeatsAreLoggedAndChangeNothing) {
    d.SetCurrentTurnPlayerId(1);
    d.PlaceBid(120);
    // Cut down to a byte, 376 would be 120, the bid already stored, so it is the logged error that
    // shows the refusal.
    d.PlaceBid(376);  // low byte would be 120 + 256
    EXPECT_EQ(log.Errors("Invalid bid 376"), 1);
    d.PlaceBid(-5);
    EXPECT_EQ(log.Errors("Invalid bid -5"), 1);
    EXPECT_EQ(d.GetBid(1), 120);
    // Seat 4 means nobody's turn, so neither a bid nor a pass has a byte to go to. Both are
    // logged, with different wording.
    d.SetCurrentTurnPlayerId(4);
    d.PlaceBid(130);
    EXPECT_EQ(log.Errors("Invalid ID in PlaceBid 4"), 1);
    d.PassPlayer();
    EXPECT_EQ(log.Errors("cannot find ID in PlaceBid 4"), 1);
    // Index 20 is seat 0's bid, as the lists are still empty.
    EXPECT_EQ(d.Serialize()[20], 95);
    EXPECT_EQ(d.GetBid(1), 120);
    EXPECT_EQ(d.GetBid(9), d.GetBid(3)) << "any other number reads seat 3";
    EXPECT_EQ(d.GetBid(), d.GetBid(3));
}

TEST_F(ShelemRecordTest, DiscardDealerAndRoundReset) {
    // RemoveCardsFromLeader finds its hand through the bids, so the three passes must come first;
    // they make seat 2 the holder without a bid.
    for (int seat : {0, 1, 3}) {
        d.SetCurrentTurnPlayerId(seat);
        d.PassPlayer();
    }
    d.player3Cards = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 40, 41, 42, 43};
    d.poolOfCards = {40, 41, 42, 43};
    // The discards mix dealt cards (1, 7) with widow cards (40, 43). The hand drops from 16 to 12
    // and the pool takes the discards in the order given.
    d.RemoveCardsFromLeader({43, 1, 40, 7});
    EXPECT_EQ(d.player3Cards, (Cards{0, 2, 3, 4, 5, 6, 8, 9, 10, 11, 41, 42}));
    EXPECT_EQ(d.poolOfCards, (Cards{43, 1, 40, 7}));
    // Without a contract holder only the pool is replaced.
    Shelem::ProtectedData none;
    none.player1Cards = {1};
    none.RemoveCardsFromLeader({1});
    EXPECT_EQ(none.player1Cards, (Cards{1}));
    EXPECT_EQ(none.poolOfCards, (Cards{1}));

    // The dealer wraps from 3 to 0, and the turn seat moves with it.
    d.CurrentDealer = 3;
    d.RotateDealer();
    EXPECT_EQ(d.GetCurrentDealer(), 0);
    EXPECT_EQ(d.GetCurrentTurnPlayerId(), 0);
    d.RotateDealer();
    EXPECT_EQ(d.GetCurrentDealer(), 1);

    d.SetGameState(GameState::RoundFinished);
    d.TotalScoreTeam1 = 200;
    d.LastTrickWinner = 2;
    d.player1PlayedCard = 5;
    d.player2LastTrick = 6;
    d.Team2Score = 30;
    d.SetCurrentTrump(Suits::Hearts);
    d.SetGameMode(GameMode::Naras);
    // The reset keeps the pool, dealer, last trick winner, totals and game state. Hands, bids,
    // played and last trick cards, round scores, trump, mode and turn seat go back to blank, so
    // fresh sets just the kept fields.
    d.ResetBackendData();
    Shelem::ProtectedData fresh;
    fresh.poolOfCards = d.poolOfCards;
    fresh.CurrentDealer = 1;
    fresh.LastTrickWinner = 2;
    fresh.TotalScoreTeam1 = 200;
    fresh.SetGameState(GameState::RoundFinished);
    EXPECT_EQ(d.Serialize(), fresh.Serialize());
}

TEST_F(ShelemRecordTest, DumpShowsTheWholeRecord) {
    d.poolOfCards = {1, 2};
    d.player2Cards = {48};
    d.player1PlayedCard = 48;
    d.player3Bid = 24;
    d.TotalScoreTeam2 = -20;
    const std::string dump = d.LogValues(true);
    // Strings that span several lines also fix the order of those fields. The dump numbers seats
    // from 0, so player2Cards appears as player1Cards; hands are shown as numbers, played cards by
    // name.
    for (const char* line :
         {"Backend server Logs\npoolOfCards=1 2\nplayer0Cards=\nplayer1Cards=48\n", "player0PlayedCard=Ace of Spades\n",
          "player1PlayedCard=NoCard\n", "CurrentTurnPlayerId=4\nCurrentGameState=Idle\nCurrentSuit=NoSuits\n",
          "CurrentTrump=NoSuits\nCurrentGameMode=Normal\nplayer0Bid=95\n", "player2Bid=24\n",
          "Team1Score=0\nTeam2Score=0\nTotalScoreTeam1=0\nTotalScoreTeam2=-20"})
        EXPECT_NE(dump.find(line), std::string::npos) << line;
    // The flag changes the heading, and a result of 0 means the dump starts with it.
    EXPECT_EQ(d.LogValues(false).rfind("Backend client Logs", 0), 0u);
}

}  // namespace
