/*
 * Drives the card animator on a rigged four-seat table and checks its move queue, card faces and
 * reuse, layout, deals, discards, tricks, last-trick view and a whole hand. Operations queue moves
 * or start coroutines; the table's Step, Run and Settle then advance frames, and the tests read
 * each card's place, turn, face, tag, owner and renderer. Tags carry a card's state from one
 * operation to the next: a PlayedCard becomes LastHand, and the next finished trick makes it Pile0
 * or Pile1. A move flagged endsStep asks for one finished event when the queue next drains, which
 * is how tests wait for a played card.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <set>

#include "core/constants/Keys.h"
#include "core/rules/GameConfigurationJoker.h"
#include "core/rules/GameConfigurationNormal.h"
#include "core/rules/Var.h"
#include "testing/card_table_rig.h"
#include "platform/ui/tween/Tweener.h"
#include "platform/ui/widgets/Clickable.h"
#include "core/animation/AbstractCardAnimation.h"
#include "testing/LogProbe.h"

namespace {

using rig::Near;
using rig::XY;

const ui::SpriteRenderer* Renderer(const Card* c) { return c->gameObject()->GetComponent<ui::SpriteRenderer>(); }

// The counter is captured by reference, so it has to outlive every move that holds this callback.
AnimationFunc Count(int& n) {
    AnimationFunc f;
    f.Add([&n](Card*) { ++n; });
    return f;
}

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.Activate();
        t.Seat(0);
        log.emplace(t.app());
    }
    Card* NewCard(engine::Vec2 at = {0, 0}) { return t.animator->NewCard(at, engine::Quat::Identity(), 0); }
    // Gives a player one card per value, turned to the seat's rotation. With faceUp false the
    // values serve only as a count: {0, 0, 0} gives three face-down cards that keep the 255 of a
    // new card.
    void Deal(CardPlayer* p, const std::vector<std::uint8_t>& values, bool faceUp) {
        for (std::uint8_t v : values) {
            Card* c = t.animator->NewCard({0, 0}, p->rotation(), 0);
            if (faceUp) t.animator->SetFaceUp(c, v, false);
            p->AssignCardToPlayer(c);
        }
        t.animator->RepositionCards(p, false, 2, 0);
    }

    rig::Table<> t;
    // Declared after the table, so it is destroyed first, while the app it was built on still
    // exists.
    std::optional<LogProbe> log;
    std::vector<std::string> Warnings() const { return log->Texts(engine::LogType::Warning); }
    std::vector<std::string> Errors() const { return log->Texts(engine::LogType::Error); }
    std::vector<std::string> Lines() const { return log->Texts(engine::LogType::Log); }
};

// ---------------------------------------------------------------- the queue

TEST_F(AnimatorTest, PlayedCardRaisesTheEventOnceAfterTheMovesBehindIt) {
    // One waiting move is followed by three that do not wait. The stamp is each move's
    // before-callback, so starts and startTimes record the moment a move leaves the queue, not the
    // moment it was added.
    engine::App& app = t.app();
    std::vector<std::uint64_t> starts;
    std::vector<double> startTimes;
    AnimationFunc stamp;
    stamp.Add([&](Card*) {
        starts.push_back(app.time().frameCount);
        startTimes.push_back(app.time().time);
    });
    // Only this first move asks for the event, but the event is held back until the moves queued
    // behind it have started too.
    t.animator->AddCardAnimation(NewCard(), {0, -2}, {.speed = 0.35f, .waits = true, .endsStep = true,
        .before = stamp});
    for (int i = 0; i < 3; ++i) t.animator->AddCardAnimation(NewCard(), {1, 1}, {.speed = 0.35f, .before = stamp});
    std::optional<std::uint64_t> eventFrame;
    t.animator->OnAllAnimationsFinished.Add([&] { eventFrame = app.time().frameCount; });

    t.Settle();
    ASSERT_EQ(starts.size(), 4u);
    // The second move must sit out the full 0.35 s of the waiting one; the third and fourth then
    // follow a frame apart.
    EXPECT_GE(startTimes[1] - startTimes[0], 0.35 - 1e-6);
    EXPECT_EQ(starts[2], starts[1] + 1);
    EXPECT_EQ(starts[3], starts[2] + 1);
    ASSERT_TRUE(eventFrame);
    // The event comes one frame after the last start. It tells that the queue is empty, not that
    // the non-waiting cards have landed.
    EXPECT_EQ(*eventFrame, starts[3] + 1);
    EXPECT_EQ(t.finishedEvents, 1);
    EXPECT_FALSE(t.animator->Busy());
}

// The request for the event is a single flag kept until the queue drains and then cleared. Two
// flagged batches before one drain therefore give one event, while a drain between them gives two.
// The position of the flag within a batch makes no difference.
TEST_F(AnimatorTest, TheEventFiresOncePerDrainThatAskedForIt) {
    struct Case {
        const char* name;
        std::vector<std::vector<bool>> batches;  // invoke flags of each batch's moves
        bool drainBetween;
        int events;
    };
    const Case cases[] = {
        {"two flagged batches before the drain", {{true, false}, {true, false}}, false, 1},
        {"a drain without a flag", {{false, false, false}}, false, 0},
        {"one flagged batch per drain", {{true}, {false, true}}, true, 2},
        {"a flag late in the batch", {{false, false, true}}, false, 1},
    };
    for (const auto& c : cases) {
        // A table of its own for each case, so the event count starts at zero.
        rig::Table<> table;
        table.Activate();
        for (const auto& batch : c.batches) {
            for (bool flag : batch)
                table.animator->AddCardAnimation(table.animator->NewCard({0, 0}, engine::Quat::Identity(), 0), {3, 3}, {.speed = 0.35f,
                    .waits = flag, .endsStep = flag});
            if (c.drainBetween) table.Settle();
        }
        table.Settle();
        EXPECT_EQ(table.finishedEvents, c.events) << c.name;
    }
}

// Even a move of no length cannot raise the event from within AddCardAnimation. A caller may thus
// queue several moves in a row without a handler running in between.
TEST_F(AnimatorTest, EventIsRaisedInTheFrameLoopNeverWhileQueueing) {
    t.animator->AddCardAnimation(NewCard(), {0, 0}, {.speed = 0, .endsStep = true});
    EXPECT_EQ(t.finishedEvents, 0);
    t.Step();  // the move starts
    EXPECT_EQ(t.finishedEvents, 0);
    t.Step();  // the queue is empty and asked for the event
    EXPECT_EQ(t.finishedEvents, 1);
}

// The lost card's move runs neither callback and no sound, but its request for the event survives
// it. Otherwise a table waiting for the end of the step would wait forever.
TEST_F(AnimatorTest, AMoveWhoseCardWasDestroyedIsSkipped) {
    int pre = 0, post = 0, nextPre = 0;
    Card* doomed = NewCard();
    Card* next = NewCard();
    t.animator->AddCardAnimation(doomed, {4, 4}, {.speed = 0.35f, .delay = 0.5f, .waits = true, .endsStep = true,
        .sound = "Clean", .before = Count(pre), .after = Count(post)});
    t.animator->AddCardAnimation(next, {5, 5}, {.speed = 0.35f, .before = Count(nextPre)});
    t.Step(3);  // the first move is delaying
    engine::GameObject::Destroy(doomed->gameObject());
    t.Settle();
    EXPECT_EQ(pre, 0);
    EXPECT_EQ(post, 0);
    EXPECT_EQ(t.CountSounds("Clean"), 0);
    EXPECT_EQ(nextPre, 1);
    EXPECT_TRUE(Near(XY(next), {5, 5}));
    EXPECT_EQ(t.finishedEvents, 1);
    EXPECT_FALSE(t.animator->Busy());
}

// The clear comes while one move runs and another is queued, so both are left without a card. The
// queue has to empty itself all the same and still raise the event that the first move asked for.
TEST_F(AnimatorTest, ClearingTheTableLeavesQueuedMovesHarmless) {
    Card* a = NewCard();
    t.animator->AddCardAnimation(a, {1, 1}, {.speed = 0.35f, .waits = true, .endsStep = true});
    t.animator->AddCardAnimation(NewCard(), {1, 1}, {.speed = 0.35f});
    t.Step();
    t.animator->ClearAllCards();
    t.Settle();
    EXPECT_TRUE(t.animator->CardObjects().empty());
    EXPECT_EQ(t.finishedEvents, 1);
}

// Switching animation off takes away motion and sound only. The face, tag-free landing work,
// callbacks and finished event must stay the same, because the game's progress hangs on them.
TEST_F(AnimatorTest, WithAnimationOffAPlayedCardStillTurnsUpAndCallbacksRun) {
    t.animator->Enabled = false;
    CardPlayer& remote = *t.players[1];
    Deal(&remote, {0, 0, 0}, false);
    // The hand is face down, so the value 40 reaches the card only through this call.
    ASSERT_TRUE(remote.PlayThisCard(40, "Dagger", false));
    Card* played = remote.PlayedCard.get();
    t.Step(2);
    EXPECT_TRUE(Near(XY(played), {2, 0}));
    EXPECT_TRUE(played->faceUp);
    EXPECT_EQ(played->card_value, 40);
    EXPECT_EQ(Renderer(played)->sprite, ImageManager::CardFaceSprite(0, 40));
    EXPECT_EQ(t.finishedEvents, 1);

    // Collecting it: the after-callback turns it face down and pulses the winner's picture.
    played->Owner = &remote;
    t.animator->StoreCardForPlayer(played, 1, true);
    int after = 0;
    // Queued behind the collected card to show that the after-callback of an ordinary move also
    // runs with animation off.
    t.animator->AddCardAnimation(NewCard(), {0, 0}, {.speed = 0.35f, .after = Count(after)});
    t.Run(1.0f);  // the first collected card's delay still holds the queue
    EXPECT_FALSE(played->faceUp);
    // Turning a card face down also forgets its value: 255 is the value of a card whose face is
    // not known.
    EXPECT_EQ(played->card_value, 255);
    EXPECT_EQ(Renderer(played)->sortingOrder, -1);
    // The winning spot of seat 1, where the collected card ends at the pile scale of 0.7.
    EXPECT_TRUE(Near(XY(played), {12, 0}));
    EXPECT_NEAR(played->transform().localScale().x, 0.7f, 1e-4);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(t.CountSounds("Dagger"), 0);  // instant moves are silent
}

// A move's landing turns the face, then sets the tag, then runs its own callback; a move without
// them keeps the card as it was.
TEST_F(AnimatorTest, ALandingTurnsTheFaceAndTagsTheCardBeforeItsCallback) {
    Card* card = NewCard();
    t.animator->SetFaceUp(card, 40, false);
    Card* kept = NewCard();
    kept->gameObject()->tag = CardTag::NotPlayed;
    // Stays empty if the callback never runs, so the test checks both that it was called and what
    // the card looked like at that moment.
    std::optional<std::pair<bool, std::string>> seenByCallback;
    AnimationFunc after;
    after.Add([&](Card* c) { seenByCallback = {c->faceUp, c->gameObject()->tag}; });
    t.animator->AddEaseInCardAnimation(card, {2, 2},
                                       {.speed = 0.35f, .face = CardFace::Down, .tag = CardTag::Pile, .after = after});
    t.animator->AddCardAnimation(kept, {3, 3});
    t.Settle();
    EXPECT_FALSE(card->faceUp);
    EXPECT_EQ(card->gameObject()->tag, CardTag::Pile);
    ASSERT_TRUE(seenByCallback);
    EXPECT_FALSE(seenByCallback->first);
    EXPECT_EQ(seenByCallback->second, CardTag::Pile);
    EXPECT_EQ(kept->gameObject()->tag, CardTag::NotPlayed);
    EXPECT_TRUE(Near(XY(kept), {3, 3}));
}

// ---------------------------------------------------------------- faces

TEST_F(AnimatorTest, NewCardIsAFaceDownCopyOfTheTemplate) {
    // The template is inactive, so its copies have to be switched on by NewCard.
    auto* templ = engine::GameObject::Create("CardTemplate", t.root);
    templ->SetActive(false);
    templ->AddComponent<ui::SpriteRenderer>()->sortingLayerName = "Card";
    templ->AddComponent<Card>();
    t.animator->CardPrefab = templ;
    int clicks = 0;
    t.animator->OnCardClicked.Add([&](Card*) { ++clicks; });

    // The last argument serves twice: 7 becomes both the sorting order and the end of the name,
    // "Card7".
    Card* c = t.animator->NewCard({3, -1}, CardPlayer::rotation(1), 7);
    EXPECT_EQ(c->gameObject()->parent(), t.animatorObject);
    EXPECT_TRUE(c->gameObject()->activeSelf());
    EXPECT_EQ(c->gameObject()->name, "Card7");
    // Pile cards take negative orders, a full deck two digits.
    for (int order : {-2, 0, 53, 1234567})
        EXPECT_EQ(t.animator->NewCard({0, 0}, engine::Quat::Identity(), order)->gameObject()->name,
                  "Card" + std::to_string(order));
    EXPECT_EQ(c->gameObject()->tag, "Untagged");
    EXPECT_TRUE(Near(XY(c), {3, -1}));
    EXPECT_NEAR(rig::Angle(c), 270, 1e-3);
    EXPECT_EQ(c->transform().localScale(), (engine::Vec3{1.5f, 1.4f, 1}));
    EXPECT_EQ(Renderer(c)->sortingOrder, 7);
    EXPECT_EQ(Renderer(c)->sortingLayerName, "Card");
    EXPECT_EQ(Renderer(c)->sprite, "CardBack/0");
    EXPECT_EQ(c->card_value, 255);
    // NewCard must have connected the copy to the animator's own click event; nothing here
    // subscribes to the card itself.
    c->OnCardClicked();
    EXPECT_EQ(clicks, 1);
}

// A table cleared for the next deal keeps its card objects and makes them over: each must come
// back exactly as a new copy of the template, with nothing of its last round, and nothing that
// pointed at the old card may reach the new one.
TEST_F(AnimatorTest, CardsKeptForTheNextDealComeBackAsNewCopies) {
    auto* templ = engine::GameObject::Create("CardTemplate", t.root);
    templ->SetActive(false);
    // A tag on the template must not reach the cards: both a new copy and a reused one are
    // expected to be Untagged.
    templ->tag = "Template";
    templ->AddComponent<ui::SpriteRenderer>()->sortingLayerName = "Card";
    templ->AddComponent<Card>();
    t.animator->CardPrefab = templ;
    std::vector<Card*> clicked;
    t.animator->OnCardClicked.Add([&](Card* c) { clicked.push_back(c); });

    // Last round's card, changed every way the table changes cards.
    Card* old = t.animator->NewCard({1, 1}, engine::Quat::Identity(), 3);
    // Kept to recognise the object later, when the old card pointer no longer stands for the same
    // card.
    engine::GameObject* object = old->gameObject();
    t.animator->SetFaceUp(old, 20, false);
    old->Selected = true;
    old->Owner = t.players[1];
    old->OnHighlight(true);
    old->SetSortingLayer("LastCardTrick");
    old->gameObject()->tag = "PlayedCard";
    old->transform().SetLocalScale({0.3f, 0.3f, 1});
    auto* r = object->GetComponent<ui::SpriteRenderer>();
    r->flipX = true;
    r->size = {2, 3};
    r->SetEnabled(false);
    int stale = 0;
    old->ClickEvent.Add([&](Card*) { ++stale; });
    object->GetComponent<ui::Clickable>()->interactable = false;
    // This tween lasts 5 s and is still under way when the table is cleared. If it went on driving
    // the reused object, the new card would drift from (2, -1) towards (40, 40).
    ui::Tweener::Move(object, {40, 40, 0}, 5);
    t.animator->AddCardAnimation(old, {-30, -30}, {.smooth = false, .endsStep = true});
    t.players[1]->AssignCardToPlayer(old);
    // References to the old card must read as null once it is put aside, even though its game
    // object lives on.
    engine::Ref<Card> oldRef(old);
    t.Step();

    t.animator->ClearAllCardsForReuse();
    EXPECT_FALSE(oldRef);  // as after destruction
    EXPECT_TRUE(t.animator->CardObjects().empty());
    Card* again = t.animator->NewCard({2, -1}, CardPlayer::rotation(1), 5);
    ASSERT_EQ(again->gameObject(), object);  // the kept object was made over
    // The store held one object, so this second request has to copy the template. The result is
    // the yardstick against which the reused card is compared below.
    Card* fresh = t.animator->NewCard({2, -1}, CardPlayer::rotation(1), 5);
    ASSERT_NE(fresh->gameObject(), object);  // none kept any more: a new copy

    for (Card* c : {again, fresh}) {
        const engine::GameObject* go = c->gameObject();
        const auto* cr = go->GetComponent<ui::SpriteRenderer>();
        const auto* fr = fresh->gameObject()->GetComponent<ui::SpriteRenderer>();
        EXPECT_EQ(go->parent(), t.animatorObject);
        EXPECT_TRUE(go->activeSelf());
        EXPECT_EQ(go->name, "Card5");
        EXPECT_EQ(go->tag, "Untagged");
        // Equal component counts show that making a card over adds no second click component or
        // other leftover.
        EXPECT_EQ(go->components().size(), fresh->gameObject()->components().size());
        EXPECT_EQ(c->card_value, 255);
        EXPECT_FALSE(c->faceUp);
        EXPECT_FALSE(c->Selected);
        EXPECT_EQ(c->Owner, nullptr);
        EXPECT_EQ(c->Suit, Suits::NoSuits);
        EXPECT_EQ(c->Rank, Ranks::NoRanks);
        EXPECT_EQ(cr->sprite, fr->sprite);
        EXPECT_EQ(cr->sprite, "CardBack/0");
        EXPECT_EQ(cr->sortingLayerName, "Card");
        EXPECT_EQ(cr->sortingOrder, 5);
        EXPECT_TRUE(cr->color == engine::Color::white());
        EXPECT_FALSE(cr->flipX);
        EXPECT_TRUE(cr->size.x == fr->size.x && cr->size.y == fr->size.y);
        EXPECT_TRUE(cr->enabled());
        EXPECT_TRUE(go->GetComponent<ui::Clickable>()->interactable);
        EXPECT_TRUE(Near(XY(c), {2, -1}));
        EXPECT_NEAR(rig::Angle(c), 270, 1e-3);
        EXPECT_EQ(c->transform().localScale(), (engine::Vec3{1.5f, 1.4f, 1}));
    }
    // The kept object is last among the animator's children, in the order the cards were made.
    const auto& children = t.animatorObject->children();
    ASSERT_GE(children.size(), 2u);
    EXPECT_EQ(children[children.size() - 2].get(), object);
    EXPECT_EQ(t.animator->CardObjects(), (std::vector<Card*>{again, fresh}));
    // Either outcome is accepted: the player's list has dropped the card, or its entry reads as
    // null.
    EXPECT_TRUE(t.players[1]->DisplayingCards.empty() || !t.players[1]->DisplayingCards[0]);

    // The old card's move and tween find no card; clicks reach the table once, not the old handler.
    t.Settle();
    EXPECT_TRUE(Near(XY(again), {2, -1}));
    // The click goes through the component, as a player's would. The object has been a table card
    // twice, yet the table must hear it once and last round's handler not at all.
    EXPECT_TRUE(again->gameObject()->GetComponent<ui::Clickable>()->Click());
    EXPECT_EQ(clicked, std::vector<Card*>{again});
    EXPECT_EQ(stale, 0);
    EXPECT_TRUE(Errors().empty());
}

// Cards made over for a new deal stand among the animator's children as new copies would: after
// everything already there, in the order made, with whatever else is made meanwhile between them.
TEST_F(AnimatorTest, CardsMadeOverStandInTheOrderNewCopiesWould) {
    auto* templ = engine::GameObject::Create("CardTemplate", t.root);
    templ->SetActive(false);
    templ->AddComponent<ui::SpriteRenderer>();
    templ->AddComponent<Card>();
    t.animator->CardPrefab = templ;
    // Small on purpose of counting by eye: with an extra object after two cards the expected order
    // is card 0, card 1, Other, card 2, card 3, card 4.
    constexpr int kDeck = 5;
    struct Case {
        const char* what;
        int otherAfter;  // an object made under the animator after this many cards; -1 none
        bool clearTwice;  // the table clears, then the deal clears again
    };
    const Case cases[] = {
        {"nothing else made", -1, false},
        {"cleared twice", -1, true},
        {"an object made before the first card", 0, false},
        {"an object made midway", 2, true},
        {"an object made after the last card", kDeck, false},
    };
    // Fills the table once, so the first case already has cards to put aside; each later case
    // reuses those of the case before.
    for (int i = 0; i < kDeck; ++i) t.animator->NewCard({0, 0}, engine::Quat::Identity(), i);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.animator->ClearAllCardsForReuse();
        if (c.clearTwice) t.animator->ClearAllCardsForReuse();
        std::vector<const engine::GameObject*> expected;
        // Runs one round past the last card, so that an extra object can also be made after the
        // whole deck.
        for (int i = 0; i <= kDeck; ++i) {
            if (i == c.otherAfter) expected.push_back(engine::GameObject::Create("Other", t.animatorObject));
            if (i < kDeck) expected.push_back(t.animator->NewCard({0, 0}, engine::Quat::Identity(), i)->gameObject());
        }
        // Kept cards that are not in use stay inactive under the animator and dying ones may still
        // be listed, so both are left out of the comparison.
        std::vector<const engine::GameObject*> shown;
        for (const auto& child : t.animatorObject->children())
            if (child->activeSelf() && !child->IsDestroying()) shown.push_back(child.get());
        ASSERT_GE(shown.size(), expected.size());
        // Only the tail is compared, because the extra objects of earlier cases remain under the
        // animator and stand in front.
        EXPECT_EQ(std::vector<const engine::GameObject*>(shown.end() - expected.size(), shown.end()), expected);
        t.Step();
    }
    EXPECT_TRUE(Errors().empty());
}

// Connecting clicks belongs to each animator and each copy. If the handler were stored on the
// shared template, later copies would carry it several times over, or report to the other table.
TEST_F(AnimatorTest, CopiesOfATemplateThatNeverWokeAnswerClicksOnceAndOnlyToTheAnimatorThatMadeThem) {
    // Two tables' animators copy one template kept under an inactive holder (so it never wakes).
    auto* holder = engine::GameObject::Create("Templates", t.root);
    holder->SetActive(false);
    auto* templ = engine::GameObject::Create("CardTemplate", holder);
    templ->AddComponent<ui::SpriteRenderer>();
    templ->AddComponent<Card>();
    auto* otherObject = engine::GameObject::Create("OtherAnimator", t.root);
    auto* other = otherObject->AddComponent<CardAnimator>();
    for (CardAnimator* a : {static_cast<CardAnimator*>(t.animator), other}) a->CardPrefab = templ;
    std::vector<Card*> mine, theirs;
    t.animator->OnCardClicked.Add([&](Card* c) { mine.push_back(c); });
    other->OnCardClicked.Add([&](Card* c) { theirs.push_back(c); });

    std::vector<Card*> made;
    for (int i = 0; i < 3; ++i) made.push_back(NewCard());
    Card* foreign = other->NewCard({0, 0}, engine::Quat::Identity(), 0);
    for (Card* c : made) {
        // More than one click component would make a single press count twice.
        ASSERT_EQ(c->gameObject()->GetComponents<ui::Clickable>().size(), 1u);
        EXPECT_TRUE(c->gameObject()->GetComponent<ui::Clickable>()->Click());
    }
    EXPECT_TRUE(foreign->gameObject()->GetComponent<ui::Clickable>()->Click());
    // Three clicks give exactly the three cards in the order clicked; the foreign card's click
    // appears only in the other list.
    EXPECT_EQ(mine, made);
    EXPECT_EQ(theirs, std::vector<Card*>{foreign});

    // A new template takes over; the old one no longer reaches this animator.
    auto* second = engine::GameObject::Create("SecondTemplate", holder);
    second->AddComponent<ui::SpriteRenderer>();
    second->AddComponent<Card>();
    t.animator->CardPrefab = second;
    Card* fromSecond = NewCard();
    // Copied straight from the old template and not through NewCard. It hangs under the animator,
    // but being a child is not enough to have its clicks reported.
    auto* stray = engine::GameObject::Instantiate(templ, t.animatorObject)->GetComponent<Card>();
    mine.clear();
    fromSecond->OnCardClicked();
    stray->OnCardClicked();
    EXPECT_EQ(mine, std::vector<Card*>{fromSecond});
}

// A flip needs both conditions: animate is set and the side in view changes. A card already face
// up that goes from 20 to 30 changes its picture without a flip.
TEST_F(AnimatorTest, FlipPlaysOnlyWhenTheVisibleSideChanges) {
    struct Case {
        const char* name;
        bool startUp;
        bool toUp;
        bool animate;
        bool flips;
    };
    const Case cases[] = {
        {"face down to up, animated", false, true, true, true},
        {"face down to up, at once", false, true, false, false},
        {"already up, animated", true, true, true, false},
        {"face up to down, animated", true, false, true, true},
        {"already down, animated", false, false, true, false},
    };
    for (const auto& c : cases) {
        Card* card = NewCard();
        if (c.startUp) t.animator->SetFaceUp(card, 20, false);
        if (c.toUp) t.animator->SetFaceUp(card, 30, c.animate);
        else t.animator->SetFaceDown(card, c.animate);
        EXPECT_EQ(ui::Tweener::IsTweening(card->gameObject()), c.flips) << c.name;
        EXPECT_EQ(card->faceUp, c.toUp) << c.name;
        // Read before any frame has run: the face flag and the picture change at once, and the
        // flip only scales the card around them.
        EXPECT_EQ(Renderer(card)->sprite, c.toUp ? ImageManager::CardFaceSprite(0, 30) : "CardBack/0") << c.name;
        if (c.flips) {
            t.Step();
            EXPECT_LT(card->transform().localScale().x, 1.5f) << c.name;  // narrowed, opening again
            // One second is enough for the flip to end, and the width must return to the full 1.5
            // of a new card.
            t.Run(1.0f);
            EXPECT_NEAR(card->transform().localScale().x, 1.5f, 1e-4) << c.name;
        }
    }
}

// Valid values run from 0 to 53, so 54 is the first one past the end, and 255 is the value of a
// face-down card. Both must leave the card on its back.
TEST_F(AnimatorTest, AFaceOutsideTheSetIsAnErrorAndKeepsThePicture) {
    for (std::uint8_t v : {std::uint8_t{255}, std::uint8_t{54}}) {
        log->Clear();
        Card* card = NewCard();
        t.animator->SetFaceUp(card, v, true);
        EXPECT_FALSE(card->faceUp);
        EXPECT_EQ(Renderer(card)->sprite, "CardBack/0");
        EXPECT_EQ(card->card_value, v);  // the value is still stored
        const auto errors = Errors();
        // The message is searched for in the list, so other errors logged by the same call do not
        // fail the test.
        EXPECT_NE(std::find(errors.begin(), errors.end(), "Invalid SetFaceUp " + std::to_string(v) + " is out of index"),
                  errors.end());
    }
}

// References to cards can be null after a clear, so each of these operations must take null
// without logging an error.
TEST_F(AnimatorTest, MissingCardsAreIgnoredByFaceAndOrderOperations) {
    const auto before = t.app().log().ErrorCount();
    t.animator->SetFaceUp(nullptr, 3, true);
    t.animator->SetFaceUp(nullptr);
    t.animator->SetFaceDown(nullptr, true);
    t.animator->SetOrderLastHand(nullptr);
    t.animator->DiscardPostOpr(nullptr);
    t.animator->StoreCardsPostOpr(nullptr);
    t.animator->SetOrderPile(nullptr);
    EXPECT_EQ(t.app().log().ErrorCount(), before);
}

// A stored index counts only if it is at least 0 and below the length of its list; otherwise 0 is
// used. With 20 backs, 5 is kept while 20 and -1 both become 0. Each of the three choices is
// checked by itself.
TEST(AnimatorChoices, StoredCosmeticIndexesAreCheckedBothWays) {
    struct Case {
        const char* name;
        bool shelem;
        std::map<std::string, int> stored;
        int back, front, background;
    };
    const Case cases[] = {
        {"in range", true, {{Keys::CardBackChoiceShelem, 5}, {Keys::CardFrontChoiceShelem, 3}, {Keys::BackGroundChoiceShelem, 2}}, 5, 3, 2},
        {"at the length", true, {{Keys::CardBackChoiceShelem, 20}, {Keys::CardFrontChoiceShelem, 9}, {Keys::BackGroundChoiceShelem, 10}}, 0, 0, 0},
        {"face set 12 of 9", true, {{Keys::CardFrontChoiceShelem, 12}}, 0, 0, 0},
        {"negative", true, {{Keys::CardBackChoiceShelem, -1}, {Keys::CardFrontChoiceShelem, -4}, {Keys::BackGroundChoiceShelem, -2}}, 0, 0, 0},
        {"nothing stored", true, {}, 0, 0, 0},
        {"Hokm reads its own keys", false,
         {{Keys::CardBackChoiceShelem, 1}, {Keys::CardFrontChoiceShelem, 1}, {Keys::CardBackChoiceHokm, 7}, {Keys::CardFrontChoiceHokm, 8}},
         7, 8, 0},
    };
    for (const auto& c : cases) {
        // Declared before the table, which keeps a pointer to it, so it is destroyed after the
        // table.
        ImageManager images;
        rig::Table<> table(c.shelem);
        for (int i = 0; i < 10; ++i) images.Backgrounds.push_back("Background/" + std::to_string(i));
        for (int i = 0; i < 9; ++i) images.CardFront.push_back({std::vector<std::string>(54, "Face" + std::to_string(i))});
        for (int i = 0; i < 20; ++i) images.CardBack.push_back("CardBack/" + std::to_string(i));
        table.animator->MyImageManager = &images;
        // Lists and stored choices have to be in place before Activate, since the chosen indexes
        // are read from the animator straight after it.
        for (const auto& [key, value] : c.stored) table.app().prefs().SetInt(key, value);
        table.Activate();
        EXPECT_EQ(table.animator->CardBackIndex, c.back) << c.name;
        EXPECT_EQ(table.animator->CardFrontIndex, c.front) << c.name;
        EXPECT_EQ(table.background->sprite, "Background/" + std::to_string(c.background)) << c.name;
        Card* card = table.animator->NewCard({0, 0}, engine::Quat::Identity(), 0);
        EXPECT_EQ(Renderer(card)->sprite, "CardBack/" + std::to_string(c.back)) << c.name;
        // The pile scale also depends on the game: 0.7 for Shelem and 0.4 for the other.
        const float down = c.shelem ? 0.7f : 0.4f;
        EXPECT_EQ(table.animator->ScaleDownVector, (engine::Vec3{down, down, 1})) << c.name;
    }
}

// ---------------------------------------------------------------- layout

TEST_F(AnimatorTest, CardPositionRunsEachOrientationItsOwnWay) {
    for (int i = 0; i < 4; ++i) t.players[i]->IsLocal = false;
    // With five cards and spacing 1 the first card stands (5 - 1) / 2 = 2 units before the centre
    // and the last one 2 units after it. The seat decides which axis this runs along and in which
    // direction.
    struct Case {
        int seat, card;
        engine::Vec2 at;
    };
    // Five cards, spacing 1: centres (0,-6), (8,0), (0,6), (-8,0).
    const Case cases[] = {
        {0, 0, {-2, -6}}, {0, 4, {2, -6}},  // left to right
        {1, 0, {8, -2}},  {1, 4, {8, 2}},   // upwards
        {2, 0, {2, 6}},   {2, 4, {-2, 6}},  // right to left
        {3, 0, {-8, 2}},  {3, 4, {-8, -2}}, // downwards
        {1, 2, {8, 0}},   {3, 2, {-8, 0}},
    };
    for (int s = 0; s < 4; ++s) Deal(t.players[s], {0, 1, 2, 3, 4}, false);
    for (const auto& c : cases)
        EXPECT_TRUE(Near(t.animator->CardPosition(t.players[c.seat], c.card, 1), c.at)) << c.seat << "/" << c.card;
    // Spacing 0 is the seat's own offset: tight 0.2 here.
    EXPECT_TRUE(Near(t.animator->CardPosition(t.players[1], 0, 0), {8, -0.4f}));
    // As the local seat it has a wider offset of 2.37, so the first of five cards stands 2 x 2.37
    // = 4.74 left of the centre.
    t.players[0]->IsLocal = true;
    EXPECT_TRUE(Near(t.animator->CardPosition(t.players[0], 0, 0), {-2.37f * 2, -6}));
}

// The count passed in is the number of gaps, one less than the cards. The local hand shares a
// width of 26: 15 gaps give about 1.73 and 9 give about 2.89. One gap would give 26 and is capped
// at 3, and zero gaps also give 3. Seats that are not local keep their fixed 0.2.
TEST_F(AnimatorTest, CardSpaceFitsTheLocalHandAndIsCappedAtThree) {
    struct Case {
        const char* name;
        int seat;
        bool local;
        int n;
        float space;
    };
    const Case cases[] = {
        {"sixteen cards of the leader", 0, true, 15, 26.0f / 15},
        {"nine gaps", 0, true, 9, 26.0f / 9},
        {"two cards: the cap", 0, true, 1, 3.0f},
        {"one card: no division by zero", 0, true, 0, 3.0f},
        {"another seat", 1, false, 15, 0.2f},
        {"a watcher's bottom seat", 0, false, 15, 0.2f},
    };
    for (const auto& c : cases) {
        // Set for every case, because the last one takes the local role away from seat 0.
        t.players[c.seat]->IsLocal = c.local;
        EXPECT_FLOAT_EQ(t.animator->GetCardSpace(t.players[c.seat], c.n), c.space) << c.name;
    }
}

// The leader's hand is spread evenly and cards whose value is in the widow are lifted by 0.6.
// Sixteen cards at 26/15 reach from x -13 to 13; of these, 12, 20, 21 and 25 stand at y -5.4 and
// the rest at -6.
TEST_F(AnimatorTest, RepositionCardsForLeaderRaisesTheWidowCards) {
    struct Case {
        std::vector<std::uint8_t> hand, widow;
        float space;
    };
    std::vector<std::uint8_t> sixteen(16);
    std::iota(sixteen.begin(), sixteen.end(), std::uint8_t{10});
    const Case cases[] = {
        {sixteen, {12, 20, 21, 25}, 26.0f / 15},
        {{5, 9}, {9}, 3.0f},
        {{7}, {}, 3.0f},
    };
    for (const auto& c : cases) {
        CardPlayer& leader = *t.players[0];
        // The player's list is emptied before the animator clears the card objects, so each case
        // begins with an empty hand.
        leader.ResetPlayerCards();
        t.animator->ClearAllCards();
        Deal(&leader, c.hand, true);
        // One card is highlighted beforehand; the white colour checked below proves that the new
        // layout takes the highlight away.
        leader.DisplayingCards[0]->OnHighlight(true);
        t.animator->RepositionCardsForLeader(&leader, c.widow, false, 2);
        t.Settle();
        const int n = static_cast<int>(c.hand.size());
        for (int i = 0; i < n; ++i) {
            const Card* card = leader.DisplayingCards[i].get();
            // A card counts as raised by its value, not by where it stands in the hand.
            const bool raised = std::count(c.widow.begin(), c.widow.end(), card->card_value) > 0;
            const engine::Vec2 want{-c.space * (n - 1) / 2 + c.space * i, -6 + (raised ? 0.6f : 0)};
            EXPECT_TRUE(Near(XY(card), want)) << n << " cards, card " << i;
            EXPECT_EQ(Renderer(card)->sortingOrder, i);
            EXPECT_EQ(Renderer(card)->color, engine::Color::white());
        }
    }
    // Laying out a hand must not ask for the finished event, which would be mistaken for the end
    // of a played card.
    EXPECT_EQ(t.finishedEvents, 0);
}

// A single card leaves no gap to divide by, so a fitted spacing could turn into infinity or NaN
// and spoil the position. The card has to stand in the middle of the seat.
TEST_F(AnimatorTest, RepositionCardsOfOneCardWithAFittedSpacing) {
    CardPlayer& p = *t.players[0];
    Deal(&p, {3}, false);
    t.animator->RepositionCards(&p, true, 2, 1);
    t.Settle();
    const engine::Vec2 at = XY(p.DisplayingCards[0].get());
    EXPECT_FALSE(std::isnan(at.x));
    EXPECT_TRUE(Near(at, {0, -6}));
    EXPECT_EQ(p.NumberOfDisplayingCards, 1);
}

// ---------------------------------------------------------------- deals

struct DealCase {
    const char* name;
    int dealer;  // screen index, -1 none
    // The deck has 54 cards with jokers and 52 without. Four hands of twelve take 48, which leaves
    // a widow of 6 or 4.
    bool joker;
    // Where the whole deck lies before the first frame of the deal; it follows the dealer's seat
    // and is the centre when there is no dealer.
    engine::Vec2 origin;
    std::size_t widow;
};

// Builds its table inside the test, because the rules configuration has to be chosen before the
// table is activated.
class ShelemDealTest : public ::testing::TestWithParam<DealCase> {};

TEST_P(ShelemDealTest, DealLeavesTwelveCardsPerHandAndTheWidowAtTheStart) {
    const DealCase& c = GetParam();
    rig::Table<> t;
    // The configuration is shared and not owned by the table, so it is set before Activate and
    // reset at the end for the tests that follow.
    Var::Config() = c.joker ? std::shared_ptr<AbstratGameConfiguration>(std::make_shared<GameConfigurationJoker>())
                            : std::make_shared<GameConfigurationNormal>();
    t.Activate();
    t.Seat(0);
    const int n = c.joker ? 54 : 52;
    auto h = t.Start(t.animator->DealCardsCoroutine(t.players, c.dealer < 0 ? nullptr : t.players[c.dealer]));
    // The coroutine makes the full deck as soon as it is started, so the stack can be checked
    // before any frame has passed.
    ASSERT_EQ(t.animator->Cards.size(), static_cast<std::size_t>(n));
    for (auto& card : t.animator->Cards) EXPECT_TRUE(Near(XY(card.get()), c.origin));
    EXPECT_EQ(Renderer(t.animator->Cards[0].get())->sortingOrder, n);

    t.Run(1.0f);  // fanned; the widow cards are not sent
    // Card i of the fan lies at x = 0.2 i - 5, so the last one is at 5.2 with 52 cards and at 5.6
    // with 54.
    EXPECT_TRUE(Near(XY(t.animator->Cards[n - 1].get()), {0.2f * (n - 1) - 5, 0}));
    while (h.Running()) t.Step();
    t.Settle();

    EXPECT_EQ(t.CountSounds("Deal"), 1);
    // The 48 cards sent to players are listed here, while Cards keeps only the widow.
    EXPECT_EQ(t.animator->CardsToRemoveFromDeck.size(), 48u);
    ASSERT_EQ(t.animator->Cards.size(), c.widow);
    for (auto& card : t.animator->Cards) {
        EXPECT_TRUE(Near(XY(card.get()), {6, 6}));
        // Widow cards keep the plain tag; only cards in a hand become NotPlayed.
        EXPECT_EQ(card->gameObject()->tag, "Untagged");
    }
    for (CardPlayer* p : t.players) {
        ASSERT_EQ(p->DisplayingCards.size(), 12u);
        for (int i = 0; i < 12; ++i) {
            const Card* card = p->DisplayingCards[i].get();
            EXPECT_EQ(card->gameObject()->tag, "NotPlayed");
            EXPECT_EQ(card->Owner, p);
            EXPECT_FALSE(card->faceUp);
            EXPECT_TRUE(Near(XY(card), t.animator->CardPosition(p, i, 0))) << p->index << "/" << i;
            // Both angles are brought into the same range first, so that equal directions written
            // differently still compare equal.
            EXPECT_NEAR(rig::Angle(card), engine::NormalizeAngle(CardPlayer::RotationDegrees(p->index)), 1e-2);
        }
    }
    EXPECT_EQ(t.finishedEvents, 0);
    Var::Config().reset();
}

// Tests are named by index, since the readable case names contain spaces and commas, which
// GoogleTest does not allow in test names.
INSTANTIATE_TEST_SUITE_P(Dealers, ShelemDealTest,
                         ::testing::Values(DealCase{"dealer at the left", 3, false, {-10, 0}, 4},
                                           DealCase{"dealer at the bottom", 0, false, {0, -5}, 4},
                                           DealCase{"no dealer, jokers", -1, true, {0, 0}, 6}),
                         [](const auto& info) { return std::to_string(info.index); });

// The hands are checked without a single frame, so those cards must be placed directly. Only the
// widow is given time, 1.1 s, to reach its corner at (6, 6).
TEST_F(AnimatorTest, NoAnimationDealPlacesEveryCardAtOnce) {
    t.animator->NoAnimationDealCard(t.players);
    for (CardPlayer* p : t.players) {
        ASSERT_EQ(p->DisplayingCards.size(), 12u);
        for (int i = 0; i < 12; ++i)
            EXPECT_TRUE(Near(XY(p->DisplayingCards[i].get()), t.animator->CardPosition(p, i, 0)));
    }
    ASSERT_EQ(t.animator->Cards.size(), 4u);
    t.Run(1.1f);
    for (auto& card : t.animator->Cards) EXPECT_TRUE(Near(XY(card.get()), {6, 6}));
}

// ---------------------------------------------------------------- widow and discards

TEST_F(AnimatorTest, WidowForTheLocalLeaderWithoutObjectsIsCreatedAndSorted) {
    // The animator holds no widow objects here, so it warns about 0 against 4 and makes the
    // missing cards itself.
    CardPlayer& leader = *t.players[0];
    Deal(&leader, {0, 8, 13, 30, 50}, true);  // S S D C... sorted by suit, then byte
    const std::vector<std::uint8_t> widow = {51, 4, 17, 2};
    t.animator->DrawWidowCardsForLeader(&leader, widow);
    const auto warnings = Warnings();
    const auto lines = Lines();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "We have different number of Displaying cards (0) and Widow Cards (4)");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "WidowCards: 51, 4, 17, 2"), lines.end());
    EXPECT_TRUE(t.animator->Cards.empty());
    std::vector<std::uint8_t> shown;
    for (auto& c : leader.DisplayingCards) {
        EXPECT_TRUE(c->faceUp);
        EXPECT_EQ(c->gameObject()->tag, "NotPlayed");
        shown.push_back(c->card_value);
    }
    // Sorted by the remainder of the value divided by 4, then by value: 0, 4, 8 have remainder 0;
    // 13, 17 have 1; 2, 30, 50 have 2; and 51 has 3. The widow's cards are thus mixed into the
    // hand, not added at its end.
    EXPECT_EQ(shown, (std::vector<std::uint8_t>{0, 4, 8, 13, 17, 2, 30, 50, 51}));
    // Five cards of the hand plus four made for the widow.
    EXPECT_EQ(t.animator->CardObjects().size(), 9u);
}

// The four widow objects change hands: they leave the animator's list and join the twelve cards of
// the leader. No faces are needed, since a remote hand stays face down.
TEST_F(AnimatorTest, WidowForARemoteLeaderJoinsItsHand) {
    CardPlayer& leader = *t.players[2];
    Deal(&leader, std::vector<std::uint8_t>(12, 0), false);
    for (int i = 0; i < 4; ++i) t.animator->Cards.emplace_back(NewCard({6, 6}));
    t.animator->DrawWidowCards(&leader);
    EXPECT_TRUE(t.animator->Cards.empty());
    ASSERT_EQ(leader.DisplayingCards.size(), 16u);
    t.Settle();
    for (int i = 0; i < 16; ++i) {
        // Places are worked out for sixteen cards, so the twelve that were there already have to
        // shift as well.
        EXPECT_TRUE(Near(XY(leader.DisplayingCards[i].get()), t.animator->CardPosition(&leader, i, 0)));
        EXPECT_EQ(leader.DisplayingCards[i]->gameObject()->tag, "NotPlayed");
    }
}

// The leader gives away four of sixteen cards. They leave the hand at once, fly to its winning
// spot and take over the animator's list, replacing whatever widow objects were still in it.
TEST_F(AnimatorTest, DiscardsGoFaceDownToTheWinPosition) {
    CardPlayer& leader = *t.players[1];
    Deal(&leader, std::vector<std::uint8_t>(16, 0), false);
    for (int i = 0; i < 3; ++i) t.animator->Cards.emplace_back(NewCard({6, 6}));  // old objects
    std::vector<Card*> discards;
    for (int i = 0; i < 4; ++i) discards.push_back(leader.DisplayingCards[i].get());
    // Turned up beforehand, so that the face-down check after the flight proves something.
    for (int i = 0; i < 4; ++i) t.animator->SetFaceUp(discards[i], static_cast<std::uint8_t>(i), false);
    t.animator->DiscardCards(&leader, discards);
    ASSERT_EQ(leader.DisplayingCards.size(), 12u);
    t.Settle();
    EXPECT_EQ(t.CountSounds("DrawCards"), 1);
    // Sixteen cards and three old objects made nineteen; the discards themselves are kept and only
    // the three are removed.
    EXPECT_EQ(t.animator->CardObjects().size(), 16u);  // the old objects are gone
    ASSERT_EQ(t.animator->Cards.size(), 4u);
    for (Card* c : discards) {
        EXPECT_EQ(c->gameObject()->tag, "Discard");
        EXPECT_FALSE(c->faceUp);
        EXPECT_EQ(Renderer(c)->sortingOrder, -2);
        EXPECT_TRUE(Near(XY(c), {12, 0}));
        EXPECT_NEAR(c->transform().localScale().x, 0.7f, 1e-4);
        EXPECT_NEAR(rig::Angle(c), 270, 1e-2);
    }
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(Near(XY(leader.DisplayingCards[i].get()), t.animator->CardPosition(&leader, i, 0)));
}

// Neither 40 nor 41 is in the hand, so no card may be taken from it. The four old widow objects
// still go, leaving the five cards of the hand in their places.
TEST_F(AnimatorTest, DiscardValuesMatchingNothingOnlyDropTheOldObjects) {
    CardPlayer& leader = *t.players[0];
    Deal(&leader, {1, 2, 3, 5, 6}, true);
    for (int i = 0; i < 4; ++i) t.animator->Cards.emplace_back(NewCard({6, 6}));
    t.animator->DiscardCards(&leader, std::vector<std::uint8_t>{40, 41});
    t.Settle();
    EXPECT_TRUE(t.animator->Cards.empty());
    EXPECT_EQ(t.animator->CardObjects().size(), 5u);
    EXPECT_EQ(t.Tagged("Discard").size(), 0u);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Near(XY(leader.DisplayingCards[i].get()), t.animator->CardPosition(&leader, i, 0)));
}

// ---------------------------------------------------------------- tricks

TEST_F(AnimatorTest, AFinishedTrickStaysInViewThenFliesToTheWinner) {
    // Three cards are played and awaited, then the fourth is played and the trick is marked and
    // collected while that card is still flying. Queue order alone has to keep the collection
    // behind the landing.
    engine::App& app = t.app();
    std::vector<Card*> trick;
    for (int s = 0; s < 4; ++s) {
        Deal(t.players[s], {static_cast<std::uint8_t>(s + 20)}, s == 0);
        trick.push_back(t.players[s]->DisplayingCards[0].get());
    }
    for (int s = 0; s < 3; ++s) {
        t.players[s]->PlayThisCard(static_cast<std::uint8_t>(s + 20), "", false);
        // Each play raises one event, so waiting for the count to change waits for exactly this
        // card.
        const int before = t.finishedEvents;
        while (t.finishedEvents == before) t.Step();
    }
    // The last card, then at once the table marks and collects the trick.
    double landed = 0;
    t.players[3]->PlayThisCard(23, "", false);
    t.Step();  // its move starts
    // Taken in the frame where the move starts; the landing is reckoned as 0.35 s later.
    const double playStart = app.time().time;
    t.animator->SetTagForLastHandCards(t.players[1]);
    for (Card* c : trick) EXPECT_EQ(c->gameObject()->tag, "LastHand");
    t.Start(t.animator->CleanPlayedCards());
    landed = playStart + 0.35;

    std::vector<double> cleanTimes;
    std::vector<std::uint64_t> cleanFrames;
    std::optional<std::uint64_t> eventFrame;
    // The Clean sound is played as each collecting move starts, which makes it a marker for the
    // time and frame of that start.
    ui::AudioClips::Played().Add([&](const ui::PlayedSound& s) {
        if (s.clip == "Sounds/Clean") {
            cleanTimes.push_back(app.time().time);
            cleanFrames.push_back(app.time().frameCount);
        }
    });
    t.animator->OnAllAnimationsFinished.Add([&] { eventFrame = app.time().frameCount; });
    t.Settle();

    ASSERT_EQ(cleanTimes.size(), 4u);
    // The trick stays in view for at least 0.9 s after the last card has landed. The delay is on
    // the first collecting move only, so the other three follow a frame apart.
    EXPECT_GE(cleanTimes[0] - landed, 0.9 - 1e-6);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(cleanFrames[i], cleanFrames[i - 1] + 1);
    ASSERT_TRUE(eventFrame);
    // The event asked for by the last played card comes only after the collecting moves queued
    // behind it have all started.
    EXPECT_EQ(*eventFrame, cleanFrames[3] + 1);
    for (Card* c : trick) {
        EXPECT_TRUE(Near(XY(c), {12, 0}));
        EXPECT_FALSE(c->faceUp);
        EXPECT_NEAR(c->transform().localScale().x, 0.7f, 1e-4);
        // The owner is now the winner of the trick, not the player who laid the card.
        EXPECT_EQ(c->Owner, t.players[1]);
    }
    // The first card's after-callback pulsed the winner's picture back to its size.
    EXPECT_EQ(t.icons[1]->transform().localScale(), engine::Vec3::one());

    // The next finished trick turns these into the winner's side pile.
    t.animator->SetTagForLastHandCards(t.players[0]);
    for (Card* c : trick) {
        // The pile is chosen by the card's owner, seat 1, and not by seat 0, which wins the newer
        // trick.
        EXPECT_EQ(c->gameObject()->tag, "Pile1");
        EXPECT_EQ(Renderer(c)->sortingOrder, -2);
    }
}

// The trick's retagging and collection read each card once, in place: a played card turned into
// the last trick is not turned again into a pile, and cards on their way out or moved elsewhere
// are left as they are.
TEST_F(AnimatorTest, TrickRetaggingTouchesOnlyTheAnimatorsLiveCardsOnce) {
    // The two tags alternate so that a retagging done in two passes would show: a PlayedCard
    // turned into LastHand must not be met again and become a pile card.
    std::vector<std::pair<const char*, Card*>> cards = {
        {"LastHand", nullptr}, {"PlayedCard", nullptr}, {"LastHand", nullptr}, {"PlayedCard", nullptr},
        {"NotPlayed", nullptr}};
    for (auto& [tag, c] : cards) {
        c = NewCard();
        c->gameObject()->tag = tag;
        c->Owner = t.players[1];
    }
    Card* leaving = NewCard();
    leaving->gameObject()->tag = "PlayedCard";
    // The card is marked for removal but no frame runs before its tag is read again, so a
    // retagging that ignored the mark would be seen.
    engine::GameObject::Destroy(leaving->gameObject());
    Card* moved = NewCard();
    moved->gameObject()->tag = "PlayedCard";
    engine::GameObject* elsewhere = engine::GameObject::Create("Elsewhere");
    // This card still carries the right tag but no longer hangs under the animator, which is why
    // it must be passed over.
    moved->transform().SetParent(&elsewhere->transform());

    t.animator->SetTagForLastHandCards(t.players[2]);
    // The old trick belongs to seat 1 and goes to Pile1, although the new winner is seat 2. Only
    // the two PlayedCard entries become LastHand, and they alone get the new owner.
    const char* expected[] = {"Pile1", "LastHand", "Pile1", "LastHand", "NotPlayed"};
    for (std::size_t i = 0; i < cards.size(); ++i) EXPECT_EQ(cards[i].second->gameObject()->tag, expected[i]) << i;
    EXPECT_EQ(cards[1].second->Owner, t.players[2]);
    EXPECT_EQ(cards[0].second->Owner, t.players[1]);
    EXPECT_EQ(leaving->gameObject()->tag, "PlayedCard");
    EXPECT_EQ(moved->gameObject()->tag, "PlayedCard");
    EXPECT_EQ(moved->Owner, nullptr);

    // Collecting queues the two last-trick cards only, the first with the delay.
    t.Start(t.animator->CleanPlayedCards());
    EXPECT_EQ(t.animator->CardAnimations.size(), 2u);
    // A failed EXPECT lets the test go on, so the size is tested again before the first two
    // entries are read.
    if (t.animator->CardAnimations.size() == 2u) {
        EXPECT_EQ(t.animator->CardAnimations[0]->card.get(), cards[1].second);
        EXPECT_EQ(t.animator->CardAnimations[1]->card.get(), cards[3].second);
        EXPECT_GT(t.animator->CardAnimations[0]->Delay, 0);
        EXPECT_EQ(t.animator->CardAnimations[1]->Delay, 0);
    }
    // This object was made outside the table's root, so the test removes it itself.
    engine::GameObject::Destroy(elsewhere);
}

// One tween for a move and a turn must put the card where a Move and a RotateZTo would, bit for
// bit, every frame: a twin card runs the two tweens beside it.
TEST_F(AnimatorTest, MoveAndRotateZToMatchesAMoveAndATurnFrameByFrame) {
    // Each case gives two cards the same start. One then gets a Move and a RotateZTo, the other
    // the combined call, and both are compared after every frame. The cases cover a turn from 350
    // to 10 that crosses zero, a tilted start, no duration, different eases and a second tween on
    // the same card.
    struct Case {
        const char* name;
        engine::Vec3 startAt, startEuler, to;
        float z, time;
        ui::EaseType ease, turnEase;
        // The card already pulses in size (a tween of its own) when the move starts.
        bool pulsing = false;
    };
    using E = ui::EaseType;
    const Case cases[] = {
        {"deal fan", {0, -5, 0}, {0, 0, 0}, {-4.7f, 0, 0}, 127, 0.5f, E::StrongOut, E::StrongOut},
        {"short way back over zero", {3, 2, 0}, {0, 0, 350}, {1, 1, 0}, 10, 0.7f, E::StrongInOut, E::StrongInOut},
        {"tilted start, far turn", {-2, 4, 1}, {20, -30, 95}, {6, -3, 0}, -170, 1.5f, E::StrongOut, E::StrongOut},
        {"no time", {1, 1, 0}, {0, 0, 45}, {2, 2, 0}, 90, 0, E::StrongOut, E::StrongOut},
        {"middle of the deck, eased apart", {0, 0, 0}, {0, 0, 0}, {-1.5f, 0, 0}, 45, 1.5f, E::StrongInOut, E::StrongOut},
        {"short, eased apart", {4, 1, 0}, {0, 0, 200}, {0, -8, 0}, 130, 0.5f, E::StrongInOut, E::StrongOut},
        {"no time, eased apart", {1, 1, 0}, {0, 0, 45}, {2, 2, 0}, 90, 0, E::InOutSine, E::OutBack},
        {"pulsing card, eased apart", {0, 0, 0}, {0, 0, 10}, {-1.5f, 2, 0}, 45, 1.5f, E::StrongInOut, E::StrongOut, true},
        {"pulsing card", {2, -1, 0}, {0, 0, 300}, {0, 3, 0}, 20, 0.6f, E::StrongOut, E::StrongOut, true},
    };
    // Uneven frames, some landing on or right by the tween's end.
    const float steps[] = {0.016f, 0.033f, 0.0071f, 0.05f, 0.1f, 0.021f, 0.0999995f, 0.0000004f};
    for (const auto& c : cases) {
        Card* pair = NewCard();
        Card* one = NewCard();
        for (Card* card : {pair, one}) {
            card->transform().SetPosition(c.startAt);
            card->transform().SetLocalEulerAngles(c.startEuler);
            // A loop count of -1 never ends, so for these cards the later check that no tween is
            // left is skipped.
            if (c.pulsing) ui::Tweener::Scale(card->gameObject(), {1.2f, 1.2f, 1}, 0.3f).SetLoops(-1, ui::LoopType::PingPong);
        }
        ui::Tweener::Move(pair->gameObject(), c.to, c.time).SetEase(c.ease);
        CardAnimator::RotateZTo(pair->gameObject(), c.z, c.time, c.turnEase);
        CardAnimator::MoveAndRotateZTo(one->gameObject(), c.to, c.z, c.time, c.ease, c.turnEase);
        // Eight steps add up to about 0.327 s, so 80 frames cover about 3.27 s, well past the
        // longest tween of 1.5 s. The comparison therefore includes the last tween frame and the
        // rest after it.
        for (int frame = 0; frame < 80; ++frame) {
            t.app().tick(steps[frame % 8]);
            const engine::Vec3 a = pair->transform().position(), b = one->transform().position();
            const engine::Quat qa = pair->transform().localRotation(), qb = one->transform().localRotation();
            const engine::Vec3 ea = pair->transform().localEulerAngles(), eb = one->transform().localEulerAngles();
            // Compared with == and not within a tolerance: the combined tween has to do the same
            // float arithmetic, so that replacing two tweens by one changes nothing at all.
            ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << c.name << " frame " << frame;
            ASSERT_TRUE(qa.x == qb.x && qa.y == qb.y && qa.z == qb.z && qa.w == qb.w) << c.name << " frame " << frame;
            ASSERT_TRUE(ea.x == eb.x && ea.y == eb.y && ea.z == eb.z) << c.name << " frame " << frame;
        }
        if (!c.pulsing) {
            EXPECT_FALSE(ui::Tweener::IsTweening(one->gameObject())) << c.name;
        }
        EXPECT_TRUE(Near(XY(one), {c.to.x, c.to.y})) << c.name;
    }
    // A card that goes while turning stops quietly, as with the two tweens.
    Card* gone = NewCard();
    // The eases are left at their defaults here. The card goes after three frames of a one-second
    // move, and the following frames must log no error.
    CardAnimator::MoveAndRotateZTo(gone->gameObject(), {5, 5, 0}, 90, 1);
    t.Step(3);
    engine::GameObject::Destroy(gone->gameObject());
    t.Step(3);
    EXPECT_TRUE(Errors().empty());
}

// Killing every tween part-way stops a move-and-turn where its two tweens would stop; with
// completion it jumps to the end of both the move and the turn, as they would.
TEST_F(AnimatorTest, MoveAndRotateZToKilledWithEveryTweenStopsAsItsTwoTweensWould) {
    using E = ui::EaseType;
    // The frames before the kill matter: 5 ticks are 0.25 s of a 1.5 s move, while 0 means that
    // the tween is completed before it has ever been updated and so has to find its start values
    // on its own.
    struct Case {
        const char* name;
        bool complete;
        int framesBefore;
        E turnEase;
        // The card already pulses in size (a tween of its own) when the move starts.
        bool pulsing = false;
    };
    const Case cases[] = {
        {"killed mid-way", false, 5, E::StrongOut},
        {"completed mid-way", true, 5, E::StrongOut},
        {"completed before its first frame", true, 0, E::StrongOut},
        {"completed mid-way, one ease", true, 3, E::StrongInOut},
        {"pulsing card completed mid-way", true, 5, E::StrongOut, true},
        {"pulsing card killed mid-way", false, 4, E::StrongOut, true},
    };
    for (const auto& c : cases) {
        Card* pair = NewCard();
        Card* one = NewCard();
        if (c.pulsing)
            for (Card* card : {pair, one})
                ui::Tweener::Scale(card->gameObject(), {1.2f, 1.2f, 1}, 0.3f).SetLoops(-1, ui::LoopType::PingPong);
        ui::Tweener::Move(pair->gameObject(), {-3, 2, 0}, 1.5f).SetEase(E::StrongInOut);
        CardAnimator::RotateZTo(pair->gameObject(), 75, 1.5f, c.turnEase);
        CardAnimator::MoveAndRotateZTo(one->gameObject(), {-3, 2, 0}, 75, 1.5f, E::StrongInOut, c.turnEase);
        for (int i = 0; i < c.framesBefore; ++i) t.app().tick(0.05f);
        // Ends every tween at once, the pulse included. With complete set each one jumps to its
        // end; otherwise it stays where it is.
        ui::Tweener::KillAll(c.complete);
        // Three more frames would reveal a tween that survived and went on moving one of the
        // cards.
        for (int i = 0; i < 3; ++i) t.app().tick(0.05f);
        const engine::Vec3 a = pair->transform().position(), b = one->transform().position();
        const engine::Quat qa = pair->transform().localRotation(), qb = one->transform().localRotation();
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << c.name;
        EXPECT_TRUE(qa.x == qb.x && qa.y == qb.y && qa.z == qb.z && qa.w == qb.w) << c.name;
        EXPECT_EQ(one->transform().localEulerAngles().z, pair->transform().localEulerAngles().z) << c.name;
        if (c.complete) {
            EXPECT_TRUE(Near(XY(one), {-3, 2})) << c.name;
        }
        // Nothing is left to wait for.
        EXPECT_FALSE(t.app().NextWakeTime().has_value()) << c.name;
    }
}

// A deal starts its cards a frame apart, so many cards turn at once, each at the fractions the
// card before it had a frame earlier: turns eased by different curves must not take each other's
// values, and each card still lands where its two tweens would put it, frame by frame.
TEST_F(AnimatorTest, CardsDealtAFrameApartTurnAsTheirOwnTweensWould) {
    using E = ui::EaseType;
    // Neighbouring cards turn on different curves, and the list repeats after seven cards. A value
    // remembered for one curve and reused for another would show at once in the exact comparison.
    const E turns[] = {E::StrongOut, E::InOut, E::StrongOut, E::InBack, E::Wobble, E::StrongInOut, E::OutBack};
    struct Twin {
        Card* pair;
        Card* one;
    };
    std::vector<Twin> twins;
    // One pair of cards starts in each of the first 14 frames, so at the busiest time 14 turns
    // overlap. The last pair starts at 0.65 s and needs 1.5 s, and 90 ticks give 4.5 s, so all of
    // them have ended by the last check.
    for (int frame = 0; frame < 90; ++frame) {
        if (frame < 14) {
            const int k = frame;
            const E turn = turns[k % 7];
            Twin w{NewCard(), NewCard()};
            // Target and angle change with k, so no two cards share a path: card 0 goes to (-1.5,
            // 0) at 48 degrees and card 13 to (-0.2, 2.6) at 9.
            const engine::Vec3 to{-1.5f + 0.1f * k, 0.2f * k, 0};
            const float z = 48 - 3.0f * k;
            ui::Tweener::Move(w.pair->gameObject(), to, 1.5f).SetEase(E::StrongInOut);
            CardAnimator::RotateZTo(w.pair->gameObject(), z, 1.5f, turn);
            CardAnimator::MoveAndRotateZTo(w.one->gameObject(), to, z, 1.5f, E::StrongInOut, turn);
            twins.push_back(w);
        }
        t.app().tick(0.05f);
        // All pairs started so far are compared in each frame, not just the newest, since a mix-up
        // between cards could hit an older one.
        for (std::size_t i = 0; i < twins.size(); ++i) {
            const auto& a = twins[i].pair->transform();
            const auto& b = twins[i].one->transform();
            const engine::Vec3 pa = a.position(), pb = b.position();
            const engine::Quat qa = a.localRotation(), qb = b.localRotation();
            ASSERT_TRUE(pa.x == pb.x && pa.y == pb.y && pa.z == pb.z) << "card " << i << " frame " << frame;
            ASSERT_TRUE(qa.x == qb.x && qa.y == qb.y && qa.z == qb.z && qa.w == qb.w)
                << "card " << i << " frame " << frame;
        }
    }
    for (const auto& w : twins) EXPECT_FALSE(ui::Tweener::IsTweening(w.one->gameObject()));
}

// ---------------------------------------------------------------- last-trick view

TEST_F(AnimatorTest, RevealLastTrickUsesTheObjectsThereAndNeverDuplicates) {
    // Marks a slot in which no card was played.
    constexpr std::uint8_t E = 255;
    struct Case {
        const char* name;
        // How many LastHand cards are already on the table before the view opens. The view must
        // reuse these first and make only what is missing.
        int present;
        std::vector<std::uint8_t> slots;
    };
    const Case cases[] = {
        {"four objects, four cards", 4, {10, 20, 30, 40}},
        {"no objects", 0, {10, 20, 30, 40}},
        {"two objects", 2, {10, 20, 30, 40}},
        {"empty first slot", 4, {E, 20, 30, 40}},
        {"empty slots between", 2, {10, E, 30, E}},
        {"empty slots, no objects", 0, {E, 20, E, 40}},
        {"nothing finished yet", 0, {E, E, E, E}},
    };
    for (const auto& c : cases) {
        rig::Table<> table;
        table.Activate();
        auto* a = table.animator;
        for (int i = 0; i < c.present; ++i) {
            Card* card = a->NewCard({0, 0}, engine::Quat::Identity(), 0);
            card->gameObject()->tag = "LastHand";
            card->Owner = table.players[2];
        }
        a->RevealLastTrick(c.slots, 2);
        table.Run(0.5f);
        const int cards = static_cast<int>(std::count_if(c.slots.begin(), c.slots.end(), [](auto v) { return v != E; }));
        EXPECT_TRUE(table.dim->activeSelf()) << c.name;
        EXPECT_EQ(a->LastTrickWinner, 2) << c.name;
        // With two objects and four cards, two are made and four are tagged. With four objects and
        // three cards, all four keep the tag and the spare one is only switched off.
        EXPECT_EQ(static_cast<int>(table.Tagged("LastHand").size()), std::max(cards, c.present)) << c.name;
        std::vector<Card*> shown;
        for (Card* card : table.Tagged("LastHand"))
            if (card->gameObject()->activeSelf()) shown.push_back(card);
        EXPECT_EQ(static_cast<int>(shown.size()), cards) << c.name;
        for (int s = 0; s < 4; ++s) {
            if (c.slots[s] == E) continue;
            // Cards are found by value, because which object ends up in which slot is not fixed.
            auto it = std::find_if(shown.begin(), shown.end(), [&](Card* card) { return card->card_value == c.slots[s]; });
            ASSERT_NE(it, shown.end()) << c.name << " slot " << s;
            // The slot's index is the seat, so an empty first slot must not shift the others: the
            // card in slot 1 still lies in front of seat 1.
            EXPECT_TRUE(Near(XY(*it), a->MyPlayingPosition(s))) << c.name << " slot " << s;
            EXPECT_TRUE((*it)->faceUp);
            EXPECT_EQ(Renderer(*it)->sortingLayerName, "LastCardTrick");
            EXPECT_EQ((*it)->transform().localScale(), a->ScaleUpVector);
        }

        a->HideLastTrick();
        table.Run(0.5f);
        EXPECT_FALSE(table.dim->activeSelf()) << c.name;
        // Back to 255, which stands for no winner.
        EXPECT_EQ(a->LastTrickWinner, 255) << c.name;
        for (Card* card : table.Tagged("LastHand")) {
            // All tagged cards are checked, the switched-off one too: each lies at seat 2's
            // winning spot, face down, at pile scale and back in the normal layer.
            EXPECT_TRUE(Near(XY(card), {0, 10})) << c.name;
            EXPECT_FALSE(card->faceUp);
            EXPECT_EQ(Renderer(card)->sortingLayerName, "Card");
            EXPECT_NEAR(card->transform().localScale().x, 0.7f, 1e-4);
            EXPECT_NEAR(rig::Angle(card), 180, 1e-2);
        }
    }
}

// Nothing was revealed before, so no winner is known and the animator has no spot to send the card
// to. It must leave the card where it is and only take the dimming away.
TEST_F(AnimatorTest, HideLastTrickWithoutAWinnerOnlyHidesTheCover) {
    Card* card = NewCard({1, 1});
    card->gameObject()->tag = "LastHand";
    t.dim->SetActive(true);
    t.animator->HideLastTrick();
    t.Run(0.5f);
    EXPECT_FALSE(t.dim->activeSelf());
    EXPECT_TRUE(Near(XY(card), {1, 1}));
    const auto lines = Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "HideLastTrick"), 1);

    t.animator->HideLastTrickWithID(3);  // a rebuilt table lays the trick on the winner's spot
    t.Run(0.5f);
    EXPECT_TRUE(Near(XY(card), {-12, 0}));
    EXPECT_NEAR(rig::Angle(card), 90, 1e-2);
}

// ---------------------------------------------------------------- a whole Shelem hand

// The hand's record as a table would keep it: four hands, the widow, the plays of each trick.
struct Record {
    // Indexed by seat. Cards are removed as they are discarded or played, so what is left at the
    // end is what each player still has to show.
    std::vector<std::uint8_t> hands[4];
    std::vector<std::uint8_t> widow;
};

// The highest value wins whatever its suit, which is all this test needs; values are distinct, so
// there are no ties. Entries are in order of play: if seat 3 led and the entry at index 2 is best,
// the winner is (3 + 2) % 4 = 1.
int TrickWinner(const std::vector<std::uint8_t>& trick, int leader) {
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (trick[i] > trick[best]) best = i;
    return (leader + best) % 4;
}

// Follows all 52 cards through one hand: 4 are discarded, 40 are played in ten tricks and 8 are
// left over. The record is kept beside the table by plain list operations, and at the end each
// card must lie where the record puts it.
TEST_F(AnimatorTest, AWholeShelemHandEndsWithEveryCardWhereTheRecordSays) {
    // The deal.
    t.RunToEnd(t.animator->DealCardsCoroutine(t.players, t.players[0]));
    t.Settle();
    Record record;
    std::vector<std::uint8_t> deck(52);
    std::iota(deck.begin(), deck.end(), std::uint8_t{0});
    // A fixed seed gives the same deal on every run, so a failure can be repeated.
    std::shuffle(deck.begin(), deck.end(), std::mt19937(11));
    // Round r gives seat j the card deck[4r + j]. Twelve rounds use the first 48 cards and the
    // last four are the widow.
    for (int r = 0; r < 12; ++r)
        for (int j = 0; j < 4; ++j) record.hands[j].push_back(deck[4 * r + j]);
    record.widow.assign(deck.begin() + 48, deck.end());
    CardPlayer& me = *t.players[0];
    // The same order the local hand is shown in, so record and table can be compared position by
    // position.
    auto sortBySuit = [](std::vector<std::uint8_t>& v) {
        std::stable_sort(v.begin(), v.end(), [](auto a, auto b) {
            return a % 4 != b % 4 ? a % 4 < b % 4 : a < b;
        });
    };
    sortBySuit(record.hands[0]);
    me.ShowPlayerCards(record.hands[0]);

    // The local player takes the widow and discards four cards.
    t.animator->DrawWidowCardsForLeader(&me, record.widow);
    t.animator->RepositionCardsForLeader(&me, record.widow, false, 2);
    t.Settle();
    // The record takes in the widow on its own and is sorted again; only then is it compared with
    // what the animator made of the hand.
    record.hands[0].insert(record.hands[0].end(), record.widow.begin(), record.widow.end());
    sortBySuit(record.hands[0]);
    ASSERT_EQ(me.DisplayingCards.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(me.DisplayingCards[i]->card_value, record.hands[0][i]);
    // The first four cards after sorting are discarded, which brings the leader back to twelve.
    const std::vector<std::uint8_t> discards(record.hands[0].begin(), record.hands[0].begin() + 4);
    record.hands[0].erase(record.hands[0].begin(), record.hands[0].begin() + 4);
    t.animator->DiscardCards(&me, discards);
    t.Settle();
    ASSERT_EQ(t.Tagged("Discard").size(), 4u);

    // Ten tricks, each played card by card and collected by the table.
    int leader = 0;
    // Running total of cards played. Each one adds exactly one finished event, so waiting until
    // the event count reaches it waits for the latest card, even with the previous trick's
    // collection queued in front.
    int played = 0;
    std::vector<int> winners;
    std::map<Card*, int> pileOf;
    for (int trickNo = 0; trickNo < 10; ++trickNo) {
        std::vector<std::uint8_t> trick;
        for (int k = 0; k < 4; ++k) {
            const int seat = (leader + k) % 4;
            const std::uint8_t v = record.hands[seat].front();
            record.hands[seat].erase(record.hands[seat].begin());
            trick.push_back(v);
            ASSERT_TRUE(t.players[seat]->PlayThisCard(v, "", false));
            ++played;
            while (t.finishedEvents < played) t.Step();
        }
        const int winner = TrickWinner(trick, leader);
        t.animator->SetTagForLastHandCards(t.players[winner]);
        std::vector<std::uint8_t> shown;
        for (Card* c : t.Tagged("LastHand")) {
            shown.push_back(c->card_value);
            // Remembered by pointer, because once collected the card is face down and its value is
            // lost.
            pileOf[c] = winner;
        }
        std::sort(trick.begin(), trick.end());
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, trick) << "trick " << trickNo;
        // Each player lets go of its played card before the next trick, where it will play
        // another.
        for (CardPlayer* p : t.players) p->ResetPlayedCard();
        // The collection is only started here. The next trick is played on top of it, which tests
        // that the queue keeps the two in order.
        t.Start(t.animator->CleanPlayedCards());
        winners.push_back(winner);
        leader = winner;
    }
    t.Settle();
    // Forty plays and forty events: dealing, the widow, the discards and the collections have
    // added none.
    EXPECT_EQ(t.finishedEvents, 40);

    // The rest of the hand is shown, then goes to the last trick's winner.
    for (int s = 0; s < 4; ++s) t.players[s]->ShowAllCards(record.hands[s]);
    for (int s = 0; s < 4; ++s) {
        std::vector<Card*> cards;
        // Raw pointers are gathered from the hand first, since StoreOtherCards takes the cards of
        // one player as a plain list.
        for (auto& c : t.players[s]->DisplayingCards) cards.push_back(c.get());
        t.animator->StoreOtherCards(cards, leader, 1.0f);
    }
    // The cards are stored with a delay of 1 s, so at 0.9 s they must already be tagged Pile yet
    // still lie face up.
    t.Run(0.9f);
    for (Card* c : t.Tagged("Pile")) EXPECT_TRUE(c->faceUp);  // still in view
    t.Settle();

    // Where each seat's won cards go, indexed by seat.
    const engine::Vec2 win[4] = {{0, -10}, {12, 0}, {0, 10}, {-12, 0}};
    int inPiles = 0;
    for (Card* c : t.animator->CardObjects()) {
        const std::string& tag = c->gameObject()->tag;
        EXPECT_FALSE(c->faceUp) << tag;
        EXPECT_NEAR(c->transform().localScale().x, 0.7f, 1e-4) << tag;
        if (tag == "Discard") {
            EXPECT_TRUE(Near(XY(c), win[0]));
        } else if (tag == "Pile") {
            EXPECT_TRUE(Near(XY(c), win[leader]));
        } else {
            // A card that is neither a discard nor a leftover must have been seen in some trick.
            ASSERT_TRUE(pileOf.count(c)) << tag;
            const int w = pileOf[c];
            EXPECT_TRUE(Near(XY(c), win[w])) << tag;
            // The final trick keeps the LastHand tag, because only a later trick would turn it
            // into a pile.
            const bool last = w == winners.back() && tag == "LastHand";
            if (!last) {
                // Partners share a pile number: seats 0 and 2 use Pile0, seats 1 and 3 use Pile1.
                // The place still depends on the individual winner.
                EXPECT_EQ(tag, w % 2 == 0 ? "Pile0" : "Pile1");
            }
            ++inPiles;
        }
    }
    EXPECT_EQ(inPiles, 40);
    EXPECT_EQ(t.Tagged("LastHand").size(), 4u);
    // Twelve cards per seat less ten played leaves two each, eight in all.
    EXPECT_EQ(t.Tagged("Pile").size(), 8u);
    EXPECT_EQ(t.animator->CardObjects().size(), 52u);
}

}  // namespace
