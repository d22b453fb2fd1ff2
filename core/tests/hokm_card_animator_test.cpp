/*
 * Runs HokmCardAnimator on a test table and checks the outcome of its card animations: positions,
 * angles, tags, faces, sounds, log lines and score texts. A test builds the table, calls Activate,
 * usually seats the players, then runs a coroutine to its end or steps frame by frame before
 * comparing. Expected spots come partly from the animator's own position functions and partly from
 * literal coordinates, so the two check each other. Cards are bytes 0 to 51, with the suit in the
 * remainder by 4. Tags such as NotPlayed, LastHand, Pile0 and Pile1 carry a card's state from one
 * animation to the next. The last test chains these stages into a whole hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>

#include "core/animation/HokmCardAnimator.h"
#include "core/constants/Keys.h"
#include "testing/card_table_rig.h"
#include "platform/ui/tween/Tweener.h"
#include "platform/ui/widgets/Text.h"

namespace {

using rig::Near;
using rig::XY;
using HokmTable = rig::Table<HokmCardAnimator>;

const ui::SpriteRenderer* Renderer(const Card* c) { return c->gameObject()->GetComponent<ui::SpriteRenderer>(); }

// The order depends on the seed and on the standard library's shuffle, which is free to differ
// between implementations. The tests therefore work out their expectations from the returned deck
// and hold no fixed card order.
std::vector<std::uint8_t> Deck(unsigned seed) {
    std::vector<std::uint8_t> deck(52);
    std::iota(deck.begin(), deck.end(), std::uint8_t{0});
    std::shuffle(deck.begin(), deck.end(), std::mt19937(seed));
    return deck;
}

// The rank is v / 4, so the four highest bytes, 48 to 51, share rank 12, one for each suit.
bool IsAce(std::uint8_t v) { return v >= 48 && v <= 51; }

// Orders by v % 4 first and by the byte within a suit: {5, 4, 1} becomes {4, 1, 5}, because 4 has
// suit 0 while 1 and 5 have suit 1. The local hand is expected on screen in this order.
void SortBySuit(std::vector<std::uint8_t>& v) {
    std::stable_sort(v.begin(), v.end(), [](auto a, auto b) { return a % 4 != b % 4 ? a % 4 < b % 4 : a < b; });
}

// Splits the app's log into errors and everything else. The handler captures this, so the object
// has to stay at the address where it was built.
struct Lines {
    explicit Lines(engine::App& app) {
        app.log().messageReceived.Add([this](const std::string& m, const std::string&, engine::LogType type) {
            (type == engine::LogType::Error ? errors : lines).push_back(m);
        });
    }
    // Matches the whole text exactly and looks only at non-error messages; an error with the same
    // words is not counted.
    int Count(const std::string& m) const { return static_cast<int>(std::count(lines.begin(), lines.end(), m)); }
    std::vector<std::string> lines, errors;
};

// ---------------------------------------------------------------- hakem

TEST(HokmAnimator, HakemDealStopsAtTheFirstAce) {
    struct Case {
        const char* name;
        int own;    // seat number shown at the bottom
        int aceAt;  // deck position of the first ace, -1: none in the list
        int listed; // values given
    };
    const Case cases[] = {
        {"first ace at position 6", 2, 6, 52},
        {"ace first", 0, 0, 52},
        {"no ace in the list", 1, -1, 10},
    };
    for (const auto& c : cases) {
        HokmTable t(false);
        t.Activate();
        t.Seat(c.own);
        Lines log(t.app());
        std::vector<std::uint8_t> values;
        for (std::uint8_t v = 0; v < 48; ++v) values.push_back(v);  // no aces
        std::shuffle(values.begin(), values.end(), std::mt19937(3));
        // The 48 shuffled values hold no ace, so the inserted 50 is the only one and its position
        // decides where the deal must stop.
        if (c.aceAt >= 0) values.insert(values.begin() + c.aceAt, 50);
        // With an ace the list has 49 values and grows to 52 by adding three zeros at the end,
        // which lie beyond the stopping point. Without one it is cut from 48 to 10.
        values.resize(c.listed);
        // The ace itself is dealt too: position 6 means 7 cards, position 0 means 1. With no ace
        // the whole list of 10 goes out.
        const int dealt = c.aceAt >= 0 ? c.aceAt + 1 : c.listed;

        double lastSound = 0, ended = 0;
        ui::AudioClips::Played().Add([&](const ui::PlayedSound&) { lastSound = t.app().time().time; });
        auto h = t.Start(t.animator->DetermineHakemCoroutine(t.players, values));
        while (h.Running()) t.Step();
        // Read before Settle, so that the pause measured below covers the coroutine's own run and
        // nothing after it.
        ended = t.app().time().time;
        t.Settle();

        // One flip for each card but the last, whose sound depends on whether it is the ace. With
        // the ace at position 0 this vector starts empty and PowerUp is the only sound expected.
        std::vector<std::string> expectedSounds(dealt - 1, "Sounds/CardFlip");
        expectedSounds.push_back(c.aceAt >= 0 ? "Sounds/PowerUp" : "Sounds/CardFlip");
        EXPECT_EQ(t.SoundsPlayed(), expectedSounds) << c.name;
        // The coroutine has to hold the final card for at least two seconds after its sound; the
        // small tolerance absorbs rounding in the summed frame times.
        EXPECT_GE(ended - lastSound, 2.0 - 1e-6) << c.name;
        EXPECT_EQ(log.Count("DetermineHakemCoroutineFinish"), 1) << c.name;

        // A full deck of objects is expected even when only 10 values were given. ASSERT stops
        // here because the loop below indexes all 52.
        ASSERT_EQ(t.animator->Cards.size(), 52u) << c.name;
        for (int i = 0; i < 52; ++i) {
            const Card* card = t.animator->Cards[i].get();
            // Seats are turned into screen indexes relative to the local one: with own = 2, card 6
            // belongs to seat 2 and lands at (2 - 2 + 4) % 4 = 0, the bottom. Adding 4 keeps the
            // remainder from going negative for lower seats.
            if (i < dealt) {
                // Card i lands in front of the seat numbered i mod 4.
                const int screen = ((i % 4) - c.own + 4) % 4;
                EXPECT_TRUE(card->faceUp) << c.name << " card " << i;
                EXPECT_EQ(card->card_value, values[i]);
                EXPECT_TRUE(Near(XY(card), t.animator->MyPlayingPosition(screen))) << c.name << " card " << i;
            } else {
                // Undealt cards stay face down in the starting row at y = -8, spaced 0.2 apart:
                // card 7 is at x = -3.6 and card 51 at x = 5.2.
                EXPECT_FALSE(card->faceUp) << c.name << " card " << i;
                EXPECT_TRUE(Near(XY(card), {0.2f * i - 5, -8})) << c.name << " card " << i;
            }
        }
    }
}

// ---------------------------------------------------------------- deals

TEST(HokmAnimator, FiveCardsEachThenTheMiddleIsFanned) {
    for (bool spectator : {false, true}) {
        HokmTable t(false);
        t.Activate();
        t.Seat(0, spectator);
        Lines log(t.app());
        t.RunToEnd(t.animator->DealCardsCoroutine(t.players, nullptr));
        t.Settle();
        EXPECT_EQ(log.Count("RoundStartDealCards"), 1);
        EXPECT_EQ(log.Count("Distribute the initial 5 cards"), 1);
        EXPECT_EQ(log.Count("Move Middle cards"), 1);
        // Four players times five cards; the other 32 of the deck form the middle fan checked
        // below.
        EXPECT_EQ(t.animator->CardsToRemoveFromDeck.size(), 20u);
        // Only the bottom hand is spread by an explicit spacing, wide for a player and narrow for
        // a spectator. The other three hands are compared with a spacing of 0.
        const float bottomSpace = spectator ? 0.2f : 3.1f;
        for (CardPlayer* p : t.players) {
            ASSERT_EQ(p->DisplayingCards.size(), 5u);
            for (int r = 0; r < 5; ++r) {
                const Card* card = p->DisplayingCards[r].get();
                EXPECT_EQ(card->gameObject()->tag, "NotPlayed");
                const float space = p->index == 0 ? bottomSpace : 0;
                EXPECT_TRUE(Near(XY(card), t.animator->CardPosition(p, r, space))) << p->index << "/" << r;
            }
        }
        // A literal check beside the CardPosition comparison, which alone would miss a mistake
        // inside CardPosition. Five cards are centred on the third, so the last is two spacings to
        // the right: 2 * 3.1 = 6.2, or 2 * 0.2 = 0.4 for a spectator.
        EXPECT_TRUE(Near(XY(t.players[0]->DisplayingCards[4].get()), {spectator ? 0.4f : 6.2f, -6}));
        ASSERT_EQ(t.animator->Cards.size(), 32u);
        for (int k = 0; k < 32; ++k) {
            const Card* card = t.animator->Cards[k].get();
            // The fan runs from x = -1.6 to x = 1.5 while its angle falls by 3 degrees a card: 48
            // at k = 0, 0 at k = 16, -45 at k = 31. The negative half is why the expected angle is
            // normalized.
            EXPECT_TRUE(Near(XY(card), {-1.6f + 0.1f * k, 0})) << k;
            EXPECT_NEAR(rig::Angle(card), engine::NormalizeAngle(48.0f - 3 * k), 1e-2) << k;
        }
    }
}

TEST(HokmAnimator, RestOfTheDealShowsTheNewCardsInPlaceWithoutAFlip) {
    struct Case {
        const char* name;
        bool spectator;
        // The remaining deal needs 4 * 8 = 32 cards. With 12 lost only 20 are left in the middle,
        // so the animator has to make up the difference for the count of 52 card objects to hold.
        int middleLost;  // middle objects missing before the rest is dealt
    };
    const Case cases[] = {{"player", false, 0}, {"watcher", true, 0}, {"objects missing", false, 12}};
    for (const auto& c : cases) {
        HokmTable t(false);
        t.Activate();
        t.Seat(1, c.spectator);
        Lines log(t.app());
        const auto deck = Deck(5);
        t.RunToEnd(t.animator->DealCardsCoroutine(t.players, nullptr));
        t.Settle();
        // The local hand is 13 cards in two parts, five and then eight. Only the first part is
        // sorted here, as it is shown on its own before the rest arrives.
        std::vector<std::uint8_t> first(deck.begin(), deck.begin() + 5), rest(deck.begin() + 5, deck.begin() + 13);
        SortBySuit(first);
        if (!c.spectator) t.players[0]->ShowPlayerCards(first);
        t.Run(1.1f);  // their flips are over
        // Object and list entry go together, so Cards.size() stays equal to the number of middle
        // cards that still exist.
        for (int i = 0; i < c.middleLost; ++i) {
            engine::GameObject::Destroy(t.animator->Cards.back()->gameObject());
            t.animator->Cards.pop_back();
        }
        t.Step();

        auto h = t.Start(t.animator->DealRestOfCardsCoroutine(t.players, rest, c.spectator));
        // Starts above any scale expected here, so the first card measured replaces it.
        float narrowest = 10;
        // Flipping narrows a card's x scale and then restores it, so looking only at the end would
        // miss a flip. The smallest scale over all frames reveals one.
        while (h.Running()) {
            t.Step();
            for (auto& card : t.players[0]->DisplayingCards)
                narrowest = std::min(narrowest, card->transform().localScale().x);
        }
        // The message carries the middle cards found and the number dealt to each player: "20 8"
        // when 12 are missing, otherwise "32 8".
        EXPECT_EQ(log.Count("DealRestOfCardsCoroutine " + std::to_string(32 - c.middleLost) + " 8"), 1) << c.name;
        for (CardPlayer* p : t.players) t.animator->RepositionCards(p, true, 2, 0);  // as the table does
        t.Settle();

        EXPECT_NEAR(narrowest, 1.5f, 1e-4) << c.name;  // no flip
        EXPECT_TRUE(t.animator->Cards.empty()) << c.name;
        // No card may be left without a tag, since later steps find cards by their tags.
        EXPECT_TRUE(t.Tagged("Untagged").empty()) << c.name;
        EXPECT_EQ(t.animator->CardObjects().size(), 52u) << c.name;
        EXPECT_EQ(t.CountSounds("Deal"), 1) << c.name;
        // Both parts are merged and sorted again, because the new cards must slot in between the
        // first five by suit and not follow them at the end.
        std::vector<std::uint8_t> mine = first;
        mine.insert(mine.end(), rest.begin(), rest.end());
        SortBySuit(mine);
        for (CardPlayer* p : t.players) {
            ASSERT_EQ(p->DisplayingCards.size(), 13u) << c.name;
            for (int i = 0; i < 13; ++i) {
                const Card* card = p->DisplayingCards[i].get();
                EXPECT_EQ(card->gameObject()->tag, "NotPlayed");
                EXPECT_TRUE(Near(XY(card), t.animator->CardPosition(p, i, 0))) << c.name << " " << p->index << "/" << i;
                // Values are known only for a seated local player; the other hands, and the bottom
                // one for a watcher, stay face down.
                if (p->index == 0 && !c.spectator) {
                    EXPECT_TRUE(card->faceUp) << c.name;
                    EXPECT_EQ(card->card_value, mine[i]) << c.name << " card " << i;
                } else {
                    EXPECT_FALSE(card->faceUp) << c.name;
                }
            }
        }
    }
}

// ---------------------------------------------------------------- piles

TEST(HokmAnimator, PileSpotsMoveOneUnitPerTrick) {
    HokmTable t(false);
    t.Activate();
    struct Case {
        int side, count;
        engine::Vec2 at;
        float angle;
    };
    // Side 0 grows to the right from x = -4, so three tricks give {-4 + 3, -4}. Side 1 grows
    // upwards from y = -3 at x = 9, so three tricks give {9, -3 + 3}, with its cards turned to 270
    // degrees.
    const Case cases[] = {{1, 3, {9, 0}, 270}, {0, 3, {-1, -4}, 0}, {0, 1, {-3, -4}, 0}, {1, 1, {9, -2}, 270}};
    for (const auto& c : cases) {
        EXPECT_TRUE(Near(t.animator->PileSpot(c.side, c.count), c.at)) << c.side << "/" << c.count;
        EXPECT_FLOAT_EQ(engine::NormalizeAngle(HokmCardAnimator::PileAngle(c.side)), c.angle);
    }
}

TEST(HokmAnimator, ACollectedTrickLiesOnItsSidePile) {
    HokmTable t(false);
    t.Activate();
    t.Seat(0);
    Lines log(t.app());
    std::vector<Card*> trick;
    for (int s = 0; s < 4; ++s) {
        Card* c = t.animator->NewCard(t.animator->MyPlayingPosition(s), CardPlayer::rotation(s), 0);
        t.animator->SetFaceUp(c, static_cast<std::uint8_t>(s), false);
        // The tag and owner are set by hand to put the table in the state that four played cards
        // would leave.
        c->gameObject()->tag = "PlayedCard";
        c->Owner = t.players[s];
        trick.push_back(c);
    }
    // Passes the winner, screen index 3, ahead of the cleaning, which receives only the trick
    // count. The two together give the pile spot.
    t.animator->SetTagForLastHandCards(t.players[3]);
    t.RunToEnd(t.animator->CleanPlayedCards(3));
    t.Settle();
    EXPECT_EQ(t.animator->LastTrickScore, 3);
    for (Card* c : trick) {
        // Index 3 belongs to side 1 and this is its third trick, which makes the spot {9, -3 + 3}.
        EXPECT_TRUE(Near(XY(c), {9, 0}));
        EXPECT_NEAR(rig::Angle(c), 270, 1e-2);
        EXPECT_NEAR(c->transform().localScale().x, 0.4f, 1e-4);
        EXPECT_FALSE(c->faceUp);
    }
    EXPECT_EQ(t.CountSounds("Clean"), 4);
    EXPECT_EQ(t.icons[3]->transform().localScale(), engine::Vec3::one());  // no pulse in Hokm
    EXPECT_FALSE(ui::Tweener::IsTweening(t.icons[3]));

    // The last-trick view closes onto the same spot, without a log line of its own.
    t.animator->RevealLastTrick({0, 1, 2, 3}, 3);
    t.Run(0.5f);
    // No winner or count is passed here: the view has to close using what the animator kept from
    // the collected trick.
    t.animator->HideLastTrick();
    t.Run(0.5f);
    for (Card* c : trick) {
        EXPECT_TRUE(Near(XY(c), {9, 0}));
        EXPECT_EQ(Renderer(c)->sortingLayerName, "Card");
        EXPECT_FALSE(c->faceUp);
    }
    EXPECT_EQ(log.Count("HideLastTrick"), 0);
}

TEST(HokmAnimator, RebuiltPilesAndTheLastTrickMatchTheTrickCounts) {
    struct Case {
        const char* name;
        int us, them;
        bool winner;      // the local side won the last trick
        int lastScreen;   // screen index of the last trick's winner
        // Piles hold one card for each earlier trick. The last trick is left out of its winner's
        // pile because its own four cards represent it: 3 to 2 with us winning last gives 2 and 2.
        int pile0, pile1;
        engine::Vec2 lastSpot;
    };
    const Case cases[] = {
        {"we won the last of 3", 3, 2, true, 0, 2, 2, {-1, -4}},
        {"they won the last of 4", 1, 4, false, 3, 1, 3, {9, 1}},
        {"first trick of the hand", 0, 1, false, 1, 0, 0, {9, -2}},
    };
    for (const auto& c : cases) {
        HokmTable t(false);
        t.Activate();
        t.Seat(0);
        // Stands for a leftover from an earlier state; rebuilding the piles must switch it off.
        Card* stale = t.animator->NewCard({0, 0}, engine::Quat::Identity(), 0);
        stale->gameObject()->tag = "Pile";
        // The winner's count sets the spot where the last trick closes: 3 on side 0 gives {-4 + 3,
        // -4}, and 4 on side 1 gives {9, -3 + 4}.
        t.animator->LastTrickScore = c.winner ? c.us : c.them;
        t.animator->SyncWonTricks(c.us, c.them, c.winner);
        std::vector<Card*> last;
        for (int i = 0; i < 4; ++i) {
            last.push_back(t.animator->NewCard({0, 0}, engine::Quat::Identity(), 0));
            last.back()->gameObject()->tag = "LastHand";
        }
        t.animator->HideLastTrickWithID(c.lastScreen);
        t.Run(0.5f);

        EXPECT_FALSE(stale->gameObject()->activeSelf()) << c.name;
        const auto p0 = t.Tagged("Pile0"), p1 = t.Tagged("Pile1");
        ASSERT_EQ(static_cast<int>(p0.size()), c.pile0) << c.name;
        ASSERT_EQ(static_cast<int>(p1.size()), c.pile1) << c.name;
        // Counts start at 1, hence k + 1. In the first case the two pile cards lie at x = -3 and x
        // = -2, and the last trick takes the next place at x = -1.
        for (int k = 0; k < c.pile0; ++k) {
            EXPECT_TRUE(Near(XY(p0[k]), {-4.0f + (k + 1), -4})) << c.name;
            EXPECT_EQ(Renderer(p0[k])->sortingOrder, -2);
            EXPECT_NEAR(p0[k]->transform().localScale().x, 0.4f, 1e-4);
        }
        for (int k = 0; k < c.pile1; ++k) {
            EXPECT_TRUE(Near(XY(p1[k]), {9, -3.0f + (k + 1)})) << c.name;
            EXPECT_NEAR(rig::Angle(p1[k]), 270, 1e-2);
        }
        for (Card* card : last) EXPECT_TRUE(Near(XY(card), c.lastSpot)) << c.name;
    }
}

// ---------------------------------------------------------------- hand score

TEST(HokmAnimator, ThePileFliesToTheScoreBoxAndTheScoreCountsUp) {
    struct Case {
        const char* name;
        std::string shown;
        float newScore;
        std::vector<std::string> steps;  // texts shown, 0.6 s apart
        std::string final;
        int xp;
    };
    // The score climbs one point at a time, with an XP sound for each: "5" to 7 shows "6" and "7".
    // An equal score plays none, and a text that is not a number stays as it is.
    const Case cases[] = {
        {"two points", "5", 7, {"6", "7"}, "7", 2},
        {"already there", "7", 7, {}, "7", 0},
        {"not a number", "abc", 7, {}, "abc", 0},
    };
    for (const auto& c : cases) {
        HokmTable t(false);
        t.Activate();
        t.Seat(0);
        Lines log(t.app());
        auto* a = t.animator;
        a->ScoreBoxLeft = engine::GameObject::Create("ScoreLeft", t.root);
        a->ScoreBoxLeft->transform().SetPosition({-7, 8, 0});
        a->ScoreLeftText = a->ScoreBoxLeft->AddComponent<ui::Text>(c.shown);
        a->ScoreBoxRight = engine::GameObject::Create("ScoreRight", t.root);
        a->ScoreRightText = a->ScoreBoxRight->AddComponent<ui::Text>("0");
        std::vector<Card*> ours, theirs;
        for (int k = 1; k <= 3; ++k) {
            Card* c0 = a->NewCard(a->PileSpot(0, k), engine::Quat::Identity(), -2);
            c0->gameObject()->tag = "Pile0";
            ours.push_back(c0);
            Card* c1 = a->NewCard(a->PileSpot(1, k), engine::Quat::Identity(), -2);
            c1->gameObject()->tag = "Pile1";
            theirs.push_back(c1);
        }
        // The last trick still carries its own tag and not Pile0, yet it has to fly along with the
        // winning pile, so it joins the expected cards.
        for (int i = 0; i < 4; ++i) {
            Card* l = a->NewCard({0, 0}, engine::Quat::Identity(), 0);
            l->gameObject()->tag = "LastHand";
            ours.push_back(l);
        }
        a->LastTrickWinner = 2;
        a->LastTrickScore = 4;
        // Eight draws are scripted: 2 selects the sound Score2, and seven angles follow for the 3
        // pile cards and 4 last-trick cards. The first pile card therefore ends at 10 degrees.
        t.app().random().Script({2, 10, 20, 30, 40, 50, 60, 70});  // sound, then one turn per card

        a->EarnCardsForPoint(c.newScore, 0, true);
        // Checked before any frame is stepped: the box and text for the side are chosen at once,
        // within the call.
        EXPECT_EQ(a->ScoreBox, a->ScoreBoxLeft);
        EXPECT_EQ(a->ScoreText, a->ScoreLeftText);
        std::vector<std::pair<double, std::string>> shown;
        std::string current = a->ScoreLeftText->text;
        // A fixed number of frames is used because two of the cases never change the text and so
        // give no event to wait for. Recording changes with their times captures the steps in
        // between as well as the final text.
        for (int f = 0; f < 400; ++f) {
            t.Step();
            if (a->ScoreLeftText->text != current) {
                current = a->ScoreLeftText->text;
                shown.emplace_back(t.app().time().time, current);
            }
        }
        EXPECT_EQ(t.CountSounds("Score2"), 1) << c.name;
        EXPECT_EQ(t.CountSounds("XP"), c.xp) << c.name;
        EXPECT_EQ(a->ScoreLeftText->text, c.final) << c.name;
        EXPECT_EQ(a->ScoreRightText->text, "0") << c.name;
        ASSERT_EQ(shown.size(), c.steps.size()) << c.name;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].second, c.steps[i]) << c.name;
            if (i) {
                EXPECT_NEAR(shown[i].first - shown[i - 1].first, 0.6, 0.02) << c.name;
            }
        }
        if (c.shown == "abc") {
            EXPECT_EQ(log.errors.size(), 1u) << c.name;
        }
        // Both the pile and the last trick end switched off, exactly at the left box's position.
        for (Card* card : ours) {
            EXPECT_FALSE(card->gameObject()->activeSelf()) << c.name;
            EXPECT_TRUE(Near(XY(card), {-7, 8})) << c.name;
        }
        EXPECT_NEAR(rig::Angle(ours[0]), 10, 1e-2);
        // The losing side's cards must neither move nor disappear.
        for (std::size_t k = 0; k < theirs.size(); ++k) {
            EXPECT_TRUE(theirs[k]->gameObject()->activeSelf()) << c.name;
            EXPECT_TRUE(Near(XY(theirs[k]), a->PileSpot(1, static_cast<int>(k) + 1))) << c.name;
        }
    }
}

TEST(HokmAnimator, BackgroundComesFromTheHokmChoice) {
    HokmTable t(false);
    // The other game's choice gets a different number, so reading the wrong key would show
    // Background/3. The values are written before Activate so that they are present when the
    // animator sets itself up.
    t.app().prefs().SetInt(Keys::BackGroundChoiceShelem, 3);
    t.app().prefs().SetInt(Keys::BackGroundChoiceHokm, 6);
    t.app().prefs().SetInt(Keys::CardBackChoiceHokm, 4);
    t.Activate();
    EXPECT_EQ(t.background->sprite, "Background/6");
    EXPECT_EQ(t.animator->CardBackIndex, 4);
    EXPECT_EQ(t.animator->ScaleDownVector, (engine::Vec3{0.4f, 0.4f, 1}));
}

// ---------------------------------------------------------------- a whole Hokm hand

TEST(HokmAnimator, AWholeHokmHandEndsWithEveryCardWhereTheRecordSays) {
    HokmTable t(false);
    t.Activate();
    t.Seat(3);  // the local player sits at seat 3
    auto* a = t.animator;
    a->ScoreBoxLeft = engine::GameObject::Create("ScoreLeft", t.root);
    a->ScoreBoxLeft->transform().SetPosition({-7, 8, 0});
    a->ScoreLeftText = a->ScoreBoxLeft->AddComponent<ui::Text>("0");
    a->ScoreBoxRight = engine::GameObject::Create("ScoreRight", t.root);
    a->ScoreBoxRight->transform().SetPosition({7, 8, 0});
    a->ScoreRightText = a->ScoreBoxRight->AddComponent<ui::Text>("0");

    // The hakem: the deck dealt face up from seat 0 until the first ace.
    const auto deck = Deck(21);
    t.RunToEnd(a->DetermineHakemCoroutine(t.players, deck));
    const int firstAce = static_cast<int>(std::find_if(deck.begin(), deck.end(), IsAce) - deck.begin());
    // Dealing starts at seat 0, so the position modulo 4 gives the seat. With the local player at
    // seat 3, seat 1 appears at screen index (1 - 3 + 4) % 4 = 2.
    const int hakemSeat = firstAce % 4;
    const int hakemScreen = (hakemSeat - 3 + 4) % 4;
    EXPECT_TRUE(Near(XY(a->Cards[firstAce].get()), a->MyPlayingPosition(hakemScreen)));

    // The record's hands by screen index: the hand dealt in two parts.
    const auto cards = Deck(22);
    std::vector<std::uint8_t> hands[4];
    // Consecutive blocks of 13: index 1 gets cards 13 to 25. No byte occurs twice, which also
    // rules out ties in the tricks.
    for (int s = 0; s < 4; ++s) hands[s].assign(cards.begin() + 13 * s, cards.begin() + 13 * s + 13);
    t.RunToEnd(a->DealCardsCoroutine(t.players, nullptr));
    std::vector<std::uint8_t> first(hands[0].begin(), hands[0].begin() + 5);
    SortBySuit(first);
    t.players[0]->ShowPlayerCards(first);
    t.RunToEnd(a->DealRestOfCardsCoroutine(
        t.players, std::vector<std::uint8_t>(hands[0].begin() + 5, hands[0].end()), false));
    for (CardPlayer* p : t.players) a->RepositionCards(p, true, 2, 0);
    t.Settle();
    // Brings the record into the order shown on screen. It also decides which card back() plays
    // below, so the check that follows must hold before the tricks begin.
    SortBySuit(hands[0]);
    for (int i = 0; i < 13; ++i) ASSERT_EQ(t.players[0]->DisplayingCards[i]->card_value, hands[0][i]);

    // Tricks until a side has seven; the highest byte wins.
    int leader = hakemScreen, played = 0;
    int won[2] = {0, 0};
    std::map<Card*, std::pair<int, int>> spotOf;  // side, trick count
    // The loop ends after at most 13 tricks (6 + 6 + 1), so no hand runs out of cards.
    while (won[0] < 7 && won[1] < 7) {
        std::vector<std::uint8_t> trick;
        int best = -1;
        for (int k = 0; k < 4; ++k) {
            const int s = (leader + k) % 4;
            const std::uint8_t v = hands[s].back();
            hands[s].pop_back();
            trick.push_back(v);
            // The trick vector is in playing order, so a screen index is converted back to a place
            // in it: with leader 2 and best 0, (0 - 2 + 4) % 4 = 2 is the third card played.
            if (best < 0 || v > trick[(best - leader + 4) % 4]) best = s;
            ASSERT_TRUE(t.players[s]->PlayThisCard(v, "", false));
            // Counts the plays made so far; the next card waits until as many finish events have
            // arrived, so plays never overlap.
            ++played;
            while (t.finishedEvents < played) t.Step();
        }
        // Screen indexes 0 and 2 form side 0, and 1 and 3 form side 1.
        const int side = best % 2;
        ++won[side];
        a->SetTagForLastHandCards(t.players[best]);
        std::vector<std::uint8_t> shown;
        for (Card* c : t.Tagged("LastHand")) {
            shown.push_back(c->card_value);
            // The spot is recorded with the count just raised. Had the previous trick kept its
            // LastHand tag, its cards would show up here and be given a wrong spot; the comparison
            // below catches that.
            spotOf[c] = {side, won[side]};
        }
        std::sort(trick.begin(), trick.end());
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, trick);
        for (CardPlayer* p : t.players) p->ResetPlayedCard();
        // Only started, not run to its end, so the collecting of one trick overlaps the first
        // plays of the next. The Settle after the loop lets the final one finish.
        t.Start(a->CleanPlayedCards(won[side]));
        leader = best;
    }
    t.Settle();
    EXPECT_EQ(t.finishedEvents, played);

    for (auto& [card, spot] : spotOf) {
        EXPECT_TRUE(Near(XY(card), a->PileSpot(spot.first, spot.second)));
        EXPECT_NEAR(rig::Angle(card), engine::NormalizeAngle(HokmCardAnimator::PileAngle(spot.first)), 1e-2);
        EXPECT_NEAR(card->transform().localScale().x, 0.4f, 1e-4);
        EXPECT_FALSE(card->faceUp);
        const std::string& tag = card->gameObject()->tag;
        // Only the final trick keeps LastHand; earlier ones have moved on to the tag of their
        // side's pile.
        EXPECT_TRUE(tag == "LastHand" || tag == (spot.first == 0 ? "Pile0" : "Pile1")) << tag;
    }
    EXPECT_EQ(t.Tagged("LastHand").size(), 4u);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(t.players[s]->DisplayingCards.size(), hands[s].size());

    // The winners' pile and the last trick fly into their box; the others' pile stays.
    const int winnerSide = won[0] == 7 ? 0 : 1;
    a->EarnCardsForPoint(1, winnerSide, winnerSide == 0);
    t.Settle();
    for (auto& [card, spot] : spotOf) {
        const bool flew = spot.first == winnerSide || card->gameObject()->tag == "LastHand";
        EXPECT_EQ(card->gameObject()->activeSelf(), !flew);
    }
    EXPECT_EQ((winnerSide == 0 ? a->ScoreLeftText : a->ScoreRightText)->text, "1");
}

}  // namespace
