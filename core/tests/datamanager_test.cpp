/*
 * Drives the data manager through a whole round: records, shuffle, deal, card strength, hand
 * queries and scores. Each test gets a new manager for a 52-card solo game and may replace it with
 * Make. The bool at the end of many calls picks the record, true for the server's and false for
 * the client's; in a solo game both are one object. Shuffle and random-choice tests first script
 * the random source, then compare the exact cards and how many draws were used, so changing the
 * number or order of draws breaks them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "core/cards/Card.h"
#include "core/data/AbstractDataManager.h"
#include "testing/DataTestSupport.h"
#include "platform/engine/Engine.h"

namespace {

using Cards = AbstractData::Cards;

// Cards 0 to n - 1 in ascending order. card % 4 is the suit (0 Spades, 1 Diamonds, 2 Clubs, 3
// Hearts) and card / 4 the rank from Two upwards, so 3 is the Two of Hearts and 48 to 51 are the
// Aces. 52 and 53 are the jokers.
Cards Deck(int n) {
    Cards d(static_cast<std::size_t>(n));
    std::iota(d.begin(), d.end(), std::uint8_t{0});
    return d;
}
// Joins the draws of a cut with those of the full shuffle that is expected to follow it. The first
// list is taken by value, so the caller's stays as it was.
std::vector<double> Concat(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class DataManagerTest : public ::testing::Test {
protected:
    void SetUp() override { Make(52, true); }
    // A second call points dm at a new manager with new records. Whatever a test set on the
    // earlier one is gone, so call this before any other setup.
    void Make(int cards, bool solo) {
        dm = engine::GameObject::Create("data")->AddComponent<PlainDataManager>();
        dm->initialize(cards, solo);
    }
    engine::Random& rng() { return app.random(); }
    // Counts draws from a reading taken earlier; the caller has to store DrawCount before the call
    // under test.
    int DrawsSince(std::uint64_t before) { return static_cast<int>(rng().DrawCount() - before); }

    engine::App app{{.echoLog = false}};
    engine::App::Scope scope{app};
    LogProbe log{app};
    // Filled by SetUp, which runs after app and scope are built. The fixture does not delete it.
    PlainDataManager* dm = nullptr;
};

// ---------------------------------------------------------------- records

TEST_F(DataManagerTest, SinglePlayerSharesOneRecordOnlineKeepsTwo) {
    EXPECT_EQ(dm->Data, dm->ClientData);
    dm->SetCurrentTurnPlayer(2);
    dm->SetGameState(GameState::DealCards);
    EXPECT_EQ(dm->GetCurrentTurnPlayer(false), 2);
    EXPECT_EQ(dm->GetGameState(false), GameState::DealCards);

    // Online, a write goes to the server's record alone. The client still reads 4, the nobody
    // value, until the sync copies the state over.
    Make(52, false);
    EXPECT_NE(dm->Data, dm->ClientData);
    dm->SetCurrentTurnPlayer(FakeSeat{3});
    EXPECT_EQ(dm->GetCurrentTurnPlayer(true), 3);
    EXPECT_EQ(dm->GetCurrentTurnPlayer(false), 4);
    dm->SyncServerDataToClient();
    EXPECT_EQ(dm->GetCurrentTurnPlayer(false), 3);
}

TEST_F(DataManagerTest, ApplyDataLoadsTheChosenRecordAndRejectsBadForms) {
    Make(52, false);
    PlainRecord src;
    src.player2Cards = {4, 8};
    src.CurrentGameState = 12;
    EXPECT_TRUE(dm->ApplyData(src.Serialize(), false));
    EXPECT_EQ(*dm->PlayerCards(1, false), (Cards{4, 8}));
    // The form was loaded into the client's record, so the server's hand for the same seat must
    // still be empty.
    EXPECT_TRUE(dm->PlayerCards(1, true)->empty());
    EXPECT_FALSE(dm->ApplyData(std::optional<std::vector<std::uint8_t>>{}, true));
    src.CurrentGameState = 18;  // past the last state
    EXPECT_FALSE(dm->ApplyData(src.Serialize(), false));
    // 12 from the first, accepted form is still there, which shows that the rejected one left the
    // state alone.
    EXPECT_EQ(dm->GetGameState(false), GameState::TurnSelectingCard);
    ASSERT_TRUE(dm->GetSerializedData().has_value());
    EXPECT_EQ(*dm->GetSerializedData(), dm->Data->Serialize());
}

// ---------------------------------------------------------------- shuffle

TEST_F(DataManagerTest, EmptyPoolGetsAFullShuffle) {
    rng().Script(LcgDraws(52));
    const auto before = rng().DrawCount();
    dm->Shuffle(-1);
    // Placing 52 cards at random takes 51 draws, as the last card has no choice left. The order
    // below starts with 40 and ends with 22, and later tests use those two cards to recognise this
    // same full shuffle.
    EXPECT_EQ(DrawsSince(before), 51);
    EXPECT_EQ(dm->DrawPoolOfCards(true),
              (Cards{40, 28, 32, 36, 39, 42, 24, 11, 5,  48, 7,  35, 9,  44, 43, 19, 27, 12,
                     33, 23, 13, 6,  15, 46, 1,  50, 25, 10, 17, 31, 29, 41, 3,  37, 14, 51,
                     8,  4,  20, 26, 21, 2,  16, 47, 0,  38, 30, 49, 18, 34, 45, 22}));
    EXPECT_EQ(log.Errors(), 0) << "an empty pool is the normal first round";
}

TEST_F(DataManagerTest, FullShuffleOf54Cards) {
    Make(54, true);
    rng().Script(LcgDraws(54));
    dm->Shuffle(-1);
    // This order starts with 1, which the 54-card test further down uses as its sign that a full
    // shuffle took place.
    EXPECT_EQ(dm->DrawPoolOfCards(true),
              (Cards{1,  46, 48, 7,  28, 2,  9,  31, 21, 25, 11, 38, 36, 40, 33, 19, 50, 53,
                     17, 51, 5,  29, 44, 27, 15, 41, 3,  39, 37, 18, 35, 16, 26, 10, 49, 43,
                     14, 30, 52, 8,  12, 4,  45, 20, 22, 42, 13, 32, 47, 24, 34, 0,  23, 6}));
}

TEST_F(DataManagerTest, WholeDeckIsCutAndItsAcesReplaced) {
    dm->SetPoolOfCards(Deck(52));
    // count of the first cut, count of the third, then places for the Aces 51, 50, 49, 48.
    rng().Script({20, 5, 0, 51, 10, 30});
    const auto before = rng().DrawCount();
    dm->Shuffle(-1);
    // Two cut counts and four Ace places make six draws.
    EXPECT_EQ(DrawsSince(before), 6) << "the absent jokers draw nothing";
    // The cuts leave 0 to 19 and 20 to 32 with their places swapped. Then each Ace goes to its
    // drawn index: 51 to 0, 50 to 51, 49 to 10 and 48 to 30.
    EXPECT_EQ(dm->DrawPoolOfCards(true),
              (Cards{51, 20, 21, 22, 23, 24, 25, 26, 27, 28, 49, 29, 30, 31, 32, 0,  1,  2,
                     3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 48, 15, 16, 17, 18, 19,
                     33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 50}));
    EXPECT_FALSE(log.Has("HandTooGood"));
}

TEST_F(DataManagerTest, RiffleFlagOrSeedForcesAFullShuffleAndIsCleared) {
    // A whole deck would normally be cut, which takes six draws. Seeing 51 draws therefore proves
    // that the flag forced the other path.
    dm->SetPoolOfCards(Deck(52));
    dm->RiffleShuffle = true;
    rng().Script(LcgDraws(52));
    const auto before = rng().DrawCount();
    dm->Shuffle(-1);
    EXPECT_EQ(DrawsSince(before), 51);
    EXPECT_FALSE(dm->RiffleShuffle);
    EXPECT_EQ(dm->DrawPoolOfCards(true)[0], 40);

    // A seed makes the shuffle repeatable whatever the pool held.
    dm->Shuffle(7);
    const Cards first = dm->DrawPoolOfCards(true);
    // The pool is spoiled between the two seeded calls, so an equal result can only come from the
    // seed.
    dm->SetPoolOfCards({3, 2, 1});
    dm->Shuffle(7);
    EXPECT_EQ(dm->DrawPoolOfCards(true), first);
    EXPECT_FALSE(dm->RiffleShuffle);
    // Sorting a copy and comparing it with the full deck shows that no card was lost or doubled.
    Cards sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, Deck(52));
}

TEST_F(DataManagerTest, PoolThatIsNotOneWholeDeckIsReshuffled) {
    struct Case {
        Cards pool;
        const char* error;
    };
    // Each pool breaks one rule. The first is a card short. The others keep 52 entries: one has 48
    // twice, one holds a joker that a 52-card deck lacks, and one holds the no-card byte.
    Cards short51 = Deck(52);
    short51.pop_back();
    Cards dup = Deck(52);
    dup[5] = 48;
    Cards joker = Deck(52);
    joker[0] = 52;
    Cards noCard = Deck(52);
    noCard[0] = 255;
    const std::vector<Case> cases = {
        {short51, "Number of pool cards is 51"},
        {dup, "Critical error: found two Ace of Spades cards in the pool"},
        {joker, "is not in the deck"},
        {noCard, "is not in the deck"},
    };
    for (const Case& c : cases) {
        log.Clear();
        // Written straight to the field, so the bad bytes reach Shuffle without passing the checks
        // made when cards are added.
        dm->Data->poolOfCards = c.pool;
        rng().Script(LcgDraws(52));
        const auto before = rng().DrawCount();
        dm->Shuffle(-1);
        // The full shuffle starts from a fresh deck, so the broken pool leaves no trace: the draws
        // and the first card match those of an empty pool.
        EXPECT_EQ(DrawsSince(before), 51) << c.error;
        EXPECT_EQ(log.Errors(c.error), 1) << c.error;
        EXPECT_EQ(dm->DrawPoolOfCards(true)[0], 40) << c.error;
    }
}

TEST_F(DataManagerTest, HandTooGoodTriggersAFullShuffle) {
    // After cuts of 13 and 13 and the Aces put back in place, positions 40..51 hold ten Spades.
    dm->SetPoolOfCards({21, 22, 23, 25, 26, 27, 29, 30, 31, 33, 34, 35, 37, 3,  5,  6,  7, 9,
                        10, 11, 13, 14, 15, 17, 18, 19, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
                        48, 49, 50, 51, 0,  4,  8,  12, 16, 20, 24, 28, 32, 36, 1,  2});
    // Aces 51, 50, 49 and 48 go to places 39 down to 36, just below the tested block. That leaves
    // 0, 4, 8 and so on up to 36 at positions 40 to 49, ten Spades in one hand of twelve.
    rng().Script(Concat({13, 13, 39, 38, 37, 36}, LcgDraws(52)));
    const auto before = rng().DrawCount();
    dm->Shuffle(-1);
    EXPECT_TRUE(log.Has("HandTooGood"));
    // The six draws of the cut are spent before the hands are judged, so the full shuffle reads
    // the script from its seventh value.
    EXPECT_EQ(DrawsSince(before), 6 + 51);
    EXPECT_EQ(dm->DrawPoolOfCards(true)[0], 40);
    EXPECT_EQ(dm->DrawPoolOfCards(true).back(), 22);
}

TEST_F(DataManagerTest, TenSpadesOverTwoHandsAreKept) {
    dm->SetPoolOfCards({18, 19, 21, 22, 23, 25, 26, 27, 29, 30, 31, 33, 34, 1,  2,  3,  5,  6,
                        7,  9,  10, 11, 13, 14, 15, 17, 35, 37, 0,  4,  8,  12, 16, 38, 39, 40,
                        41, 42, 43, 44, 20, 24, 28, 32, 36, 45, 46, 47, 48, 49, 50, 51});
    // The Aces already lie at 48 to 51 and are put back there, so the cuts alone change the order:
    // the first 13 cards and the next 13 trade places.
    rng().Script({13, 13, 51, 50, 49, 48});
    dm->Shuffle(-1);
    // Blocks of twelve are counted back from the end of the pool, as the deal takes them.
    // Positions 28 to 39 hold seven Spades and 40 to 51 hold six, so neither hand is too strong,
    // though the ten low ones lie side by side apart from the cards between them.
    EXPECT_FALSE(log.Has("HandTooGood"));
    EXPECT_EQ(dm->DrawPoolOfCards(true),
              (Cards{1,  2,  3,  5,  6,  7,  9,  10, 11, 13, 14, 15, 17, 18, 19, 21, 22, 23,
                     25, 26, 27, 29, 30, 31, 33, 34, 35, 37, 0,  4,  8,  12, 16, 38, 39, 40,
                     41, 42, 43, 44, 20, 24, 28, 32, 36, 45, 46, 47, 48, 49, 50, 51}));
}

TEST_F(DataManagerTest, JokersCountIntoEverySuitOfA54CardHand) {
    Make(54, true);
    // Eight Hearts and both jokers end in the first tested block (42..53).
    dm->SetPoolOfCards({22, 24, 25, 26, 28, 29, 30, 32, 33, 34, 35, 36, 37, 2,  4,  5,  6,  8,
                        9,  10, 12, 13, 14, 16, 17, 18, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
                        48, 49, 50, 51, 3,  7,  11, 15, 19, 23, 27, 31, 52, 53, 0,  1,  20, 21});
    // The jokers are placed before the Aces, at 51 and 50. The Aces then take 41 down to 38, which
    // keeps the eight Hearts at 42 to 49. Eight Hearts and two jokers count as ten of one suit.
    rng().Script(Concat({13, 13, 51, 50, 41, 40, 39, 38}, LcgDraws(54)));
    const auto before = rng().DrawCount();
    dm->Shuffle(-1);
    EXPECT_TRUE(log.Has("HandTooGood"));
    EXPECT_EQ(DrawsSince(before), 8 + 53) << "both jokers and four Aces are re-placed";
    EXPECT_EQ(dm->DrawPoolOfCards(true)[0], 1);
}

// ---------------------------------------------------------------- deal

TEST_F(DataManagerTest, DealTakesThePoolsLastCardsInOrder) {
    dm->SetPoolOfCards({10, 11, 12, 13, 14, 15, 16});
    // Cards leave from the end of the pool but keep their order, so the hand reads 14, 15, 16 and
    // not the reverse. With true in the next deal, the whole hand is sorted, not just the new
    // cards.
    dm->DealCardsToPlayer(FakeSeat{1}, 3, false);
    EXPECT_EQ(*dm->PlayerCards(1, true), (Cards{14, 15, 16}));
    dm->DealCardsToPlayer(1, 2, true);
    EXPECT_EQ(*dm->PlayerCards(1, true), (Cards{12, 13, 14, 15, 16}));
    EXPECT_EQ(dm->DrawPoolOfCards(true), (Cards{10, 11}));
    dm->DealCardsToPlayer(2, 3, false);  // more than the pool holds
    EXPECT_EQ(log.Errors(), 1);
    // A deal that asks for too much takes nothing, instead of handing out the two cards left.
    EXPECT_EQ(dm->DrawPoolOfCards(true), (Cards{10, 11}));

    // The widow joins the contract holder's hand sorted and stays in the pool.
    dm->SetPoolOfCards({40, 2, 30, 1});
    dm->AddWidowCardsValuesToPlayer(0, 4);
    EXPECT_EQ(*dm->PlayerCards(0, true), (Cards{1, 2, 30, 40}));
    EXPECT_EQ(dm->DrawPoolOfCards(true).size(), 4u);
    EXPECT_EQ(log.Errors(), 1);
    // Unlike a deal, asking for six widow cards out of four logs an error and still gives the
    // four.
    dm->AddWidowCardsValuesToPlayer(3, 6);
    EXPECT_EQ(log.Errors("Ground has 4 cards"), 1);
    EXPECT_EQ(dm->PlayerCards(3, true)->size(), 4u);
}

TEST_F(DataManagerTest, ShelemDealGivesTheDealerTheLastTwelve) {
    rng().Script(LcgDraws(52));
    dm->Shuffle(-1);
    const Cards pool = dm->DrawPoolOfCards(true);
    const int dealer = 2;
    // The dealer is served first and each seat takes twelve from the end, in the order 2, 3, 0, 1.
    // Seat 1 comes last and gets indexes 4 to 15, and the first four cards remain as the widow.
    for (int i = 0; i < 4; ++i) dm->DealCardsToPlayer((dealer + i) % 4, 12, false);
    EXPECT_EQ(*dm->PlayerCards(dealer, true), Cards(pool.end() - 12, pool.end()));
    EXPECT_EQ(*dm->PlayerCards(1, true), Cards(pool.begin() + 4, pool.begin() + 16));
    EXPECT_EQ(dm->DrawPoolOfCards(true), Cards(pool.begin(), pool.begin() + 4));
}

// ---------------------------------------------------------------- strength

TEST_F(DataManagerTest, CardValueUnderEveryModeTrumpAndLedSuit) {
    struct Case {
        GameMode mode;
        Suits trump, led;
        std::uint8_t card;
        int value;
    };
    // A trump adds 100 to the card's own strength and following the led suit adds 50. The Two of
    // Hearts as trump is 2 + 100, the Ace of Clubs following is 14 + 50, and the jokers count 15
    // and 16. Naras turns the ranks round, from 13 for a Two to 1 for an Ace. AceNaras puts the
    // Ace at 13, the Two at 12 and the King at 1, so the King following gives 51.
    const std::vector<Case> cases = {
        {GameMode::Normal, Suits::Hearts, Suits::Clubs, 3, 102},     // Two of Hearts, trump
        {GameMode::Normal, Suits::Hearts, Suits::Clubs, 50, 64},     // Ace of Clubs follows
        {GameMode::Normal, Suits::Hearts, Suits::Clubs, 48, 14},     // Ace of Spades, off suit
        {GameMode::Normal, Suits::Hearts, Suits::Clubs, 53, 116},    // red joker is trump
        {GameMode::Normal, Suits::Hearts, Suits::Clubs, 52, 115},
        {GameMode::Normal, Suits::Hearts, Suits::NoSuits, 48, 64},   // nothing led: any card
        {GameMode::Normal, Suits::NoSuits, Suits::Clubs, 53, 116},   // no trump: joker's NoSuits
        {GameMode::Saras, Suits::NoSuits, Suits::Diamonds, 49, 64},
        {GameMode::Saras, Suits::NoSuits, Suits::Diamonds, 50, 14},
        {GameMode::Naras, Suits::NoSuits, Suits::Clubs, 2, 63},      // Two of Clubs
        {GameMode::Naras, Suits::NoSuits, Suits::Clubs, 50, 51},     // Ace of Clubs
        {GameMode::Naras, Suits::NoSuits, Suits::Clubs, 0, 13},
        {GameMode::AceNaras, Suits::NoSuits, Suits::Spades, 48, 63}, // Ace highest
        {GameMode::AceNaras, Suits::NoSuits, Suits::Spades, 0, 62},  // then Two
        {GameMode::AceNaras, Suits::NoSuits, Suits::Spades, 44, 51}, // King lowest
        {GameMode::AceNaras, Suits::NoSuits, Suits::Spades, 45, 1},
    };
    for (const Case& c : cases) {
        dm->SetGameMode(c.mode);
        dm->SetCurrentTrump(c.trump);
        EXPECT_EQ(dm->GetCardValue(c.card, c.led), c.value)
            << ToString(c.mode) << " trump " << ToString(c.trump) << " led " << ToString(c.led) << " card "
            << static_cast<int>(c.card);
    }
    EXPECT_EQ(log.Errors(), 0);
}

TEST_F(DataManagerTest, CardValueErrors) {
    EXPECT_EQ(dm->GetCardValue(static_cast<std::uint8_t>(255), Suits::Clubs), -1);
    // Seat 1 has played nothing, so its slot holds 255 and the call ends in the same error as the
    // line above.
    EXPECT_EQ(dm->GetCardValue(FakeSeat{1}, true), -1);
    EXPECT_EQ(log.Errors("Trying to get the card value of current player but it has not played card yet"), 2);
    log.Clear();
    dm->SetGameMode(GameMode::Naras);
    EXPECT_EQ(dm->GetCardValue(static_cast<std::uint8_t>(53), Suits::Clubs), -1);
    EXPECT_EQ(log.Errors(), 1) << "a joker has no Naras strength";
}

TEST_F(DataManagerTest, CardValueOfASeatReadsTheLedSuitOfTheChosenRecord) {
    Make(52, false);
    dm->SetCurrentTrump(Suits::Hearts);
    dm->Data->player2PlayedCard = 50;
    dm->ClientData->player2PlayedCard = 50;
    dm->SetCurrentSuit(Suits::Clubs);
    // The two records are given different led suits for the same played card. The Ace of Clubs
    // follows on the server's side, 14 + 50 = 64, and is off suit on the client's, 14.
    dm->ClientData->SetCurrentSuit(Suits::Spades);
    EXPECT_EQ(dm->GetCardValue(1, true), 64);
    EXPECT_EQ(dm->GetCardValue(1, false), 14);
    // The turn number is the count of cards on the table in the chosen record, so a card set for
    // the server alone raises only the server's count.
    EXPECT_EQ(dm->GetTurn(true), 1);
    dm->Data->player4PlayedCard = 3;
    EXPECT_EQ(dm->GetTurn(true), 2);
    EXPECT_EQ(dm->GetTurn(false), 1);
    EXPECT_EQ(dm->GetPlayedCard(FakeSeat{3}, true), 3);
    EXPECT_EQ(dm->GetPlayedCard(static_cast<const FakeSeat*>(nullptr), true), 255);
}

TEST_F(DataManagerTest, ReadingTheServerTrumpSetsTheJokersSuit) {
    Make(52, false);
    dm->SetCurrentTrump(Suits::Diamonds);
    EXPECT_EQ(Card::TrumpSuit(), Suits::Diamonds);
    dm->ClientData->SetCurrentTrump(Suits::Spades);
    // The jokers' suit is one value shared by all cards, not kept per record. It is cleared here
    // so that the next two reads show which of them writes it: the client's read leaves it alone,
    // the server's sets it again.
    Card::TrumpSuit() = Suits::NoSuits;
    EXPECT_EQ(dm->GetCurrentTrump(false), Suits::Spades);
    EXPECT_EQ(Card::TrumpSuit(), Suits::NoSuits);
    EXPECT_EQ(dm->GetCurrentTrump(true), Suits::Diamonds);
    EXPECT_EQ(Card::TrumpSuit(), Suits::Diamonds);
}

// ---------------------------------------------------------------- hand queries

TEST_F(DataManagerTest, BestSuitKeepsTheFirstSuitToReachTheCount) {
    struct Case {
        Cards hand;
        Suits trump;
        Suits best;
    };
    // A later suit has to beat the best count, not just equal it. In 0, 3, 4, 7 Spades reach two
    // at the third card and Hearts only at the fourth, so Spades stay. In the joker hands Diamonds
    // and Clubs have two cards each, and the jokers lift the trump to four.
    const std::vector<Case> cases = {
        {{0, 3, 4, 7}, Suits::NoSuits, Suits::Spades},       // Spades reaches 2 first
        {{3, 0, 7, 4}, Suits::NoSuits, Suits::Hearts},
        {{1, 2, 5, 10, 52, 53}, Suits::Diamonds, Suits::Diamonds},  // jokers take the trump
        {{1, 2, 5, 10, 52, 53}, Suits::Clubs, Suits::Clubs},
        {{}, Suits::NoSuits, Suits::NoSuits},
    };
    for (const Case& c : cases) {
        dm->Data->player2Cards = c.hand;
        dm->SetCurrentTrump(c.trump);
        EXPECT_EQ(dm->BestSuit(FakeSeat{1}), c.best) << ToString(c.trump);
    }
}

TEST_F(DataManagerTest, SuitQueriesCountJokersAsTrump) {
    dm->Data->player1Cards = {1, 5, 50, 52, 53};
    dm->SetCurrentTrump(Suits::Hearts);
    EXPECT_EQ(dm->SuitCount(Suits::Diamonds, 0), 2);
    // The hand has no Heart of its own; both cards counted are jokers. For the same reason no card
    // is left with NoSuits in the last check.
    EXPECT_EQ(dm->SuitCount(Suits::Hearts, 0), 2);
    EXPECT_TRUE(dm->HasSuit(0, Suits::Hearts));
    EXPECT_TRUE(dm->HasSuit(FakeSeat{0}, Suits::Clubs));
    EXPECT_FALSE(dm->HasSuit(0, Suits::Spades));
    EXPECT_FALSE(dm->HasSuit(0, Suits::NoSuits));

    dm->Data->player1Cards = {50, 51};
    EXPECT_EQ(dm->GetCard(0, Suits::NoSuits, Ranks::Ace, false), 50);
    EXPECT_EQ(dm->GetCard(0, Suits::Hearts, Ranks::Ace, false), 51);
    EXPECT_EQ(dm->GetCard(0, Suits::Spades, Ranks::Ace, true), 255);
    dm->Data->player1Cards = {51, 50};
    // With no suit named, the flag decides between the two Aces. False gives 50 in either hand
    // order, while true gives 51, the Ace of the trump suit, from this one.
    EXPECT_EQ(dm->GetCard(0, Suits::NoSuits, Ranks::Ace, false), 50);
    EXPECT_EQ(dm->GetCard(0, Suits::NoSuits, Ranks::Ace, true), 51);
    EXPECT_EQ(dm->GetRandomSuitFromPlayer(0), Suits::Hearts);
}

TEST_F(DataManagerTest, SortedHandGroupsBySuitWithJokersAtTheTrump) {
    dm->Data->player1Cards = {0, 1, 3, 4, 6, 52, 53};
    // The groups run Spades, Diamonds, Clubs, Hearts, with ranks rising inside each. Without a
    // trump the jokers go last; with Diamonds as trump they move up behind the 1.
    EXPECT_EQ(dm->PlayerCardsSorted(0), (Cards{0, 4, 1, 6, 3, 52, 53}));
    dm->SetCurrentTrump(Suits::Diamonds);
    EXPECT_EQ(dm->PlayerCardsSorted(FakeSeat{0}), (Cards{0, 4, 1, 52, 53, 6, 3}));
}

TEST_F(DataManagerTest, SelectFirstCardFollowsTheLedSuit) {
    // The call takes no seat and reads the one whose turn it is, so the turn must be set before
    // the hand is asked for.
    dm->SetCurrentTurnPlayer(2);
    dm->Data->player3Cards = {0, 6, 10, 52};
    dm->SetCurrentSuit(Suits::Diamonds);
    EXPECT_EQ(dm->SelectFirstCard(true), 0) << "no Diamond: the first card";
    dm->SetCurrentSuit(Suits::Clubs);
    EXPECT_EQ(dm->SelectFirstCard(true), 6);
    dm->SetCurrentSuit(Suits::NoSuits);
    EXPECT_EQ(dm->SelectFirstCard(true), 52) << "without a trump the joker's suit is NoSuits";
    dm->Data->player3Cards.clear();
    EXPECT_EQ(dm->SelectFirstCard(true), 255);
    EXPECT_EQ(log.Errors("Player[2] has no card"), 1);
}

TEST_F(DataManagerTest, SelectRandomCardDrawsTheIndexThenTheSuit) {
    struct Case {
        Cards hand;
        Suits led, trump;
        int leader;
        std::vector<double> draws;
        std::uint8_t card;
        int drawsUsed;
    };
    Cards twelve = {0, 4, 8, 12, 16, 20, 24, 1, 5, 3, 7, 11};  // 7 Spades, 2 Diamonds, 3 Hearts
    // The first draw picks an index in the whole hand. If a suit must be followed and the hand has
    // it, a second draw picks among those cards: with Diamonds led, draw 2 out of 1, 5, 9 gives 9.
    // Without that suit the first pick stands, so draw 4 gives card 2. The leader's opening play
    // from twelve cards draws among the trumps 3, 7, 11, even though Spades are the longer suit.
    const std::vector<Case> cases = {
        {{0, 1, 5, 9, 2}, Suits::Diamonds, Suits::NoSuits, 4, {4, 2}, 9, 2},   // third Diamond
        {{0, 1, 5, 9, 2}, Suits::Hearts, Suits::NoSuits, 4, {4}, 2, 1},        // none: the index
        {{0, 1, 5, 9, 2}, Suits::NoSuits, Suits::NoSuits, 4, {3}, 9, 1},
        {{0, 3, 52}, Suits::Hearts, Suits::Hearts, 4, {0, 1}, 52, 2},          // joker follows trump
        {twelve, Suits::NoSuits, Suits::Hearts, 1, {0, 2}, 11, 2},             // first lead: a trump
        {twelve, Suits::NoSuits, Suits::Hearts, 3, {5}, 20, 1},                // not the leader
    };
    for (const Case& c : cases) {
        dm->leader = c.leader;
        dm->Data->player2Cards = c.hand;
        dm->SetCurrentSuit(c.led);
        dm->SetCurrentTrump(c.trump);
        // Scripted afresh for each case, so draws left over from one can't leak into the next.
        rng().Script(c.draws);
        const auto before = rng().DrawCount();
        EXPECT_EQ(dm->SelectRandomCard(1), c.card) << ToString(c.led);
        EXPECT_EQ(DrawsSince(before), c.drawsUsed);
    }
    EXPECT_TRUE(log.Has("Selected suit for first play Hearts"));
    dm->Data->player2Cards.clear();
    EXPECT_EQ(dm->SelectRandomCard(1), 255);
    EXPECT_EQ(log.Errors("has no card"), 1);
}

// ---------------------------------------------------------------- scores and leader

TEST_F(DataManagerTest, ScoresThroughTheManager) {
    dm->AddToScore(0, 30);
    dm->AddToScore(2, 15);
    dm->AddToScore(3, 5);
    // Seats 0 and 2 share a team, so 30 + 15 is read back from either. Seat 1 reads the 5 that
    // seat 3 scored.
    EXPECT_EQ(dm->GetScore(0, true), 45);
    EXPECT_EQ(dm->GetScore(1, false), 5);
    dm->AddToScore(6, 300);  // no seat: only the range check
    EXPECT_EQ(log.Errors("invalid score 300"), 1);
    EXPECT_EQ(dm->GetScore(6, true), 0);
    EXPECT_EQ(dm->AddToTotalScore(FakeSeat{1}, 40), 40);
    EXPECT_EQ(dm->GetTotalScore(FakeSeat{3}, true), 40);
    EXPECT_EQ(dm->GetTotalScore(0, true), 0);
}

TEST_F(DataManagerTest, FirstCardIsTheContractHoldersFullHand) {
    dm->leader = 1;
    // Twelve cards are a full hand here; taking away a single one below ends the first-card state.
    dm->Data->player2Cards = Deck(12);
    EXPECT_TRUE(dm->IsItFirstCard(FakeSeat{1}));
    EXPECT_FALSE(dm->IsItFirstCard(2));
    dm->Data->player2Cards.pop_back();
    EXPECT_FALSE(dm->IsItFirstCard(1));
    EXPECT_EQ(dm->GetCardPureValue(48), 14);
    dm->PlayCard(255);
    dm->AddToPoolOfCards(static_cast<std::uint8_t>(255));
    EXPECT_TRUE(dm->DrawPoolOfCards(true).empty());
    // Empty played slots hold 255 too, so a plain comparison with the slots would call this card
    // played.
    EXPECT_FALSE(dm->IsThisCardPlayed(255));
}

}  // namespace
