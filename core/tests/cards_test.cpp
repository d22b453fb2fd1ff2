/*
 * Checks the one-byte card code and the Card object built on it: reading rank, suit and score out
 * of a byte, composing a byte from rank and suit, describing it and sorting by it. Jokers are the
 * exception, because their suit is the trump suit, which is kept per app. The tests therefore run
 * inside their own app and set the trump before reading a joker. Errors are reported through the
 * log, so a probe on that app counts them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/cards/Card.h"
#include "testing/DataTestSupport.h"
#include "platform/engine/Engine.h"

namespace {

// Members are built from top to bottom: the app, the scope that makes it current, then the probe
// on its log. A new app for each test also means the trump starts as NoSuits.
class CardsTest : public ::testing::Test {
protected:
    engine::App app{{.echoLog = false}};
    engine::App::Scope scope{app};
    LogProbe log{app};
};

TEST_F(CardsTest, ByteFunctionsReadEveryKindOfByte) {
    struct Case {
        std::uint8_t value;
        Suits trump;
        Ranks rank;
        Suits suit;
        int score;
        int errors;  // logged by GetRank + GetSuit + GetScore together
    };
    // Below 52 a byte is rank times four plus suit, with ranks counted from Two at 0 and suits
    // ordered Spades, Diamonds, Clubs, Hearts. So 13 is 3 * 4 + 1, the Five of Diamonds, and 35 is
    // 8 * 4 + 3, the Ten of Hearts. The last row shows that an invalid byte does not take the
    // trump suit.
    const std::vector<Case> cases = {
        {0, Suits::NoSuits, Ranks::Two, Suits::Spades, 0, 0},
        {3, Suits::NoSuits, Ranks::Two, Suits::Hearts, 0, 0},
        {13, Suits::NoSuits, Ranks::Five, Suits::Diamonds, 5, 0},
        {35, Suits::NoSuits, Ranks::Ten, Suits::Hearts, 10, 0},
        {48, Suits::NoSuits, Ranks::Ace, Suits::Spades, 10, 0},
        {51, Suits::NoSuits, Ranks::Ace, Suits::Hearts, 10, 0},
        {45, Suits::NoSuits, Ranks::King, Suits::Diamonds, 0, 0},
        {52, Suits::NoSuits, Ranks::JokerB, Suits::NoSuits, 15, 0},
        {53, Suits::Clubs, Ranks::JokerR, Suits::Clubs, 20, 0},
        {52, Suits::Hearts, Ranks::JokerB, Suits::Hearts, 15, 0},
        // GetRank and GetSuit log once each; GetScore logs its own line and GetRank's again.
        {255, Suits::NoSuits, Ranks::NoRanks, Suits::NoSuits, 0, 4},
        {60, Suits::Clubs, Ranks::NoRanks, Suits::NoSuits, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.value));
        // Cleared per case, so the count covers just the three calls below.
        log.Clear();
        // The trump must be set before GetSuit runs, since a joker's suit is read from it at that
        // moment.
        Card::TrumpSuit() = c.trump;
        EXPECT_EQ(Card::GetRank(c.value), c.rank);
        EXPECT_EQ(Card::GetSuit(c.value), c.suit);
        EXPECT_EQ(Card::GetScore(c.value), c.score);
        EXPECT_EQ(log.Errors(), c.errors);
    }
    log.Clear();
    Card::GetRank(255);
    Card::GetSuit(255);
    EXPECT_EQ(log.Errors("Getting Rank of invalid card value"), 1);
    EXPECT_EQ(log.Errors("Getting Suit of invalid card value"), 1);
    log.Clear();
    Card::GetScore(255);
    // One line comes from GetScore and one from its call to GetRank; the text filter below picks
    // out the first.
    EXPECT_EQ(log.Errors(), 2);
    EXPECT_EQ(log.Errors("Getting score of invalid card value"), 1);
}

TEST_F(CardsTest, GetValueBuildsBytesAndRefusesNoSuit) {
    // Jokers ignore the suit passed in, so even NoSuits is accepted for them without an error.
    EXPECT_EQ(Card::GetValue(Ranks::JokerR, Suits::Spades), 53);
    EXPECT_EQ(Card::GetValue(Ranks::JokerR, Suits::NoSuits), 53);
    EXPECT_EQ(Card::GetValue(Ranks::JokerB, Suits::Hearts), 52);
    EXPECT_EQ(Card::GetValue(Ranks::Ace, Suits::Hearts), 51);
    EXPECT_EQ(Card::GetValue(Ranks::Two, Suits::Spades), 0);
    EXPECT_EQ(log.Errors(), 0);
    // An ordinary rank cannot be placed without a suit: the result is the no-card byte 255 and one
    // logged error.
    EXPECT_EQ(Card::GetValue(Ranks::Queen, Suits::NoSuits), 255);
    EXPECT_EQ(log.Errors("There is no value for suits.nosuit"), 1);
    // Every real card round-trips through its rank and suit.
    for (int b = 0; b < 52; ++b) {
        const auto v = static_cast<std::uint8_t>(b);
        EXPECT_EQ(Card::GetValue(Card::GetRank(v), Card::GetSuit(v)), v);
    }
}

TEST_F(CardsTest, DescriptionsFollowTheJokersSuit) {
    EXPECT_EQ(Card::GetDescription(255), "NoCard");
    EXPECT_EQ(Card::GetDescription(48), "Ace of Spades");
    EXPECT_EQ(Card::GetDescription(35), "Ten of Hearts");
    // No trump is set yet, so the joker has no suit to name; after the next line the other joker
    // is described as Clubs.
    EXPECT_EQ(Card::GetDescription(52), "JokerB of NoSuits");
    Card::TrumpSuit() = Suits::Clubs;
    EXPECT_EQ(Card::GetDescription(53), "JokerR of Clubs");
    // Describing byte 255 stays silent, unlike asking for its rank or suit.
    EXPECT_EQ(log.Errors(), 0);
}

TEST_F(CardsTest, AscendingBytesSortByRankThenSuitJokersLast) {
    std::vector<std::uint8_t> hand{52, 3, 48, 0};
    std::sort(hand.begin(), hand.end());
    // Plain numeric order is enough because the rank weighs four times the suit: 3, the Two of
    // Hearts, comes before 48, the Ace of Spades.
    EXPECT_EQ(hand, (std::vector<std::uint8_t>{0, 3, 48, 52}));
    // The full deck's points: 100, and 35 more with the jokers.
    int points = 0;
    for (int b = 0; b < 52; ++b) points += Card::GetScore(static_cast<std::uint8_t>(b));
    // Fives give 5, tens and aces 10 each, in four suits: 4 * (5 + 10 + 10) = 100.
    EXPECT_EQ(points, 100);
    EXPECT_EQ(Card::GetScore(52) + Card::GetScore(53), 35);
}

TEST_F(CardsTest, CardObjectStartsFaceDownAndTakesValues) {
    auto* go = engine::GameObject::Create("card");
    Card* card = go->AddComponent<Card>();
    EXPECT_EQ(card->card_value, 255);
    EXPECT_EQ(card->Suit, Suits::NoSuits);
    EXPECT_EQ(card->Rank, Ranks::NoRanks);
    EXPECT_FALSE(card->faceUp);
    card->SetCardValue(50);
    // 50 is 12 * 4 + 2, rank Ace and suit Clubs.
    EXPECT_EQ(card->Rank, Ranks::Ace);
    EXPECT_EQ(card->Suit, Suits::Clubs);
    EXPECT_TRUE(card->Compare(50));
    EXPECT_FALSE(card->Compare(51));
    EXPECT_EQ(Card::GetRank(*card), Ranks::Ace);
    EXPECT_EQ(card->ToString(), "Ace of Clubs");
    // A template's clone carries the value along.
    auto* copy = engine::GameObject::Instantiate(go);
    ASSERT_NE(copy->GetComponent<Card>(), nullptr);
    EXPECT_EQ(copy->GetComponent<Card>()->card_value, 50);
}

TEST(CardsAppsTest, TrumpSuitIsPerApp) {
    engine::App a{{.echoLog = false}}, b{{.echoLog = false}};
    {
        engine::App::Scope s(a);
        // The value goes to whichever app is current; the inner scope closes before b's opens, so
        // b never sees Hearts.
        Card::TrumpSuit() = Suits::Hearts;
    }
    engine::App::Scope s(b);
    EXPECT_EQ(Card::TrumpSuit(), Suits::NoSuits);
    // A joker's suit follows the trump of the current app, so it has none in b.
    EXPECT_EQ(Card::GetSuit(53), Suits::NoSuits);
}

}  // namespace
