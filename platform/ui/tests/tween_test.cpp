/*
 * Runs tweens frame by frame in a live App and checks the values they write, the callbacks they
 * fire and when their handles go inactive. A Tweener call starts a tween on the current App,
 * chained setters adjust it before the first tick, and each app.tick moves it on. Durations are
 * turned into whole frames at 60 per second, so a test can stop one frame before an event and then
 * step onto it. Later tests cover clock scaling, failing callbacks, wake times for skipping idle
 * frames, and the separation between Apps.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/UI.h"

using namespace engine;
using ui::EaseType;
using ui::LoopType;
using ui::Tween;
using ui::Tweener;

namespace {

constexpr float kDt = 1.0f / 60;

class TweenTest : public ::testing::Test {
protected:
    App app{{.name = "tw", .echoLog = false}};
    App::Scope scope{app};
    // Must come after scope: Create puts the object into the current App, and members are
    // initialised in the order they are declared.
    GameObject* go = GameObject::Create("card");
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) app.tick(kDt);
    }
    // Frames until `seconds` of game time have passed.
    static int Frames(double seconds) { return static_cast<int>(seconds * 60 + 0.5); }
    Vec3 pos() const { return go->transform().localPosition(); }
};

void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(TweenTest, DelayedMoveReadsItsStartWhenTheDelayEnds) {
    int starts = 0;
    auto t = Tweener::MoveLocal(go, {10, 0, 0}, 1).SetDelay(0.5f).OnStart([&] { ++starts; });
    EXPECT_TRUE(t.IsActive());
    Tick(10);
    EXPECT_FALSE(t.IsPlaying());
    go->transform().SetLocalPosition({4, 0, 0});  // moved while the tween waits
    // 10 + 19 = 29 of the 30 delay frames have passed, so the tween must not have touched the
    // object yet.
    Tick(Frames(0.5) - 10 - 1);
    ExpectNear(pos(), {4, 0, 0});
    EXPECT_EQ(starts, 0);
    Tick();  // the delay is over: starts from where the object now is
    EXPECT_TRUE(t.IsPlaying());
    EXPECT_EQ(starts, 1);
    ExpectNear(pos(), {4, 0, 0});
    // Half of the one second move from 4 to 10 gives 7. Had the start been read when the tween was
    // made, at 0, this would be 5.
    Tick(Frames(0.5));
    ExpectNear(pos(), {7, 0, 0}, 1e-3f);  // linear by default
    Tick(Frames(0.5));
    ExpectNear(pos(), {10, 0, 0});
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(starts, 1);
}

TEST_F(TweenTest, CompletionFiresOnceAtTheEnd) {
    int done = 0;
    auto t = Tweener::Scale(go, {2, 2, 2}, 0.35f).SetEase(EaseType::StrongInOut).OnComplete([&] { ++done; });
    // 0.35 s is 21 frames, so 20 ticks stop one short of the end.
    Tick(Frames(0.35) - 1);
    EXPECT_EQ(done, 0);
    EXPECT_LT(go->transform().localScale().x, 2);
    Tick();
    EXPECT_EQ(done, 1);
    ExpectNear(go->transform().localScale(), {2, 2, 2});
    t.Kill(true);  // already over: nothing more
    Tick(30);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, KillStopsAtTheCurrentValueAndKillCompleteJumpsToTheEnd) {
    struct Case {
        bool complete;
        bool byTarget;
    };
    // The four pairs cover stopping in place and jumping to the end, each through the tween's
    // handle and through its target.
    for (Case c : std::vector<Case>{{false, false}, {false, true}, {true, false}, {true, true}}) {
        go->transform().SetLocalPosition({0, 0, 0});
        int done = 0;
        auto t = Tweener::MoveLocal(go, {0, 8, 0}, 1).OnComplete([&] { ++done; });
        Tick(Frames(0.25));
        const Vec3 mid = pos();
        // A quarter of a linear move to 8 is 2. The bounds make sure that the tween is really
        // under way, so that stopping in place and jumping to the end give different positions.
        ASSERT_GT(mid.y, 1.5f);
        ASSERT_LT(mid.y, 2.5f);
        // Kill by target returns how many tweens it stopped, here the single move.
        if (c.byTarget) EXPECT_EQ(Tweener::Kill(go, c.complete), 1);
        else t.Kill(c.complete);
        EXPECT_FALSE(t.IsActive());
        EXPECT_FALSE(Tweener::IsTweening(go));
        ExpectNear(pos(), c.complete ? Vec3{0, 8, 0} : mid);
        EXPECT_EQ(done, c.complete ? 1 : 0);
        // Runs well past the planned end, to show that a killed tween neither writes again nor
        // completes a second time.
        Tick(Frames(1));
        ExpectNear(pos(), c.complete ? Vec3{0, 8, 0} : mid);
        EXPECT_EQ(done, c.complete ? 1 : 0);
    }
}

TEST_F(TweenTest, LoopsRestartAndPingPong) {
    struct Case {
        int loops;
        LoopType type;
        float atHalfSecond;  // x after 1.5 cycles
        float atEnd;
    };
    const std::vector<Case> cases = {
        {2, LoopType::PingPong, 5, 0},   // there and back
        {3, LoopType::PingPong, 5, 10},  // there, back, there
        {2, LoopType::Restart, 5, 10},
    };
    for (const auto& c : cases) {
        go->transform().SetLocalPosition({0, 0, 0});
        int done = 0;
        auto t = Tweener::MoveLocal(go, {10, 0, 0}, 1).SetLoops(c.loops, c.type).OnComplete([&] { ++done; });
        // Exactly one cycle: PingPong stands at the far end, 10, while Restart has already gone
        // back to 0. Half a cycle later both are at 5, one on its way back and the other on its
        // way out.
        Tick(Frames(1));
        EXPECT_NEAR(pos().x, c.type == LoopType::PingPong ? 10 : 0, 1e-3) << c.loops;
        Tick(Frames(0.5));
        EXPECT_NEAR(pos().x, c.atHalfSecond, 1e-3) << c.loops;
        // The rest of the cycles: 30 frames for two loops and 90 for three. An even number of
        // PingPong cycles ends at the start, an odd number at the target.
        Tick(Frames(c.loops - 1.5));
        EXPECT_NEAR(pos().x, c.atEnd, 1e-4) << c.loops;
        EXPECT_EQ(done, 1) << c.loops;
        EXPECT_FALSE(t.IsActive());
    }
}

TEST_F(TweenTest, EndlessPingPongBobsUntilKilled) {
    go->transform().SetLocalPosition({0, -4, 0});
    int done = 0;
    auto t = Tweener::MoveLocal(go, {0, 4, 0}, 1)
                 .SetEase(EaseType::InOut)
                 .SetLoops(-1, LoopType::PingPong)
                 .OnComplete([&] { ++done; });
    // Each cycle takes 60 frames and turns round at its end, so y is 4 after cycles 0, 2 and 4 and
    // -4 after the others.
    for (int cycle = 0; cycle < 6; ++cycle) {
        Tick(Frames(1));
        EXPECT_NEAR(pos().y, cycle % 2 == 0 ? 4 : -4, 1e-3) << cycle;
    }
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(done, 0);
    Tweener::Kill(go);
    // Moved by hand after the kill: if the tween were still running, it would overwrite this
    // within the next ten frames.
    go->transform().SetLocalPosition({0, 0, 0});
    Tick(10);
    ExpectNear(pos(), {0, 0, 0});
}

TEST_F(TweenTest, DestroyedTargetStopsQuietly) {
    int done = 0, updates = 0;
    auto* img = go->AddComponent<ui::Image>();
    auto a = Tweener::MoveLocal(go, {5, 0, 0}, 1).OnComplete([&] { ++done; }).OnUpdate([&](float) { ++updates; });
    auto b = Tweener::Alpha(img, 0, 1).OnComplete([&] { ++done; });
    // The trailing go ties the value tween to the object. It writes to no component, so this link
    // is what makes it stop when the object is destroyed.
    auto c = Tweener::Value(0, 1, 1, [&](float) { ++updates; }, go).OnComplete([&] { ++done; });
    Tick(10);
    // Read before Destroy, so the comparison below also rules out an update during the frame in
    // which the object goes away.
    const int seen = updates;
    GameObject::Destroy(go);
    Tick();
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
    EXPECT_FALSE(c.IsActive());
    Tick(Frames(2));
    EXPECT_EQ(done, 0);
    EXPECT_EQ(updates, seen);
    EXPECT_EQ(Tweener::ActiveCount(), 0);
    EXPECT_EQ(app.log().ErrorCount(), 0u);
    a.Kill(true);  // handle of a gone tween: harmless
    EXPECT_EQ(done, 0);
}

TEST_F(TweenTest, DestroyedComponentStopsItsColourTween) {
    auto* sr = go->AddComponent<ui::SpriteRenderer>();
    auto t = Tweener::Color(sr, Color::red(), 1);
    Tick(5);
    // Only the component goes and the object stays, so the tween has to notice the loss of the
    // renderer itself.
    GameObject::Destroy(sr);
    Tick(Frames(1));
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(app.log().ErrorCount(), 0u);
}

TEST_F(TweenTest, ColourAndAlphaReachEveryKindOfWidget) {
    auto* img = GameObject::Create("i")->AddComponent<ui::Image>();
    auto* txt = GameObject::Create("t")->AddComponent<ui::Text>();
    auto* sr = GameObject::Create("s")->AddComponent<ui::SpriteRenderer>();
    auto* cgo = GameObject::Create("g");
    auto* cg = cgo->AddComponent<ui::CanvasGroup>();
    cgo->AddComponent<ui::Image>();  // the group wins over the image
    Tweener::Color(img->gameObject(), Color(0, 0, 0, 0.75f), 1).SetEase(EaseType::Linear);
    Tweener::Alpha(txt->gameObject(), 0, 1);
    Tweener::Color(sr, Color::blue(), 1);
    Tweener::Alpha(cgo, 0.5f, 1);
    // The widgets start out white and opaque, so halfway each value is the mean of 1 and its
    // target: alpha (1 + 0.75) / 2 = 0.875 for the image and (1 + 0.5) / 2 = 0.75 for the group.
    Tick(Frames(0.5));
    EXPECT_NEAR(img->color.r, 0.5f, 1e-3);
    EXPECT_NEAR(img->color.a, 0.875f, 1e-3);
    EXPECT_NEAR(txt->color.a, 0.5f, 1e-3);
    EXPECT_NEAR(sr->color.r, 0.5f, 1e-3);
    EXPECT_NEAR(cg->alpha, 0.75f, 1e-3);
    Tick(Frames(0.5));
    // Compared exactly: the last frame must land on the target itself and leave no rounding error
    // from the interpolation.
    EXPECT_EQ(img->color, Color(0, 0, 0, 0.75f));
    EXPECT_EQ(txt->color.a, 0);
    EXPECT_EQ(sr->color, Color::blue());
    EXPECT_EQ(cg->alpha, 0.5f);
    EXPECT_EQ(cgo->GetComponent<ui::Image>()->color.a, 1);
    // Nothing to colour: a warning and an inactive handle.
    EXPECT_FALSE(Tweener::Color(GameObject::Create("bare"), Color::red(), 1).IsActive());
    EXPECT_FALSE(Tweener::MoveLocal(nullptr, {}, 1).IsActive());
}

TEST_F(TweenTest, RotationTweensEulerAnglesToTheNormalisedTarget) {
    // A target of -90 about the screen normal is the Euler angle 270.
    Tweener::RotateLocal(go, {0, 0, NormalizeAngle(-90)}, 0.35f).SetEase(EaseType::StrongInOut);
    Tick(Frames(0.35));
    EXPECT_NEAR(go->transform().localEulerAngles().z, 270, 1e-3);
    // The short way round: from 350 to 10 passes 0, never 180.
    go->transform().SetLocalEulerAngles({0, 0, 350});
    Tweener::RotateLocal(go, {0, 0, 10}, 1);
    for (int i = 0; i < 60; ++i) {
        Tick();
        const float z = go->transform().localEulerAngles().z;
        // Angles read back between 0 and 360, so the 20 degree arc appears as two ranges, 350 and
        // up or 10 and below. The small margin is for float error.
        EXPECT_TRUE(z >= 350 - 1e-3f || z <= 10 + 1e-3f) << z;
    }
    EXPECT_NEAR(go->transform().localEulerAngles().z, 10, 1e-3);
}

TEST_F(TweenTest, WobbleScalePulsesAndSettlesOnTheStart) {
    go->transform().SetLocalScale({1, 1, 1});
    // The wobble curve ends at 0, not 1, so the scale finishes where it began. That is why z comes
    // back to 1 although its target is 0.
    Tweener::Scale(go, {1.5f, 1.5f, 0}, 0.5f).SetEase(EaseType::Wobble);
    float peak = 0;
    for (int i = 0; i < Frames(0.5); ++i) {
        Tick();
        peak = std::max(peak, go->transform().localScale().x);
    }
    // The curve peaks at about 0.08 of the duration, between the second and third of 30 frames. No
    // frame need hit the full 1.5, hence the lower bound.
    EXPECT_GT(peak, 1.4f);
    ExpectNear(go->transform().localScale(), {1, 1, 1});
}

TEST_F(TweenTest, PunchAndShakeReturnToTheStart) {
    go->transform().SetLocalPosition({1, 2, 0});
    // The two effects use different channels of the same object, so they run side by side and each
    // must restore only its own value.
    Tweener::Punch(go, Tweener::Channel::Scale, {0.5f, 0.5f, 0}, 0.5f);
    Tweener::Shake(go, Tweener::Channel::Position, {0.3f, 0.3f, 0}, 0.5f);
    bool moved = false, scaled = false;
    for (int i = 0; i < Frames(0.5) - 1; ++i) {
        Tick();
        moved = moved || !(pos() == Vec3{1, 2, 0});
        scaled = scaled || go->transform().localScale().x != 1;
        // The shake is an offset from the start, x = 1, and must stay within its strength of 0.3;
        // the extra 1e-5 absorbs rounding.
        EXPECT_LE(std::abs(pos().x - 1), 0.3f + 1e-5f);
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(scaled);
    Tick();
    ExpectNear(pos(), {1, 2, 0});
    ExpectNear(go->transform().localScale(), {1, 1, 1});
}

TEST_F(TweenTest, ScaledTweensFreezeWithTheClockAndUnscaledOnesRun) {
    auto* other = GameObject::Create("other");
    Tweener::MoveLocal(go, {6, 0, 0}, 1);
    Tweener::MoveLocal(other, {6, 0, 0}, 1).SetUnscaledTime();
    Tick(Frames(0.5));
    // Both tweens are halfway, at 3. With the clock stopped, 30 more frames leave the scaled one
    // there and carry the unscaled one to 6.
    app.time().timeScale = 0;
    Tick(Frames(0.5));
    EXPECT_NEAR(pos().x, 3, 1e-3);
    EXPECT_NEAR(other->transform().localPosition().x, 6, 1e-4);
    app.time().timeScale = 1;
    Tick(Frames(0.5));
    EXPECT_NEAR(pos().x, 6, 1e-4);
}

TEST_F(TweenTest, ValueTweensCallBackWithTheEasedValue) {
    std::vector<float> seen;
    Tweener::Value(10, 20, 1, [&](float v) { seen.push_back(v); }).SetFrom(0.0f);  // SetFrom overrides
    Tick(Frames(1));
    ASSERT_FALSE(seen.empty());
    EXPECT_NEAR(seen.back(), 20, 1e-4);
    // From 0 to 20 a frame adds about a third, so the first value is below 1. Starting from the 10
    // given above, it could not be.
    EXPECT_LT(seen.front(), 1);
    Vec3 last{};
    Tweener::Value(Vec3{0, 0, 0}, Vec3{1, 2, 3}, 0.5f, [&](Vec3 v) { last = v; });
    Tick(Frames(0.5));
    ExpectNear(last, {1, 2, 3});
}

TEST_F(TweenTest, CallbacksThatThrowAreLoggedAndOthersRunOn) {
    int done = 0;
    Tweener::MoveLocal(go, {1, 0, 0}, 0.1f).OnStart([] { throw std::runtime_error("boom"); });
    Tweener::Scale(go, {2, 2, 2}, 0.1f).OnComplete([&] { ++done; });
    Tick(Frames(0.1));
    // One entry only: OnStart runs once, its exception is caught and logged, and the tween that
    // threw still reaches its target.
    EXPECT_EQ(app.log().Count(LogType::Exception), 1u);
    EXPECT_EQ(done, 1);
    ExpectNear(pos(), {1, 0, 0});
}

TEST_F(TweenTest, TweenMadeInACallbackWaitsForTheNextFrame) {
    Tween second;
    Tweener::MoveLocal(go, {1, 0, 0}, 0.1f).OnComplete([&] { second = Tweener::MoveLocal(go, {2, 0, 0}, 0.1f); });
    Tick(Frames(0.1));
    // The follow-up exists by now but has not moved the card. Had it run in the same frame, x
    // would already be past 1.
    ExpectNear(pos(), {1, 0, 0});
    EXPECT_TRUE(second.IsActive());
    Tick(Frames(0.1));
    ExpectNear(pos(), {2, 0, 0});
}

TEST_F(TweenTest, WakeTimeIsTheDelayEndThenTheTweenEnd) {
    EXPECT_FALSE(app.NextWakeTime().has_value());
    Tweener::MoveLocal(go, {1, 0, 0}, 2).SetDelay(3);
    ASSERT_TRUE(app.NextWakeTime().has_value());
    EXPECT_NEAR(*app.NextWakeTime(), 3, 1e-6);
    // One tick of 3 s lands on the end of the delay. The next wake time is then the end of the
    // move, 3 + 2 = 5.
    app.tick(3.0f);
    EXPECT_NEAR(*app.NextWakeTime(), 5, 1e-5);
    app.tick(2.0f);
    ExpectNear(pos(), {1, 0, 0});
    EXPECT_FALSE(app.NextWakeTime().has_value());
    // Endless loops keep nothing waiting.
    Tweener::MoveLocal(go, {0, 0, 0}, 1).SetLoops(-1, LoopType::PingPong);
    app.tick(kDt);
    EXPECT_FALSE(app.NextWakeTime().has_value());
}

TEST_F(TweenTest, AWakeLookThatMayStopEarlyStillFindsWhatIsDue) {
    auto* other = engine::GameObject::Create("other");
    const double made = app.time().unscaledTime;
    Tweener::MoveLocal(other, {1, 0, 0}, 4);
    // 0.02 s is longer than one frame of about 0.0167 s, so this tween is still running after the
    // first tick and is the next one due.
    Tweener::MoveLocal(go, {1, 0, 0}, 0.02f);
    Tweener::MoveLocal(other, {2, 0, 0}, 3);
    app.tick(kDt);  // all three under way
    const double now = app.time().unscaledTime;
    ASSERT_TRUE(app.NextWakeTime().has_value());
    EXPECT_NEAR(*app.NextWakeTime(), made + 0.02, 1e-6);
    // The argument is a reach in seconds: a search may settle for a time that lies within it, so
    // the test asks only for that and not for the earliest.
    auto quick = app.NextWakeTime(1.0 / 60);
    ASSERT_TRUE(quick.has_value());
    EXPECT_LE(*quick - now, 1.0 / 60);
    // Nothing within reach: the answer is the earliest of all.
    app.tick(0.01f);
    // About 0.027 s have passed, so the short tween is over. Of the two left, the one made last
    // ends first, at 3 s, and must be found before the one ending at 4 s.
    auto far = app.NextWakeTime(1.0 / 60);
    ASSERT_TRUE(far.has_value());
    EXPECT_NEAR(*far, made + 3, 1e-5);
}

TEST_F(TweenTest, FastForwardReachesTheSameEnd) {
    App b{{.name = "tw2", .echoLog = false}};
    GameObject* card = nullptr;
    int done = 0;
    {
        App::Scope s(b);
        card = GameObject::Create("card");
        // Delay and move together take 1.25 s, which would be 75 frames at the usual step. Fewer
        // than five frames below shows that the idle time was jumped.
        Tweener::Move(card, {3, 4, 0}, 0.35f).SetDelay(0.9f).OnComplete([&] { ++done; });
    }
    Cluster cl({&b});
    cl.fastForward = true;
    cl.Step(4);
    EXPECT_EQ(done, 1);
    EXPECT_LT(b.time().frameCount, 5u);
    ExpectNear(card->transform().position(), {3, 4, 0});
}

TEST_F(TweenTest, AppsKeepTheirOwnTweens) {
    App b{{.name = "tw2", .echoLog = false}};
    Tweener::MoveLocal(go, {1, 0, 0}, 1);
    {
        App::Scope s(b);
        EXPECT_EQ(Tweener::ActiveCount(), 0);
    }
    // The inner scope has ended, so the fixture's App is current again and its tween is counted.
    EXPECT_EQ(Tweener::ActiveCount(), 1);
}

}  // namespace
