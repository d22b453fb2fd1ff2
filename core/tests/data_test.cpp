/*
 * Checks the record that holds one round's cards, turn, trick and scores, and then the byte-list
 * helpers. The record tests act on a fresh PlainRecord, set its fields directly or through its
 * methods, and read back both the state and the number of errors the probe caught. Seats run from
 * 0 to 3, seat 4 stands for nobody, and 255 stands for no card. The helper tests need no engine:
 * they run each helper beside the standard library's form and demand equal results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/data/AbstractData.h"
#include "core/data/ShortLists.h"
#include "testing/DataTestSupport.h"
#include "platform/engine/Engine.h"

namespace {

using Cards = AbstractData::Cards;

// Members are built in the order written and destroyed in reverse, so app has to come first: scope
// and log both take a reference to it, and the record's errors are counted through log.
class DataTest : public ::testing::Test {
protected:
    engine::App app{{.echoLog = false}};
    engine::App::Scope scope{app};
    LogProbe log{app};
    PlainRecord d;
};

TEST_F(DataTest, NewRecordHoldsTheStartValues) {
    EXPECT_TRUE(d.RoundFinished());
    EXPECT_EQ(d.GetCurrentTurnPlayerId(), 4);
    EXPECT_EQ(d.GetLastTrickWinner(), 4);
    EXPECT_EQ(d.GetCurrentSuit(), Suits::NoSuits);
    EXPECT_EQ(d.GetCurrentTrump(), Suits::NoSuits);
    EXPECT_EQ(d.GetGameMode(), GameMode::Normal);
    EXPECT_EQ(d.GetGameState(), GameState::Idle);
    EXPECT_EQ(d.GetLastTrick(0), (Cards{255, 255, 255, 255}));
    for (int p = 0; p < 4; ++p) EXPECT_EQ(d.GetPlayedCard(p), 255);
}

// The step is (seat + 1) with the two low bits kept. From 3 it gives 4, which wraps to 0. From the
// nobody value 4 it gives 5, which becomes 1, the same answer as from seat 0.
TEST_F(DataTest, SwitchTurnKeepsTheTwoLowBits) {
    const std::vector<std::pair<int, int>> cases = {{4, 1}, {0, 1}, {1, 2}, {2, 3}, {3, 0}};
    for (auto [from, to] : cases) {
        d.SetCurrentTurnPlayerId(from);
        d.SwitchTurn();
        EXPECT_EQ(d.GetCurrentTurnPlayerId(), to) << "from " << from;
    }
}

TEST_F(DataTest, TrickCloseAndLastTrickRotation) {
    d.player1PlayedCard = 10;
    d.player2PlayedCard = 11;
    d.player3PlayedCard = 12;
    d.player4PlayedCard = 13;
    d.SetCurrentSuit(Suits::Clubs);
    // Closing the trick makes seat 2 both winner and next to play, clears the led suit and moves
    // the four played cards into the last trick.
    d.ResetTrickData(2);
    EXPECT_EQ(d.GetLastTrickWinner(), 2);
    EXPECT_EQ(d.GetCurrentTurnPlayerId(), 2);
    EXPECT_EQ(d.GetCurrentSuit(), Suits::NoSuits);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(d.GetPlayedCard(p), 255);
    EXPECT_EQ(d.GetLastTrick(0), (Cards{10, 11, 12, 13}));
    // The argument is the seat the list starts from: for seat 2 the stored 10, 11, 12, 13 are read
    // from index 2 and wrap round, giving 12, 13, 10, 11.
    EXPECT_EQ(d.GetLastTrick(2), (Cards{12, 13, 10, 11}));
    EXPECT_EQ(d.GetLastTrick(3), (Cards{13, 10, 11, 12}));
}

TEST_F(DataTest, ScoresByTeamWithRangeCheck) {
    struct Case {
        int player, score;
        int team1, team2;
        bool error;
    };
    // Even seats score for team 1 and odd seats for team 2. A score outside one byte is reported
    // but still stored, cut to its low eight bits: 300 - 256 = 44, and -1 becomes 255. Seat 7
    // changes neither team, and its valid score of 30 logs nothing.
    const std::vector<Case> cases = {
        {0, 25, 25, 0, false}, {2, 40, 40, 0, false}, {1, 300, 0, 44, true},
        {3, 255, 0, 255, false}, {7, 30, 0, 0, false}, {1, -1, 0, 255, true},
    };
    for (const Case& c : cases) {
        PlainRecord r;
        log.Clear();
        r.SetScore(c.player, c.score);
        EXPECT_EQ(r.Team1Score, c.team1) << c.player << "," << c.score;
        EXPECT_EQ(r.Team2Score, c.team2) << c.player << "," << c.score;
        EXPECT_EQ(log.Errors("invalid score " + std::to_string(c.score)), c.error ? 1 : 0);
        EXPECT_EQ(r.GetScore(c.player), c.player >= 0 && c.player <= 3 ? (c.player % 2 ? c.team2 : c.team1) : 0);
    }
    // The call returns the team's new total. Unlike round scores, totals may go below zero.
    EXPECT_EQ(d.AddToTotalScore(2, 120), 120);
    EXPECT_EQ(d.AddToTotalScore(9, -20), -20);  // any other number is team 2
    EXPECT_EQ(d.GetTotalScore(0), 120);
    EXPECT_EQ(d.GetTotalScore(3), -20);
    EXPECT_EQ(d.GetTotalScore(9), 0);
}

TEST_F(DataTest, HandsBySeatNumber) {
    d.AddCardValueToPlayer(7, 20, false);  // any other number means seat 0
    d.AddCardValuesToPlayer(7, {1, 2}, false);
    EXPECT_EQ(d.player1Cards, (Cards{20}));
    EXPECT_TRUE(d.player2Cards.empty() && d.player3Cards.empty() && d.player4Cards.empty());
    // The flag asks for a sort after adding. With false, the 4 below simply lands at the end, even
    // though the hand was in order before.
    d.AddCardValuesToPlayer(2, {9, 3, 5}, true);
    EXPECT_EQ(d.player3Cards, (Cards{3, 5, 9}));
    d.AddCardValueToPlayer(2, 4, false);
    EXPECT_EQ(d.player3Cards, (Cards{3, 5, 9, 4}));
    d.SortCards();
    EXPECT_EQ(d.player3Cards, (Cards{3, 4, 5, 9}));
    // Hands are joined in seat order, not by value, so seat 0's 20 comes before seat 2's lower
    // cards.
    EXPECT_EQ(d.CollectAllCards(), (Cards{20, 3, 4, 5, 9}));
    EXPECT_EQ(d.PlayerCards(2), &d.player3Cards);
    EXPECT_FALSE(d.RoundFinished());

    EXPECT_EQ(d.PlayerCards(5), nullptr);
    EXPECT_EQ(log.Errors("Player ID not found in protected data 5"), 1);
    // Without an argument the seat whose turn it is gets looked up; a new record has 4 there, so
    // there is no hand to return.
    EXPECT_EQ(d.PlayerCards(), nullptr) << "no seat has the turn";
}

TEST_F(DataTest, PlayCardMovesTheFirstCopyFromTheTurnSeat) {
    // The card 7 is held twice, so the test can tell removing one copy from removing both.
    d.player2Cards = {7, 9, 7};
    d.SetCurrentTurnPlayerId(1);
    d.PlayCard(7);
    EXPECT_EQ(d.player2PlayedCard, 7);
    EXPECT_EQ(d.player2Cards, (Cards{9, 7}));
    // A card the hand lacks still becomes the played card; the hand stays.
    d.PlayCard(40);
    EXPECT_EQ(d.player2PlayedCard, 40);
    EXPECT_EQ(d.player2Cards, (Cards{9, 7}));
    // No card is never played.
    d.PlayCard(255);
    EXPECT_EQ(d.player2PlayedCard, 40);
    EXPECT_EQ(log.Errors(), 1);

    log.Clear();
    // With nobody to play, the card must reach neither a hand nor a played slot; seat 1 still
    // shows 40 from before.
    d.SetCurrentTurnPlayerId(4);
    d.PlayCard(9);
    EXPECT_EQ(log.Errors("Invalid player"), 1);
    EXPECT_EQ(d.player2Cards, (Cards{9, 7}));
    for (int p = 0; p < 4; ++p) EXPECT_NE(d.GetPlayedCard(p), 9);
}

TEST_F(DataTest, PoolTakesOnlyCardBytes) {
    d.SetPoolOfCards({5, 6});
    d.AddToPoolOfCards(Cards{7, 255, 8});
    d.AddToPoolOfCards(static_cast<std::uint8_t>(53));
    d.AddToPoolOfCards(static_cast<std::uint8_t>(54));
    EXPECT_EQ(d.GetPoolOfCards(), (Cards{5, 6, 7, 8, 53}));
    // One error is for the 255 inside the list, whose neighbours 7 and 8 are still added, and one
    // for 54. The highest byte accepted is 53.
    EXPECT_EQ(log.Errors(), 2);
    d.SetPoolOfCards({1});
    EXPECT_EQ(d.GetPoolOfCards(), (Cards{1}));
    // A full pool does not finish a round while a hand holds a card.
    d.player4Cards = {2};
    EXPECT_FALSE(d.RoundFinished());
}

TEST_F(DataTest, ApplyDataKeepsTheRecordWhenTheFormIsBad) {
    PlainRecord src;
    src.poolOfCards = {1, 2, 3};
    src.player1Cards = {9, 8};
    src.TotalScoreTeam2 = -20;
    const auto bytes = src.GetData();
    EXPECT_TRUE(d.ApplyData(bytes));
    EXPECT_EQ(d.player1Cards, (Cards{9, 8}));
    EXPECT_EQ(d.TotalScoreTeam2, -20);

    // A different hand is put in first, so that a rejected form that had overwritten even this
    // part would show. The first bad form is one byte short, the second holds no bytes at all.
    d.player1Cards = {4};
    EXPECT_FALSE(d.ApplyData(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1)));
    EXPECT_FALSE(d.ApplyData(std::optional<std::vector<std::uint8_t>>{}));
    EXPECT_EQ(d.player1Cards, (Cards{4}));
}


// The word-wise compare and erase read overlapping words: every length, every changed or erased
// position, against the plain library forms.
TEST(ShortListsTest, CompareAndEraseMatchTheLibraryAtEveryLengthAndPlace) {
    for (std::size_t n = 0; n <= 24; ++n) {
        std::vector<std::uint8_t> a(n);
        // The largest value is 23 * 7 + 1 = 162, so nothing wraps and all bytes differ. An erase
        // at the wrong place therefore can't give the right list by luck.
        for (std::size_t i = 0; i < n; ++i) a[i] = static_cast<std::uint8_t>(i * 7 + 1);
        EXPECT_TRUE(short_lists::SameBytes(a.data(), a.data(), n)) << n;
        for (std::size_t at = 0; at < n; ++at) {
            auto b = a;
            b[at] ^= 0x40;
            EXPECT_FALSE(short_lists::SameBytes(a.data(), b.data(), n)) << n << " changed at " << at;
            auto mine = a, lib = a;
            short_lists::EraseAt(mine, mine.begin() + static_cast<std::ptrdiff_t>(at));
            lib.erase(lib.begin() + static_cast<std::ptrdiff_t>(at));
            EXPECT_EQ(mine, lib) << n << " erased at " << at;
        }
    }
}

// The membership test reads words that overlap and finds a byte in each at once: every length,
// every byte value asked, lists with neighbouring bytes (one bit, one step apart) and a zero.
TEST(ShortListsTest, ContainsMatchesTheLibraryFindAtEveryLengthForEveryByte) {
    using Fill = std::uint8_t (*)(std::size_t i, std::size_t n);
    // For n = 5 the last fill gives 255, 254, 0, 252, 251: a run of neighbours with the zero in
    // the middle.
    const Fill fills[] = {
        [](std::size_t i, std::size_t) { return static_cast<std::uint8_t>(i * 7 + 1); },
        [](std::size_t i, std::size_t) { return static_cast<std::uint8_t>(i % 2 ? 0x80 : 0x01); },
        [](std::size_t i, std::size_t n) { return static_cast<std::uint8_t>(i == n / 2 ? 0 : 255 - i); },
    };
    for (Fill fill : fills)
        for (std::size_t n = 0; n <= 24; ++n) {
            std::vector<std::uint8_t> a(n);
            for (std::size_t i = 0; i < n; ++i) a[i] = fill(i, n);
            // The counter is an int because a byte would wrap from 255 to 0 and the loop would not
            // end.
            for (int v = 0; v < 256; ++v) {
                const auto b = static_cast<std::uint8_t>(v);
                EXPECT_EQ(short_lists::Contains(a, b), std::find(a.begin(), a.end(), b) != a.end()) << n << " asked " << v;
            }
        }
}

// Hands are sorted from their byte mask when every byte is below 64 and none repeats; every other
// list keeps the library's sort. Both must give the library's order.
TEST(ShortListsTest, SortBytesGivesTheLibraryOrder) {
    // A 64-bit mask has one bit per value, so it can't hold 64 or more, nor tell two 5s from one.
    // The list with 63 and the one with 64 sit on either side of that limit.
    const std::vector<std::vector<std::uint8_t>> lists = {
        {},
        {7},
        {51, 0, 13, 52, 53, 26, 39, 12},
        {63, 1, 62, 2},
        {5, 5, 1},                // a repeated byte
        {200, 3, 64, 1, 255},     // bytes from 64 up
        {40, 30, 20, 10, 0, 45, 35, 25, 15, 5, 50, 44, 33, 22, 11, 1},
    };
    for (const auto& list : lists) {
        auto mine = list, lib = list;
        short_lists::SortBytes(mine);
        std::sort(lib.begin(), lib.end());
        EXPECT_EQ(mine, lib) << list.size() << " bytes";
    }
}

}  // namespace
