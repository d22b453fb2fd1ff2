/*
 * Checks how a seat, a CardPlayer, manages its hand and its played card on a rig table whose seats
 * are reached by screen index. A hand is dealt as face-down card objects, then shown, trimmed,
 * played or hidden through the seat's methods, and the tests read back values, sprites, order,
 * positions and warnings. Moves run over time, so their end positions are read after t.Settle().
 * Card bytes 0 to 53 stand for cards and 255 for none. The trump suit is shared through Card, so
 * tests that change it put it back.
 */
#include <gtest/gtest.h>

#include <optional>

#include "testing/LogProbe.h"
#include "testing/card_table_rig.h"

namespace {

// A card's byte is four times its rank step plus its suit, with Two as step 0 and Spades,
// Diamonds, Clubs, Hearts as 0 to 3: FiveC is 3 * 4 + 2 = 14 and KingD is 11 * 4 + 1 = 45. The
// jokers follow the 52 plain cards.
constexpr std::uint8_t TwoS = 0, TwoD = 1, TwoH = 3, ThreeS = 4, FiveC = 14, TenH = 35, KingD = 45, AceS = 48,
                       AceC = 50, AceH = 51, JokerB = 52, JokerR = 53;

std::vector<std::uint8_t> Values(const CardPlayer* p) {
    std::vector<std::uint8_t> out;
    for (auto& c : p->DisplayingCards) out.push_back(c->card_value);
    return out;
}

std::string Sprite(const Card* c) { return c->gameObject()->GetComponent<ui::SpriteRenderer>()->sprite; }

// The log probe needs the app and is built after the table is set up, so Warnings() is about the
// test's own steps.
class SeatTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.Activate();
        t.Seat(0);
        log.emplace(t.app());
    }
    // n face-down card objects in the seat's hand, laid out at once.
    void Deal(CardPlayer* p, int n) {
        for (int i = 0; i < n; ++i) p->AssignCardToPlayer(t.animator->NewCard({0, 0}, p->rotation(), i));
        t.animator->RepositionCards(p, false, 2, 0);
    }
    // Writes the values to the cards by position without sorting, so a test has to pass them in
    // the order the hand should have.
    void DealFaceUp(CardPlayer* p, const std::vector<std::uint8_t>& values) {
        Deal(p, static_cast<int>(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i) t.animator->SetFaceUp(p->DisplayingCards[i].get(), values[i], false);
    }

    rig::Table<> t;
    std::optional<LogProbe> log;
    std::vector<std::string> Warnings() const { return log->Texts(engine::LogType::Warning); }
};

TEST_F(SeatTest, AttributesRotationAndOffsets) {
    CardPlayer& p = *t.players[2];
    p.IsLocal = true;
    p.PlayFabID = "ABC";
    p.PlayerLevel = 12;
    // The reset turns the seat into a free bot named after the given number and sets the level
    // back to 0. IsLocal is not part of it.
    p.ResetPlayerAttributes(2);
    EXPECT_EQ(p.PlayerName, "Bot2");
    EXPECT_TRUE(p.IsBot);
    EXPECT_TRUE(p.IsLocal);  // left as it was
    EXPECT_TRUE(p.IsAvailableToSit());
    EXPECT_EQ(p.PlayerLevel, 0);
    EXPECT_EQ(p.ToString(), "Bot2 [2]");
    EXPECT_TRUE(p.Equals(*t.players[2]));
    EXPECT_FALSE(p.Equals(*t.players[1]));

    const float expected[4] = {0, 270, 180, 90};
    for (int i = 0; i < 4; ++i) {
        float z = CardPlayer::rotation(i).EulerAngles().z;
        // Screen index 0 may come back as just under a full turn: 359.9999 becomes about -0.0001,
        // which is within 1e-3 of the expected 0.
        if (z > 359.99f) z -= 360;
        EXPECT_NEAR(z, expected[i], 1e-3) << "screen index " << i;
    }
    EXPECT_FLOAT_EQ(t.players[0]->GetCardOffset(), 2.37f);
    EXPECT_FLOAT_EQ(t.players[1]->GetCardOffset(), 0.2f);
    t.players[0]->IsLocal = false;  // a watcher's bottom seat
    EXPECT_FLOAT_EQ(t.players[0]->GetCardOffset(), 0.2f);
}

TEST_F(SeatTest, FindCardPlaceKeepsSuitThenByteOrder) {
    DealFaceUp(t.players[0], {TwoS, KingD, AceH});
    struct Case {
        std::uint8_t card;
        int place;
    };
    // The place is the index at which the card would be inserted. FiveC goes to 2, after the
    // diamond and before the heart; within a suit the byte decides, so TwoD (1) goes before KingD
    // (45) and ThreeS (4) after TwoS (0). With no trump a joker goes to the end, 3.
    const Case cases[] = {{FiveC, 2}, {TwoD, 1}, {ThreeS, 1}, {AceS, 1}, {TwoH, 2}, {JokerB, 3}};
    for (const auto& c : cases) EXPECT_EQ(t.players[0]->FindCardPlace(c.card), c.place) << int(c.card);

    Card::TrumpSuit() = Suits::Diamonds;  // a joker sits with the trump suit
    // The joker follows KingD, the last diamond held, and stays in front of AceH.
    EXPECT_EQ(t.players[0]->FindCardPlace(JokerR), 2);
    Card::TrumpSuit() = Suits::NoSuits;
}

// Grouping is stable: suits come in the order Spades, Diamonds, Clubs, Hearts, and inside a suit
// the record's order is kept, so AceH stays ahead of TenH. A joker joins the trump group on the
// same terms, so JokerR stands before AceC because the record lists it first.
TEST_F(SeatTest, ShowPlayerCardsGroupsBySuitKeepingRecordOrder) {
    struct Case {
        const char* name;
        Suits trump;
        std::vector<std::uint8_t> values, shown;
    };
    const Case cases[] = {
        {"hearts keep record order", Suits::NoSuits, {AceH, TwoS, TenH}, {TwoS, AceH, TenH}},
        {"joker last without trump", Suits::NoSuits, {JokerB, AceH, TwoS}, {TwoS, AceH, JokerB}},
        {"joker with the trump", Suits::Clubs, {JokerR, TwoS, AceC, TenH}, {TwoS, JokerR, AceC, TenH}},
    };
    for (const auto& c : cases) {
        CardPlayer& p = *t.players[0];
        t.animator->ClearAllCards();
        p.ResetPlayerCards();
        t.Step();
        Card::TrumpSuit() = c.trump;
        Deal(&p, static_cast<int>(c.values.size()));
        p.ShowPlayerCards(c.values);
        EXPECT_EQ(Values(&p), c.shown) << c.name;
        for (std::size_t i = 0; i < p.DisplayingCards.size(); ++i) {
            const Card* card = p.DisplayingCards[i].get();
            EXPECT_TRUE(card->faceUp) << c.name;
            EXPECT_EQ(Sprite(card), ImageManager::CardFaceSprite(0, card->card_value)) << c.name;
            EXPECT_EQ(card->gameObject()->GetComponent<ui::SpriteRenderer>()->sortingOrder, static_cast<int>(i));
        }
    }
    Card::TrumpSuit() = Suits::NoSuits;
    EXPECT_TRUE(Warnings().empty());
}

// Showing the hand again leaves cards that already show their place; any change made to a card
// since (by whatever path) must still be undone.
TEST_F(SeatTest, ShowPlayerCardsAgainRestoresWhatChangedSinceItWasShown) {
    // Each change touches a card that was already shown, so a repeat that compared only card_value
    // would miss, for example, a replaced sprite or a moved sorting order.
    struct Case {
        const char* name;
        void (*change)(Card*, CardAnimator*);
    };
    const Case cases[] = {
        {"value written", [](Card* c, CardAnimator*) { c->card_value = AceS; }},
        {"rank and suit written", [](Card* c, CardAnimator*) { c->Suit = Suits::Hearts; c->Rank = Ranks::Ace; }},
        {"turned down", [](Card* c, CardAnimator* a) { a->SetFaceDown(c, false); }},
        {"face flag cleared", [](Card* c, CardAnimator*) { c->faceUp = false; }},
        {"sprite replaced", [](Card* c, CardAnimator*) { c->UpdateSprite("CardBack/0"); }},
        {"order moved", [](Card* c, CardAnimator*) { c->SetDisplayingOrder(7); }},
        {"renamed", [](Card* c, CardAnimator*) { c->gameObject()->name = "Card3"; }},
    };
    const std::vector<std::uint8_t> values = {TenH, TwoS, KingD, FiveC};
    const std::vector<std::uint8_t> shown = {TwoS, KingD, FiveC, TenH};
    for (const auto& c : cases) {
        CardPlayer& p = *t.players[0];
        t.animator->ClearAllCards();
        p.ResetPlayerCards();
        t.Step();
        Deal(&p, static_cast<int>(values.size()));
        p.ShowPlayerCards(values);
        // Index 1 holds KingD after the first showing; the second call gets the same values and
        // has to bring back its value, rank, suit, face, sprite, name and order.
        c.change(p.DisplayingCards[1].get(), t.animator);
        p.ShowPlayerCards(values);
        ASSERT_EQ(Values(&p), shown) << c.name;
        for (std::size_t i = 0; i < p.DisplayingCards.size(); ++i) {
            const Card* card = p.DisplayingCards[i].get();
            EXPECT_TRUE(card->faceUp) << c.name;
            EXPECT_EQ(card->Rank, Card::GetRank(shown[i])) << c.name;
            EXPECT_EQ(card->Suit, Card::GetSuit(shown[i])) << c.name;
            EXPECT_EQ(Sprite(card), ImageManager::CardFaceSprite(0, shown[i])) << c.name;
            EXPECT_EQ(card->gameObject()->name, Card::GetDescription(shown[i])) << c.name;
            EXPECT_EQ(card->gameObject()->GetComponent<ui::SpriteRenderer>()->sortingOrder, static_cast<int>(i))
                << c.name;
        }
    }
    EXPECT_TRUE(Warnings().empty());
}

// Twelve objects meet thirteen values: the mismatch is logged once and the missing object is
// created, so that every value gets a card.
TEST_F(SeatTest, ShowPlayerCardsWithOneCardMoreAddsOneObject) {
    CardPlayer& p = *t.players[0];
    Deal(&p, 12);
    std::vector<std::uint8_t> values = {51, 0, 47, 13, 2, 30, 8, 41, 19, 5, 26, 36, 49};
    p.ShowPlayerCards(values);
    const auto warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Displaying cards count 12 is not equal to card values count 13 for Bot0");
    ASSERT_EQ(p.DisplayingCards.size(), 13u);
    EXPECT_EQ(t.animator->CardObjects().size(), 13u);
    int lastSuit = -1;
    for (auto& c : p.DisplayingCards) {
        EXPECT_TRUE(c->faceUp);
        EXPECT_TRUE(c->gameObject()->activeSelf());
        EXPECT_GE(static_cast<int>(c->Suit), lastSuit);  // Spades, Diamonds, Clubs, Hearts
        lastSuit = static_cast<int>(c->Suit);
    }
}

TEST_F(SeatTest, SyncDisplayingCardsTrimsFromTheLeftAndRestoresColour) {
    CardPlayer& p = *t.players[1];
    Deal(&p, 5);
    // The pointers are kept because the trimmed cards leave DisplayingCards, while their objects
    // are still there, only inactive.
    std::vector<Card*> before;
    for (auto& c : p.DisplayingCards) before.push_back(c.get());
    before[3]->OnHighlight(true);
    p.SyncDisplayingCards(3);
    ASSERT_EQ(p.DisplayingCards.size(), 3u);
    EXPECT_FALSE(before[0]->gameObject()->activeSelf());
    EXPECT_FALSE(before[1]->gameObject()->activeSelf());
    EXPECT_EQ(p.DisplayingCards[0].get(), before[2]);
    EXPECT_EQ(p.NumberOfDisplayingCards, 3);
    EXPECT_EQ(before[3]->gameObject()->GetComponent<ui::SpriteRenderer>()->color, engine::Color::white());
    // The kept cards are laid out again around the centre (8, 0), along y at screen index 1.
    EXPECT_TRUE(rig::Near(rig::XY(before[2]), {8, -0.2f}));
    // Three cards with a spacing of 0.2 stand at -0.2, 0 and 0.2 around the centre, and this is
    // the last of them.
    EXPECT_TRUE(rig::Near(rig::XY(before[4]), {8, 0.2f}));
}

// The rightmost card stands in for 40: it leaves the hand at once, and it is face up with that
// value once the move has settled.
TEST_F(SeatTest, PlayThisCardAtARemoteSeatTakesTheRightmostCard) {
    CardPlayer& p = *t.players[1];
    Deal(&p, 5);
    Card* rightmost = p.DisplayingCards.back().get();
    ASSERT_TRUE(p.PlayThisCard(40, "", false));
    EXPECT_EQ(p.PlayedCard.get(), rightmost);
    EXPECT_EQ(rightmost->gameObject()->tag, "PlayedCard");
    EXPECT_EQ(p.DisplayingCards.size(), 4u);
    EXPECT_EQ(p.NumberOfDisplayingCards, 4);
    t.Settle();
    EXPECT_TRUE(rightmost->faceUp);
    EXPECT_EQ(rightmost->card_value, 40);
    EXPECT_TRUE(rig::Near(rig::XY(rightmost), {2, 0}));
    EXPECT_EQ(t.finishedEvents, 1);
}

// The first play finds 4 in the hand and returns true. AceH is not held, so the second returns
// false and leaves 0 and 8 in the hand, but the played spot still gets a card with that value.
TEST_F(SeatTest, PlayThisCardAtTheLocalSeatWithAMissingValueStillShowsIt) {
    CardPlayer& p = *t.players[0];
    DealFaceUp(&p, {0, 4, 8});
    ASSERT_TRUE(p.PlayThisCard(4, "", true));
    EXPECT_EQ(p.PlayedCard->card_value, 4);
    p.ResetPlayedCard();

    EXPECT_FALSE(p.PlayThisCard(AceH, "", false));
    EXPECT_EQ(Values(&p), (std::vector<std::uint8_t>{0, 8}));
    ASSERT_TRUE(p.PlayedCard);
    EXPECT_EQ(p.PlayedCard->card_value, AceH);
    t.Settle();
    EXPECT_TRUE(p.PlayedCard->faceUp);
    EXPECT_TRUE(rig::Near(rig::XY(p.PlayedCard.get()), {0, -2}));
    EXPECT_EQ(t.finishedEvents, 1);  // only the real play asks for the event
}

TEST_F(SeatTest, UpdatePlayedCardFollowsTheSnapshot) {
    struct Case {
        const char* name;
        int before;  // -1: no played card
        std::uint8_t v;
        int after;  // -1: none
        bool sameObject;
        std::size_t objects;
    };
    // 255 means an empty spot. A card the seat missed gets a new object, while a different value
    // is written onto the object already lying there, so the count stays 1. Clearing the spot only
    // deactivates the object, which is why one is still counted.
    const Case cases[] = {
        {"empty spot, no card", -1, 255, -1, false, 0},
        {"missed card is created", -1, 20, 20, false, 1},
        {"same value kept", 20, 20, 20, true, 1},
        {"different value replaced", 20, 30, 30, true, 1},
        {"cleared spot", 20, 255, -1, false, 1},
    };
    for (const auto& c : cases) {
        CardPlayer& p = *t.players[2];
        p.ResetPlayerCards();
        t.animator->ClearAllCards();
        t.Step();
        Card* old = nullptr;
        if (c.before >= 0) {
            old = t.animator->NewCard({0, 0}, p.rotation(), 0);
            p.PlayMissedCard(old, static_cast<std::uint8_t>(c.before));
        }
        p.UpdatePlayedCard(c.v);
        t.Settle();
        EXPECT_EQ(t.animator->CardObjects().size(), c.objects) << c.name;
        if (c.after < 0) {
            EXPECT_FALSE(p.PlayedCard) << c.name;
            if (old) {
                EXPECT_FALSE(old->gameObject()->activeSelf()) << c.name;
            }
            continue;
        }
        ASSERT_TRUE(p.PlayedCard) << c.name;
        EXPECT_EQ(p.PlayedCard->card_value, c.after) << c.name;
        EXPECT_TRUE(p.PlayedCard->faceUp) << c.name;
        EXPECT_EQ(p.PlayedCard->gameObject()->tag, "PlayedCard") << c.name;
        EXPECT_EQ(p.PlayedCard->Owner, &p) << c.name;
        EXPECT_TRUE(rig::Near(rig::XY(p.PlayedCard.get()), {0, 2})) << c.name;
        if (c.sameObject) {
            EXPECT_EQ(p.PlayedCard.get(), old) << c.name;
        }
    }
    // Bringing the spot in line with a snapshot is not a play, so the finished event stays silent,
    // unlike after a normal PlayThisCard().
    EXPECT_EQ(t.finishedEvents, 0);
}

// The row keeps the order given, unsorted, and starts at x = -4 with steps of 0.8, so the third
// card stands at -4 + 2 * 0.8 = -2.4.
TEST_F(SeatTest, ShowAllCardsLaysTheHandOutInARow) {
    CardPlayer& p = *t.players[2];
    Deal(&p, 3);
    p.ShowAllCards({AceH, TwoS, TenH});
    EXPECT_EQ(p.NumberOfDisplayingCards, 3);
    for (auto& c : p.DisplayingCards) {
        EXPECT_EQ(c->gameObject()->tag, "Pile");
        EXPECT_FALSE(c->faceUp);  // turned up as each move starts
    }
    t.Settle();
    const engine::Vec2 row[3] = {{-4, 4}, {-3.2f, 4}, {-2.4f, 4}};
    const std::uint8_t values[3] = {AceH, TwoS, TenH};
    for (int i = 0; i < 3; ++i) {
        const Card* c = p.DisplayingCards[i].get();
        EXPECT_TRUE(rig::Near(rig::XY(c), row[i])) << i;
        EXPECT_TRUE(c->faceUp);
        EXPECT_EQ(c->card_value, values[i]);
    }
    // The running counter restarts the row.
    p.NumberOfDisplayingCards = 0;
    // Each call takes the position for the current count and advances it, so after a reset to 0
    // the three calls give the same row again.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(rig::Near(p.NextCardPositionSkip(), row[i])) << i;
}

TEST_F(SeatTest, HideCardValuesAndResetPlayerCards) {
    CardPlayer& p = *t.players[0];
    DealFaceUp(&p, {0, 4, 8});
    p.HideCardValues();
    for (auto& c : p.DisplayingCards) {
        EXPECT_EQ(c->card_value, 255);
        EXPECT_FALSE(c->faceUp);
        EXPECT_EQ(Sprite(c.get()), "CardBack/0");
    }
    // Hiding again turns down a card shown behind the seat's back, and leaves the rest down.
    t.animator->SetFaceUp(p.DisplayingCards[1].get(), 8, false);
    // Only the sprite is written here, not the faceUp flag, so hiding must not rely on the flag
    // alone to decide that a card is already down.
    p.DisplayingCards[2]->UpdateSprite("CardFront/0/1");
    p.HideCardValues();
    for (auto& c : p.DisplayingCards) {
        EXPECT_EQ(c->card_value, 255);
        EXPECT_FALSE(c->faceUp);
        EXPECT_EQ(Sprite(c.get()), "CardBack/0");
    }
    // The spot was empty, so this creates a fourth object. The reset removes it, while the three
    // hand objects only leave the seat's list and are still counted.
    p.UpdatePlayedCard(20);
    ASSERT_TRUE(p.PlayedCard);
    p.ResetPlayerCards();
    EXPECT_TRUE(p.DisplayingCards.empty());
    EXPECT_EQ(p.NumberOfDisplayingCards, 0);
    EXPECT_FALSE(p.PlayedCard);
    t.Step();
    EXPECT_EQ(t.animator->CardObjects().size(), 3u);  // the played card's object is gone
}

}  // namespace
