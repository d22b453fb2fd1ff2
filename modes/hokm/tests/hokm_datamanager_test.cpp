/*
 * Checks a Hokm data manager from set-up to play: how it deals by weight, reads those weights from
 * title data, and judges cards, tricks and the hakem. The fixture gives each test its own app, log
 * probe and one-record manager, and Make swaps in a new manager when a test wants a clean one or
 * two records. A full deal is DealFive, then DealCardsToPlayers, which weighs the seats by the
 * suit cards they hold. Tests seed or script the app's random source before the call that draws
 * from it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <locale>
#include <memory>
#include <string>
#include <vector>

#include "core/cards/Card.h"
#include "testing/DataTestSupport.h"
#include "testing/GatewayFake.h"
#include "modes/hokm/HokmDataManager.h"
#include "platform/engine/Engine.h"

namespace {

using Cards = AbstractData::Cards;
constexpr Suits Sp = Suits::Spades, Di = Suits::Diamonds, Cl = Suits::Clubs, He = Suits::Hearts;
std::uint8_t C(Ranks r, Suits s) { return Card::GetValue(r, s); }

class HokmDataManagerTest : public ::testing::Test {
protected:
    void SetUp() override { Make(true); }
    // Points dm at a new manager on a new game object; a Hand reference taken earlier still
    // belongs to the previous manager. With solo true the server and client records are one
    // object. A gateway must be in place first, because initialize reads the weights from its
    // title data.
    void Make(bool solo) {
        dm = engine::GameObject::Create("data")->AddComponent<HokmDataManager>();
        dm->initialize(52, solo);
    }
    Cards& Hand(int seat) { return *dm->HokmData->PlayerCards(seat); }
    // A hand start as the table has it: a fresh deck and five cards to each seat.
    void DealFive() {
        dm->RiffleShuffle = true;
        dm->Shuffle(-1);
        // Five cards to four seats take 20 of the 52, so 32 stay in the pool for the weighted
        // deal.
        for (int seat = 0; seat < 4; ++seat) dm->DealCardsToPlayer(seat, 5, true);
    }

    // Scope and log are built from app, so app has to be declared first; members are destroyed in
    // reverse, so it also goes last.
    engine::App app{{.echoLog = false}};
    engine::App::Scope scope{app};
    LogProbe log{app};
    HokmDataManager* dm = nullptr;
};

TEST_F(HokmDataManagerTest, InitializeMakesOneOrTwoRecordsAndTheDefaultWeights) {
    EXPECT_EQ(dm->TOTAL_NUMBER_OF_CARDS, 52);
    EXPECT_EQ(dm->HokmData, dm->HokmDataClient);
    EXPECT_EQ(dm->Data, dm->HokmData);
    EXPECT_EQ(dm->ProbabilityDistribution, (std::vector<float>{1, 1}));
    Make(false);
    EXPECT_NE(dm->HokmData, dm->HokmDataClient);
    EXPECT_EQ(dm->ClientData, dm->HokmDataClient);
    EXPECT_EQ(log.Errors(), 0);
}

// ---------------------------------------------------------------- the weighted deal

struct DealCase {
    const char* name;
    // Entry n is the weight of a seat that already holds n cards of the suit being dealt; a count
    // past the end weighs 0.0001.
    std::vector<float> weights;
    std::uint64_t seed;
};

TEST_F(HokmDataManagerTest, WeightedDealFillsEveryHandInDealOrder) {
    // An entry of 0 or below gives no chance, so some of these tables can leave a card that no
    // seat has a chance at. The deal must still fill each hand to 13.
    const std::vector<DealCase> cases = {
        {"default", {1, 1}, 1},
        {"default, other deck", {1, 1}, 77},
        {"falling weights", {1, 0.5f, 0.25f, 0.1f}, 5},
        {"one entry", {1}, 9},
        {"all zero", {0, 0}, 3},
        {"zero for none held", {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 4},
        {"negative", {-1, 2}, 11},
        {"all negative", {-3, -3, -3}, 12},
        {"empty table", {}, 13},
    };
    for (const DealCase& c : cases) {
        SCOPED_TRACE(c.name);
        Make(true);
        dm->ProbabilityDistribution = c.weights;
        // Seeding comes before DealFive so that the shuffle as well as the weighted draws repeat
        // for the case's seed.
        app.random().Seed(c.seed);
        DealFive();
        ASSERT_EQ(dm->DrawPoolOfCards(true).size(), 32u);
        const Cards pool = dm->DrawPoolOfCards(true);
        std::vector<Cards> five;
        for (int seat = 0; seat < 4; ++seat) five.push_back(Hand(seat));

        dm->DealCardsToPlayers();

        EXPECT_TRUE(dm->DrawPoolOfCards(true).empty());
        Cards all;
        for (int seat = 0; seat < 4; ++seat) {
            const Cards& hand = Hand(seat);
            ASSERT_EQ(hand.size(), 13u) << "seat " << seat;
            EXPECT_EQ(Cards(hand.begin(), hand.begin() + 5), five[static_cast<std::size_t>(seat)]);
            // The new cards are the pool's cards that went to this seat, in pool order.
            const Cards added(hand.begin() + 5, hand.end());
            Cards expected;
            for (std::uint8_t card : pool)
                if (std::find(added.begin(), added.end(), card) != added.end()) expected.push_back(card);
            EXPECT_EQ(added, expected) << "seat " << seat;
            all.insert(all.end(), hand.begin(), hand.end());
        }
        // Sorting puts equal cards side by side, which is what adjacent_find needs to see a
        // duplicate.
        std::sort(all.begin(), all.end());
        EXPECT_TRUE(std::adjacent_find(all.begin(), all.end()) == all.end()) << "no card twice";
        EXPECT_EQ(all.size(), 52u);
        EXPECT_EQ(log.Errors("Every hand is full"), 0);
    }
}

TEST_F(HokmDataManagerTest, DefaultWeightsSpreadTheSuits) {
    // With {1, 1} a seat holding two of a suit gets a third only when the seats with fewer have
    // no room: long suits are much rarer than under flat weights.
    auto longSuits = [this](std::vector<float> weights) {
        // Looks at 40 deals x 4 seats x 4 suits = 640 holdings and counts those of six cards or
        // more. Both tables use the same seeds.
        int count = 0;
        for (std::uint64_t seed = 1; seed <= 40; ++seed) {
            Make(true);
            dm->ProbabilityDistribution = weights;
            app.random().Seed(seed);
            DealFive();
            dm->DealCardsToPlayers();
            for (int seat = 0; seat < 4; ++seat)
                for (int s = 0; s < 4; ++s)
                    if (dm->SuitCount(static_cast<Suits>(s), seat) >= 6) ++count;
        }
        return count;
    };
    const int spread = longSuits({1, 1});
    // Fourteen entries cover held counts 0 to 13, so no seat drops to the 0.0001 of a count past
    // the table.
    const int flat = longSuits(std::vector<float>(14, 1.f));
    EXPECT_LT(spread * 3, flat) << spread << " against " << flat;
}

struct WeightCase {
    const char* name;
    std::vector<float> table;
    std::vector<int> held;  // hearts per seat; -1 a full seat without hearts
    std::vector<float> expected;
};

// A seat's chance is its table weight divided by the sum over the four seats, and a full seat
// weighs 0. When the sum is 0 the chances stay 0, since 0 / 0 would give NaN.
TEST_F(HokmDataManagerTest, CalculateWeightsByHeldCount) {
    // In the default case seats 0 and 2 weigh 1 each, while seat 1 holds two hearts, one past the
    // end of {1, 1}, and weighs 0.0001. The sum 2.0001 gives about 0.49998, 0.00005, 0.49998 and
    // 0.
    const float t = 1 + 0.0001f + 1;
    const std::vector<WeightCase> cases = {
        {"default: 0, 2 and 1 held, seat 3 full", {1, 1}, {0, 2, 1, -1}, {1 / t, 0.0001f / t, 1 / t, 0}},
        {"equal", {1, 1}, {0, 0, 1, 1}, {0.25f, 0.25f, 0.25f, 0.25f}},
        {"table of four", {1, 0.5f, 0.25f, 0.1f}, {0, 1, 3, 4}, {1 / 1.6001f, 0.5f / 1.6001f, 0.1f / 1.6001f, 0.0001f / 1.6001f}},
        {"no weight anywhere", {0, 0}, {0, 1, 0, -1}, {0, 0, 0, 0}},
        {"negative counts as none", {-1, 1}, {0, 1, 1, 0}, {0, 0.5f, 0.5f, 0}},
    };
    for (const WeightCase& c : cases) {
        SCOPED_TRACE(c.name);
        dm->ProbabilityDistribution = c.table;
        for (int seat = 0; seat < 4; ++seat) {
            Cards& hand = Hand(seat);
            hand.clear();
            const int h = c.held[static_cast<std::size_t>(seat)];
            for (int r = 0; r < std::max(h, 0); ++r) hand.push_back(C(static_cast<Ranks>(r), He));
            if (h < 0)
                for (int r = 0; r < 13; ++r) hand.push_back(C(static_cast<Ranks>(r), Sp));
        }
        const std::vector<float> w = dm->CalculateWeights(He);
        ASSERT_EQ(w.size(), 4u);
        for (int seat = 0; seat < 4; ++seat) {
            EXPECT_FALSE(std::isnan(w[static_cast<std::size_t>(seat)]));
            EXPECT_NEAR(w[static_cast<std::size_t>(seat)], c.expected[static_cast<std::size_t>(seat)], 1e-6) << seat;
        }
    }
}

// ChoosePlayer adds up the chances seat by seat and returns the first seat whose sum reaches the
// draw. For 0.7 on {0.5, 0, 0.5, 0} the sums run 0.5, 0.5, 1.0, so seat 2 is chosen.
TEST_F(HokmDataManagerTest, ChoosePlayerWalksTheRunningSum) {
    struct Case {
        std::vector<float> p;
        double draw;
        int seat;
    };
    const std::vector<Case> cases = {
        {{0.25f, 0.25f, 0.25f, 0.25f}, 0.25, 0},  // reaching v counts
        {{0.25f, 0.25f, 0.25f, 0.25f}, 0.26, 1},
        {{0.5f, 0, 0.5f, 0}, 0.7, 2},
        {{0.3f, 0.3f, 0.3f, 0.0999f}, 1.0, 3},   // rounding short of 1: the last index
        {{0.5f, 0.5f, 0, 0}, 1.0, 1},
        {{0, 0, 0, 0}, 0.5, 3},
    };
    for (const Case& c : cases) {
        app.random().Script({c.draw});
        EXPECT_EQ(dm->ChoosePlayer(c.p), c.seat) << "draw " << c.draw;
    }
    // The row of four zeros logs this error. The row that sums to 0.9999 also ends on the last
    // seat, but quietly.
    EXPECT_EQ(log.Errors("No one wants this card"), 1);
}

TEST_F(HokmDataManagerTest, ADrawOnAFullSeatGoesToASeatWithRoom) {
    // 0, 2 and 1 hearts held, seat 3 full: the chances add up to just under 1, so the draw 1.0
    // reaches no running sum and falls on the last seat, which has no room.
    Hand(0) = {C(Ranks::Two, Sp)};
    Hand(1) = {C(Ranks::Two, He), C(Ranks::Three, He)};
    Hand(2) = {C(Ranks::Four, He)};
    for (int r = 0; r < 13; ++r) Hand(3).push_back(C(static_cast<Ranks>(r), Cl));
    const std::vector<float> w = dm->CalculateWeights(He);
    ASSERT_LT(w[0] + w[1] + w[2] + w[3], 1.0f);
    app.random().Script({1.0});
    EXPECT_EQ(dm->ChoosePlayer(w), 3);

    // With one card in the pool the deal draws a seat once, so a single scripted value is enough.
    dm->SetPoolOfCards({C(Ranks::Ace, He)});
    app.random().Script({1.0});
    dm->DealCardsToPlayers();
    EXPECT_EQ(Hand(3).size(), 13u);
    // Seats 0 and 2 tie at 1 / 2.0001; the search starts after seat 3 and wraps round, so it meets
    // seat 0 first.
    EXPECT_EQ(Hand(0).back(), C(Ranks::Ace, He)) << "the best chance with room, the first after the drawn seat";
    EXPECT_EQ(log.Errors(), 0);
}

TEST_F(HokmDataManagerTest, WeightsOfZeroDealAtRandomWithOneWarning) {
    dm->ProbabilityDistribution = {0, 0};
    DealFive();
    dm->DealCardsToPlayers();
    for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(Hand(seat).size(), 13u);
    EXPECT_EQ(log.Warnings("no seat a chance"), 1);
    // ChoosePlayer logs an error when handed four zeros, so a count of 0 shows that the deal picks
    // the seat by another path.
    EXPECT_EQ(log.Errors(), 0) << "the draw itself is never asked";
}

// ---------------------------------------------------------------- "CardDistribution"

struct ParseCase {
    const char* text;
    bool ok;
    std::vector<float> values;
};

TEST_F(HokmDataManagerTest, CardDistributionFromTheTitleData) {
    // One bad field refuses the whole text: an empty field, trailing letters, nan, or a number too
    // large for a float such as 1e99. Blanks around a number, a plus sign and an exponent are
    // accepted.
    const std::vector<ParseCase> cases = {
        {"1,0.5,0.25,0.1", true, {1, 0.5f, 0.25f, 0.1f}},
        {" 0.5 , 2 ", true, {0.5f, 2}},
        {"3", true, {3}},
        {"2,1", true, {2, 1}},
        {"1e-2,+1", true, {0.01f, 1}},
        {"1,1,", false, {}},
        {"1,,1", false, {}},
        {"abc", false, {}},
        {"0,5", true, {0, 5}},  // two values, not one half
        {"0.5x", false, {}},
        {"nan,1", false, {}},
        {"1e99", false, {}},
        {"", false, {}},
    };
    GatewayFake gateway;
    // instance() hands back a reference to a shared pointer. The gateway is local to this test, so
    // the pointer has to be cleared before the test ends.
    PlayFabOperation::instance() = &gateway;
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        log.Clear();
        gateway.ContentData = PlayFabOperation::TitleData{{"CardDistribution", c.text}};
        Make(true);
        if (c.ok) {
            EXPECT_EQ(dm->ProbabilityDistribution, c.values);
            EXPECT_EQ(log.Errors(), 0);
        } else {
            EXPECT_EQ(dm->ProbabilityDistribution, (std::vector<float>{1, 1})) << "the weights stay";
            EXPECT_EQ(log.Errors("Error parsing Card Distribution values: "), 1);
        }
    }

    // A bad value keeps what a manager already had.
    Make(true);
    dm->ProbabilityDistribution = {4, 3};
    gateway.ContentData = PlayFabOperation::TitleData{{"CardDistribution", "x"}};
    // Calls initialize on the same manager, since Make would build a new one that never held {4,
    // 3}.
    dm->initialize(52, true);
    EXPECT_EQ(dm->ProbabilityDistribution, (std::vector<float>{4, 3}));

    // No key, no title data, no gateway: the default without a message.
    log.Clear();
    gateway.ContentData = PlayFabOperation::TitleData{{"Other", "1"}};
    Make(true);
    EXPECT_EQ(dm->ProbabilityDistribution, (std::vector<float>{1, 1}));
    gateway.ContentData.reset();
    Make(true);
    EXPECT_EQ(dm->ProbabilityDistribution, (std::vector<float>{1, 1}));
    // Serves both as the no-gateway case and as the clean-up that keeps later tests from using a
    // destroyed local.
    PlayFabOperation::instance() = nullptr;
    Make(true);
    EXPECT_EQ(dm->ProbabilityDistribution, (std::vector<float>{1, 1}));
    EXPECT_EQ(log.Errors(), 0);
}

// A language that writes a decimal comma.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST_F(HokmDataManagerTest, CardDistributionReadsAPointWhateverTheLanguage) {
    // The locale takes ownership of the facet, so the new needs no delete. A reader that followed
    // this locale would not take 0.5 as one number.
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    std::string error;
    const auto parsed = HokmDataManager::ParseCardDistribution("0.5,1.25", &error);
    // Restored before the assertions, because a failing ASSERT_TRUE returns from the test and
    // would leave the comma locale to later tests.
    std::locale::global(before);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(*parsed, (std::vector<float>{0.5f, 1.25f}));
}

// ---------------------------------------------------------------- rules

TEST_F(HokmDataManagerTest, CanPlayThisCardFollowsSuitOnly) {
    const std::uint8_t aceS = C(Ranks::Ace, Sp), twoS = C(Ranks::Two, Sp), kingH = C(Ranks::King, He),
                       tenD = C(Ranks::Ten, Di), fiveC = C(Ranks::Five, Cl);
    struct Case {
        const char* name;
        Cards hand;
        Suits led;
        std::uint8_t card;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"no card", {aceS, kingH}, Suits::NoSuits, 255, false},
        {"not in the hand", {aceS, kingH}, Suits::NoSuits, tenD, false},
        {"lead: any card", {aceS, kingH}, Suits::NoSuits, kingH, true},
        {"follows", {aceS, kingH}, Sp, aceS, true},
        {"off-suit while holding spades", {twoS, kingH}, Sp, kingH, false},
        {"void: any card", {tenD, kingH}, Sp, kingH, true},
        {"void: a trump too", {tenD, fiveC}, Sp, fiveC, true},
    };
    dm->SetCurrentTrump(Cl);
    Hand(2) = {C(Ranks::Three, Sp)};  // another seat's card
    for (const Case& c : cases) {
        // CanPlayThisCard takes no seat: it looks in the turn player's hand, so the turn, the hand
        // and the led suit are set before asking.
        dm->SetCurrentTurnPlayer(1);
        Hand(1) = c.hand;
        dm->SetCurrentSuit(c.led);
        EXPECT_EQ(dm->CanPlayThisCard(c.card), c.ok) << c.name;
    }
    // Spades are still led and seat 1 is still to play, so the Three of Spades fails by its owner,
    // not by its suit.
    EXPECT_FALSE(dm->CanPlayThisCard(C(Ranks::Three, Sp))) << "a card of another seat's hand";
    EXPECT_EQ(log.Errors(), 0);
}

TEST_F(HokmDataManagerTest, RoundFinishedAtATeamsSeventhTrick) {
    struct Case {
        int us, them;
        bool done;
    };
    // A hand has 13 tricks, so seven is a majority; at 6 to 6 the last trick still decides.
    const std::vector<Case> cases = {{0, 0, false}, {6, 6, false}, {7, 0, true}, {7, 6, true}, {0, 7, true}, {6, 3, false}};
    for (const Case& c : cases) {
        dm->HokmData->Team1Score = static_cast<std::uint8_t>(c.us);
        dm->HokmData->Team2Score = static_cast<std::uint8_t>(c.them);
        EXPECT_EQ(dm->RoundFinished(), c.done) << c.us << " to " << c.them;
    }
    // Tricks as the table counts them: seven to seat 0's side ends the hand with cards left.
    dm->HokmData->Team1Score = dm->HokmData->Team2Score = 0;
    // Seats 0 and 2 share a team score: four tricks to seat 0 and three to seat 2 make seven.
    // Asking before each trick also shows that six do not end the hand.
    for (int t = 0; t < 7; ++t) {
        EXPECT_FALSE(dm->RoundFinished());
        dm->AddToScore(t % 2 == 0 ? 0 : 2, 1);
    }
    EXPECT_TRUE(dm->RoundFinished());
}

TEST_F(HokmDataManagerTest, SelectRandomCardFollowsWhenItCan) {
    const std::uint8_t aceS = C(Ranks::Ace, Sp), twoH = C(Ranks::Two, He), kingH = C(Ranks::King, He),
                       tenD = C(Ranks::Ten, Di);
    Hand(3) = {aceS, twoH, tenD, kingH};
    dm->SetCurrentTurnPlayer(3);
    // Lead: the card at the drawn index, whatever its suit.
    for (int i = 0; i < 4; ++i) {
        app.random().Script({static_cast<double>(i)});
        EXPECT_EQ(dm->SelectRandomCard(3), Hand(3)[static_cast<std::size_t>(i)]);
    }
    // Hearts led: always a heart, the r-th in hand order.
    dm->SetCurrentSuit(He);
    app.random().Script({0, 1});
    EXPECT_EQ(dm->SelectRandomCard(3), kingH);
    app.random().Seed(3);
    for (int k = 0; k < 30; ++k) {
        const std::uint8_t c = dm->SelectRandomCard(3);
        EXPECT_TRUE(c == twoH || c == kingH);
    }
    // Clubs led and none held: any card.
    dm->SetCurrentSuit(Cl);
    app.random().Script({2});
    EXPECT_EQ(dm->SelectRandomCard(3), tenD);
    Hand(3).clear();
    EXPECT_EQ(dm->SelectRandomCard(3), 255);
    EXPECT_EQ(log.Errors("has no card"), 1);
}

TEST_F(HokmDataManagerTest, HakemIsWrittenToTheServerRecordOnly) {
    // Two records are needed here: in solo both names share one object, so the client would see
    // the write at once.
    Make(false);
    dm->SetCurrentLeader(FakeSeat{2});
    EXPECT_EQ(dm->GetCurrentLeader(true), 2);
    EXPECT_EQ(dm->GetCurrentLeader(false), 0) << "the client learns it from the next record";
    ASSERT_TRUE(dm->ApplyData(dm->GetSerializedData(), false));
    EXPECT_EQ(dm->GetCurrentLeader(false), 2);

    // The hakem survives the round reset.
    dm->ResetRoundData();
    EXPECT_EQ(dm->GetCurrentLeader(true), 2);

    // Seats run from 0 to 3, so 4 is refused with one error and the previous hakem stays.
    dm->SetCurrentLeader(4);
    EXPECT_EQ(dm->GetCurrentLeader(true), 2) << "no seat is no hakem";
    EXPECT_EQ(log.Errors("Hakem"), 1);
    dm->ShowBackendLog(true);
}

}  // namespace
