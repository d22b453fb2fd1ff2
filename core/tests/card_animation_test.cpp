/*
 * Runs single card moves through a small queue component on a hand-stepped engine clock and checks
 * their timing, callbacks, sound, screen shake, final pose and easing. The fixture owns the app, a
 * camera with its shake, one card and two records: events in the order they happen and the time of
 * each callback by name. Tests put moves in the queue and advance the clock with Frames or
 * RunUntil. The queue starts a move's coroutine and then watches only its finished flag, so that
 * flag decides when the next move may begin. Nothing advances between ticks, so times are checked
 * to within one frame.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/animation/AbstractCardAnimation.h"
#include "core/animation/EaseInBackCardAnimation.h"
#include "core/animation/EaseOutCardAnimation.h"
#include "core/animation/NormalCardAnimation.h"
#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "core/presentation/AudioManger.h"
#include "platform/engine/Engine.h"
#include "platform/ui/audio/AudioClips.h"
#include "platform/ui/graphics/Camera.h"
#include "platform/ui/graphics/CameraShake.h"
#include "platform/ui/graphics/SpriteRenderer.h"
#include "platform/ui/tween/AnimationCurve.h"
#include "platform/ui/tween/Tweener.h"

namespace {

using Move = std::shared_ptr<AbstractCardAnimation>;

// The animator's loop in miniature: each frame it starts the next queued move when none runs or
// the running one has finished.
class MoveQueue : public engine::Cloneable<MoveQueue> {
public:
    std::deque<Move> queue;
    Move current;
    std::vector<double> startTimes;

    // At most one move starts per call, so even moves that finish at once start a frame apart. The
    // timing tests below rely on this spacing.
    void Update() override {
        if (current && !current->finished) return;
        current.reset();
        if (queue.empty()) return;
        // The shared pointer is copied before pop_front drops the deque's own, so the move stays
        // alive while its coroutine runs.
        current = queue.front();
        queue.pop_front();
        // Stamped before the coroutine begins, so a delay inside the move counts from this time.
        startTimes.push_back(engine::App::Current().time().time);
        StartCoroutine(current->MoveCard());
    }
};

class CardMoveTest : public ::testing::Test {
protected:
    // A move of 0.35 s spans seven of these ticks. Time checks allow one extra tick, because a
    // coroutine can only notice that its time is up on a frame.
    static constexpr float kDt = 0.05f;

    CardMoveTest() : app_(Options()), scope_(app_) {
        ui::AudioClips::ClearHistory();
        AudioManger::CreateDefault();
        ui::AudioClips::Played().Add([this](const ui::PlayedSound& s) { Note("sound " + s.clip); });
        queue = engine::GameObject::Create("Animator")->AddComponent<MoveQueue>();
        auto* cam = engine::GameObject::Create("Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<ui::Camera>();
        shake = cam->AddComponent<ui::CameraShake>();
        card = NewCard();
    }
    // The log is not echoed but still counts its entries; the throwing-callback test reads that
    // count.
    static engine::AppOptions Options() {
        engine::AppOptions o;
        o.echoLog = false;
        return o;
    }
    Card* NewCard() {
        auto* go = engine::GameObject::Create("Card");
        go->AddComponent<ui::SpriteRenderer>();
        return go->AddComponent<Card>();
    }
    double Now() { return app_.time().time; }
    void Note(const std::string& what) { events.push_back(what); }
    // Builds a callback that notes its name and the time, adding " (no card)" when it is handed
    // null. Both notes are made before the optional throw, so a failing callback still shows up in
    // events.
    AnimationFunc Callback(const std::string& name, bool fail = false) {
        AnimationFunc f;
        f.Add([this, name, fail](Card* c) {
            Note(name + (c ? "" : " (no card)"));
            times[name] = Now();
            if (fail) throw std::runtime_error(name + " failed");
        });
        return f;
    }
    // Every move made here goes to (4, 2) turned by -90 degrees; T picks the easing class. A tag
    // of "a" gives callbacks named "a pre" and "a post", and an empty tag leaves both callbacks
    // empty, so nothing of them appears in events.
    template <class T = NormalCardAnimation>
    Move Make(Card* c, float time, float delay, bool smooth, bool wait, const std::string& sound = "",
              const std::string& tag = "", bool scaleDown = false) {
        return std::make_shared<T>(c, engine::Vec2{4, 2}, engine::Quat::Euler({0, 0, -90}), time, delay, smooth,
                                   wait, scaleDown, sound, tag.empty() ? AnimationFunc{} : Callback(tag + " pre"),
                                   tag.empty() ? AnimationFunc{} : Callback(tag + " post"));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app_.tick(kDt);
    }
    // The condition is tested before each tick and once more after the last, so one that already
    // holds costs no time. The limit of 400 ticks, 20 s of game time, turns a stuck move into a
    // failed assertion instead of an endless loop.
    bool RunUntil(const std::function<bool()>& pred, int maxFrames = 400) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            app_.tick(kDt);
        }
        return pred();
    }

    // Must stay declared before scope_: members are built in this order and destroyed in reverse,
    // so the app exists for the whole life of the scope that refers to it.
    engine::App app_;
    engine::App::Scope scope_;
    MoveQueue* queue = nullptr;
    ui::CameraShake* shake = nullptr;
    Card* card = nullptr;
    std::vector<std::string> events;
    std::map<std::string, double> times;
};

// Two waiting moves show that the second does not begin, nor run its before-callback, until the
// first has run its after-callback and set finished.
TEST_F(CardMoveTest, WaitingMoveRunsItsStepsInOrderAndHoldsTheQueue) {
    auto first = Make(card, 0.35f, 0, true, true, "CardFlip", "a");
    auto second = Make(NewCard(), 0.35f, 0, true, true, "", "b");
    queue->queue = {first, second};
    // Pre-callback, then the sound, then the tweens: both callbacks see the card not yet moving.
    first->PreAnimation.Add([](Card* c) { EXPECT_FALSE(ui::Tweener::IsTweening(c->gameObject())); });
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"a pre", "sound Sounds/CardFlip"}));
    EXPECT_TRUE(ui::Tweener::IsTweening(card->gameObject()));
    const double start = queue->startTimes.at(0);

    ASSERT_TRUE(RunUntil([&] { return first->finished; }));
    // The after-callback runs once the move's time has passed, and before the queue moves on.
    EXPECT_GE(times["a post"] - start, 0.35 - 1e-6);
    // With ticks of 0.05 s the after-callback has to fall between 0.35 and 0.40 s after the start.
    EXPECT_LT(times["a post"] - start, 0.35 + kDt + 1e-6);
    ASSERT_TRUE(RunUntil([&] { return queue->startTimes.size() == 2; }));
    EXPECT_GE(queue->startTimes[1], times["a post"]);
    EXPECT_EQ(events, (std::vector<std::string>{"a pre", "sound Sounds/CardFlip", "a post", "b pre"}));
}

// The first move does not wait for its motion, yet its 0.9 s delay still holds the queue; only
// after the delay is the queue released. The other three have no delay and follow one per frame.
TEST_F(CardMoveTest, DelayedMoveHoldsTheBatchThenNonWaitingMovesStartOnSuccessiveFrames) {
    queue->queue = {Make(card, 0.35f, 0.9f, true, false), Make(NewCard(), 0.35f, 0, true, false),
                    Make(NewCard(), 0.35f, 0, true, false), Make(NewCard(), 0.35f, 0, true, false)};
    ASSERT_TRUE(RunUntil([&] { return queue->startTimes.size() == 4; }));
    const auto& t = queue->startTimes;
    EXPECT_GE(t[1] - t[0], 0.9 - 1e-6);
    EXPECT_NEAR(t[2] - t[1], kDt, 1e-6);
    EXPECT_NEAR(t[3] - t[2], kDt, 1e-6);
}

// For a non-waiting move, finished means that the queue may go on, not that the card has arrived.
// Here it is true after one tick while "a post" is still about 0.35 s away.
TEST_F(CardMoveTest, NonWaitingMoveReleasesAtOnceAndCallsBackAfterItsTime) {
    auto first = Make(card, 0.35f, 0, true, false, "", "a");
    queue->queue = {first, Make(NewCard(), 0.35f, 0, true, false, "", "b")};
    Frames(1);
    EXPECT_TRUE(first->finished);
    Frames(1);
    ASSERT_EQ(queue->startTimes.size(), 2u);
    EXPECT_NEAR(queue->startTimes[1] - queue->startTimes[0], kDt, 1e-6);
    EXPECT_EQ(times.count("a post"), 0u);
    ASSERT_TRUE(RunUntil([&] { return times.count("a post") == 1; }));
    EXPECT_GE(times["a post"] - queue->startTimes[0], 0.35 - 1e-6);
    EXPECT_LT(times["a post"] - queue->startTimes[0], 0.35 + kDt + 1e-6);
    // Both moves last equally long and b starts a frame later, so the after-callbacks come in
    // starting order.
    ASSERT_TRUE(RunUntil([&] { return times.count("b post") == 1; }));
    EXPECT_EQ(events, (std::vector<std::string>{"a pre", "b pre", "a post", "b post"}));
}

// With smooth off the move ends in its first frame, although wait is on and a sound and callbacks
// were given. None of those may take effect.
TEST_F(CardMoveTest, InstantMoveJumpsSilentlyWithoutCallbacks) {
    Constants::CARD_SCALE_DOWN() = 0.7f;
    auto move = Make(card, 0.35f, 0, false, true, "Slam", "a", true);
    queue->queue = {move};
    Frames(1);
    EXPECT_TRUE(move->finished);
    auto& t = card->transform();
    EXPECT_EQ(t.position(), (engine::Vec3{4, 2, 0}));
    // The turn of -90 degrees is read back as 270.
    EXPECT_NEAR(t.eulerAngles().z, 270, 1e-3);
    EXPECT_EQ(t.localScale(), (engine::Vec3{0.7f, 0.7f, 1}));
    // Twenty more ticks are 1 s, longer than the move's nominal 0.35 s, so a callback or sound
    // that merely came late would be caught.
    Frames(20);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(shake->shaking());
}

// The card goes after 0.1 s of a 0.5 s delay. The move must still set finished, or the queue would
// stall, but its callbacks and its sound are dropped because it never began.
TEST_F(CardMoveTest, CardDestroyedWhileDelayingFinishesWithoutEffect) {
    auto first = Make(card, 0.35f, 0.5f, true, true, "CardFlip", "a");
    queue->queue = {first, Make(NewCard(), 0.35f, 0, true, true, "", "b")};
    Frames(2);
    engine::GameObject::Destroy(card->gameObject());
    ASSERT_TRUE(RunUntil([&] { return queue->startTimes.size() == 2; }));
    EXPECT_TRUE(first->finished);
    EXPECT_EQ(events, std::vector<std::string>{"b pre"});
}

TEST_F(CardMoveTest, DaggerAndSlamShakeTheScreen) {
    struct Case {
        std::string sound;
        bool heard;
        bool shakes;
    };
    for (const auto& c : std::vector<Case>{{"Dagger", true, true},
                                           {"Slam", true, true},
                                           {"CardFlip", true, false},
                                           {"", false, false}}) {
        // Twenty ticks give 1 s between cases.
        Frames(20);  // any earlier shake has settled
        events.clear();
        queue->queue = {Make(NewCard(), 0.35f, 0, true, false, c.sound)};
        Frames(1);
        EXPECT_EQ(!events.empty(), c.heard) << c.sound;
        EXPECT_EQ(shake->shaking(), c.shakes) << c.sound;
    }
}

TEST_F(CardMoveTest, MutedSoundIsNotHeard) {
    AudioManger::instance()->MakeMuteSound(true);
    queue->queue = {Make(card, 0.35f, 0, true, false, "Dagger")};
    Frames(1);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(shake->shaking());  // the shake does not depend on the sound being heard
}

TEST_F(CardMoveTest, MoveEndsAtItsPlaceTurnAndPileScale) {
    Constants::CARD_SCALE_DOWN() = 0.4f;
    // Starting at depth 3 proves that the move brings z to 0 and does not keep the card's old
    // depth.
    card->transform().SetPosition({0, 0, 3});
    auto move = Make(card, 0.35f, 0, true, true, "", "", true);
    Constants::CARD_SCALE_DOWN() = 0.9f;  // the pile scale is taken when the move is made
    queue->queue = {move};
    ASSERT_TRUE(RunUntil([&] { return move->finished; }));
    // One more tick keeps the checks independent of whether the tweens or the move's coroutine run
    // first in the frame where the time is up.
    Frames(1);
    auto& t = card->transform();
    EXPECT_NEAR(t.position().x, 4, 1e-4);
    EXPECT_NEAR(t.position().y, 2, 1e-4);
    EXPECT_NEAR(t.position().z, 0, 1e-4);
    // -90 degrees about the screen normal is tweened to the Euler angle 270.
    EXPECT_NEAR(t.localEulerAngles().z, 270, 1e-3);
    EXPECT_NEAR(t.localScale().x, 0.4f, 1e-4);
    EXPECT_NEAR(t.localScale().z, 1, 1e-4);
}

// An exception from the before-callback must not end the coroutine: the after-callback still runs,
// finished is still set, and exactly one error is logged.
TEST_F(CardMoveTest, ThrowingCallbackIsLoggedAndTheMoveGoesOn) {
    auto move = std::make_shared<NormalCardAnimation>(card, engine::Vec2{1, 1}, engine::Quat::Identity(), 0.2f, 0,
                                                      true, true, false, "", Callback("pre", true),
                                                      Callback("post"));
    queue->queue = {move};
    ASSERT_TRUE(RunUntil([&] { return move->finished; }));
    EXPECT_EQ(events, (std::vector<std::string>{"pre", "post"}));
    EXPECT_EQ(app_.log().ErrorCount(), 1u);
}

// Unlike a card lost during the delay, this one goes after the before-callback has run. The
// after-callback is then still owed and gets null, so handlers must accept a missing card.
TEST_F(CardMoveTest, CardDestroyedDuringTheMoveGivesTheAfterCallbackNoCard) {
    auto move = Make(card, 0.35f, 0, true, true, "", "a");
    queue->queue = {move};
    Frames(2);
    engine::GameObject::Destroy(card->gameObject());
    ASSERT_TRUE(RunUntil([&] { return move->finished; }));
    EXPECT_EQ(events, (std::vector<std::string>{"a pre", "a post (no card)"}));
}

// From the origin to x 10 and a turn of 80 degrees in exactly 1 s, so elapsed seconds can be fed
// straight to a curve and its result multiplied by 10 or 80.
template <class T>
Move MoveTo(Card* c) {
    return std::make_shared<T>(c, engine::Vec2{10, 0}, engine::Quat::Euler({0, 0, 80}), 1.0f, 0, true, true, false,
                               "", AnimationFunc{}, AnimationFunc{});
}

TEST_F(CardMoveTest, EachClassEasesItsMotionOnItsOwnCurve) {
    struct Case {
        const char* name;
        std::function<Move(Card*)> make;
        const ui::AnimationCurve& position;
        const ui::AnimationCurve& turn;
    };
    const std::vector<Case> cases = {
        {"normal", &MoveTo<NormalCardAnimation>, ui::AnimationCurve::StrongInOut(), ui::AnimationCurve::StrongInOut()},
        {"ease-in-back", &MoveTo<EaseInBackCardAnimation>, ui::AnimationCurve::InBack(),
         ui::AnimationCurve::StrongInOut()},
        {"ease-out", &MoveTo<EaseOutCardAnimation>, ui::AnimationCurve::StrongOut(), ui::AnimationCurve::StrongOut()},
    };
    for (const auto& c : cases) {
        Card* moving = NewCard();
        auto move = c.make(moving);
        queue->queue = {move};
        // Returns in the frame that starts the move, so the time read next is the start of its
        // tweens.
        RunUntil([&] { return queue->current == move; });
        const double start = Now();
        // Three ticks put f at about 0.15, early in the motion; x is then expected at 10 times the
        // position curve's value there.
        Frames(3);
        const float f = static_cast<float>(Now() - start);
        EXPECT_NEAR(moving->transform().position().x, 10 * c.position.Evaluate(f), 1e-3) << c.name;
        EXPECT_NEAR(moving->transform().localEulerAngles().z, 80 * c.turn.Evaluate(f), 1e-2) << c.name;
        // The queue starts nothing new while a move is unfinished, so each case runs its move to
        // the end before the next one.
        RunUntil([&] { return move->finished; });
    }
}

}  // namespace
