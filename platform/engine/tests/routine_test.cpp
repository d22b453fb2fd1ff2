/*
 * Runs coroutines on components and checks in which frame each part of them resumes. Routines are
 * started on an owner component, advance when the app ticks, and record frame numbers or marks
 * into vectors that the tests compare. Further tests cover the ways a routine can end, the
 * earliest wake time that the app reports, and skipping ahead across several apps. Many expected
 * numbers follow from a fixed step of 1/60 second, so a wait in seconds turns into a count of
 * frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

using namespace engine;

namespace {

// Adds nothing to Component; it is there to own routines.
struct Host : Component {};

class RoutineTest : public ::testing::Test {
protected:
    App app{{.name = "r", .echoLog = false}};
    App::Scope scope{app};
    // Created while the fixture is being built, which needs the scope above to be in place
    // already.
    Host* host = GameObject::Create("host")->AddComponent<Host>();
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) app.tick(1.0f / 60);
    }
};

Routine WaitThenMark(double seconds, std::vector<std::uint64_t>* frames, App* app) {
    co_await WaitForSeconds(seconds);
    frames->push_back(app->time().frameCount);
}

TEST_F(RoutineTest, WaitForSecondsResumesOnFirstFrameAtOrAfter) {
    std::vector<std::uint64_t> frames;
    host->StartCoroutine(WaitThenMark(2.0, &frames, &app));  // starts at time 0
    // At 60 frames a second, 2 seconds take 120 frames. After 119 of them about 1.983 seconds have
    // passed, so nothing may have resumed.
    Tick(119);
    EXPECT_TRUE(frames.empty());
    Tick();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], 120u);
    // The small tolerance allows for the rounding that builds up from adding 1/60 so many times.
    EXPECT_GE(app.time().time, 2.0 - 1e-6);
}

Routine Steps(std::vector<int>* out) {
    out->push_back(1);
    co_await NextFrame();
    out->push_back(2);
    co_await NextFrame();
    out->push_back(3);
}

TEST_F(RoutineTest, RunsAtOnceUntilFirstWaitThenOnceAFrame) {
    std::vector<int> out;
    auto h = host->StartCoroutine(Steps(&out));
    // The first part has run inside StartCoroutine, before any tick. With two waits in the
    // routine, two ticks bring it to its end.
    EXPECT_EQ(out, (std::vector<int>{1}));
    EXPECT_TRUE(h.Running());
    Tick();
    EXPECT_EQ(out, (std::vector<int>{1, 2}));
    Tick();
    EXPECT_EQ(out, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(h.Running());
    EXPECT_EQ(app.runningRoutines(), 0u);
}

Routine Child(std::vector<int>* out) {
    out->push_back(10);
    co_await WaitForSeconds(0.5);
    out->push_back(11);
}

Routine Parent(std::vector<int>* out) {
    out->push_back(1);
    co_await Child(out);
    out->push_back(2);
}

TEST_F(RoutineTest, AwaitingAnotherRoutineResumesWhenItEnds) {
    std::vector<int> out;
    host->StartCoroutine(Parent(&out));
    // The awaited routine also begins at once, so both marks are there without a tick.
    EXPECT_EQ(out, (std::vector<int>{1, 10}));
    Tick(29);
    EXPECT_EQ(out, (std::vector<int>{1, 10}));
    // The child's half second is up in frame 30. The parent goes on in that same frame, with no
    // extra frame between 11 and 2.
    Tick();
    EXPECT_EQ(out, (std::vector<int>{1, 10, 11, 2}));
}

Routine Until(bool* flag, int* hits) {
    // The lambda copies the pointer, not the flag, so a later change to the flag is seen.
    co_await WaitUntil([flag] { return *flag; });
    ++*hits;
}

TEST_F(RoutineTest, StopsWithStopDisableAndDestroy) {
    struct Case {
        const char* name;
        std::function<void(Host*, RoutineHandle&)> stop;
    };
    std::vector<Case> cases = {
        {"Stop", [](Host*, RoutineHandle& h) { h.Stop(); }},
        {"StopAll", [](Host* c, RoutineHandle&) { c->StopAllCoroutines(); }},
        {"disable component", [](Host* c, RoutineHandle&) { c->SetEnabled(false); }},
        {"deactivate object", [](Host* c, RoutineHandle&) { c->gameObject()->SetActive(false); }},
        {"destroy object", [](Host* c, RoutineHandle&) { GameObject::Destroy(c->gameObject()); }},
    };
    for (auto& c : cases) {
        // Each case gets its own owner, since some of them disable or destroy it.
        auto* owner = GameObject::Create(c.name)->AddComponent<Host>();
        bool flag = false;
        int hits = 0;
        auto h = owner->StartCoroutine(Until(&flag, &hits));
        Tick();
        c.stop(owner, h);
        // Gives a queued destruction a frame to happen while the flag is still down. The flag is
        // raised afterwards, so a routine that had survived the stop would show itself as a hit.
        Tick();
        flag = true;
        Tick(2);
        EXPECT_EQ(hits, 0) << c.name;
        EXPECT_FALSE(h.Running()) << c.name;
    }
    EXPECT_EQ(app.runningRoutines(), 0u);
}

Routine SelfStop(Host* h, int* after) {
    co_await NextFrame();
    // The routine is running when it stops itself, so the call returns into its own body. It must
    // then not resume from the wait that follows.
    h->StopAllCoroutines();
    co_await NextFrame();
    ++*after;
}

TEST_F(RoutineTest, ARoutineCanStopItselfAndThrowingOnlyEndsIt) {
    int after = 0;
    host->StartCoroutine(SelfStop(host, &after));
    Tick(3);
    EXPECT_EQ(after, 0);

    auto thrower = []() -> Routine {
        co_await NextFrame();
        throw std::runtime_error("bad");
    };
    auto h = host->StartCoroutine(thrower());
    // The first tick resumes the routine and makes it throw. The second shows that it stays ended,
    // with the exception counted once.
    Tick(2);
    EXPECT_FALSE(h.Running());
    EXPECT_EQ(app.log().Count(LogType::Exception), 1u);
}

TEST_F(RoutineTest, InactiveOwnerCannotStart) {
    std::vector<int> out;
    host->gameObject()->SetActive(false);
    // The start is refused entirely: not even the part before the first wait runs, the handle is
    // not running, and one error is logged.
    auto h = host->StartCoroutine(Steps(&out));
    EXPECT_FALSE(h.Running());
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(app.log().Count(LogType::Error), 1u);
}

TEST_F(RoutineTest, TimeScaleSlowsScaledWaitsOnly) {
    std::vector<std::uint64_t> scaled, real;
    auto realtime = [](std::vector<std::uint64_t>* f, App* a) -> Routine {
        co_await WaitForSecondsRealtime(1.0);
        f->push_back(a->time().frameCount);
    };
    // At half speed, a scaled second takes two unscaled ones. The realtime wait ends in frame 60
    // and the scaled wait of the same length in frame 120.
    app.time().timeScale = 0.5f;
    host->StartCoroutine(WaitThenMark(1.0, &scaled, &app));
    host->StartCoroutine(realtime(&real, &app));
    Tick(60);
    EXPECT_EQ(real, (std::vector<std::uint64_t>{60}));
    EXPECT_TRUE(scaled.empty());
    Tick(60);
    EXPECT_EQ(scaled, (std::vector<std::uint64_t>{120}));
}

TEST_F(RoutineTest, FastForwardJumpsToTheNextWakeKeepingOrder) {
    App other{{.name = "o", .echoLog = false}};
    // Objects go to the app whose scope is current, so the second host is created, and later its
    // routine started, inside a scope of its own.
    Host* otherHost;
    {
        App::Scope s(other);
        otherHost = GameObject::Create("h")->AddComponent<Host>();
    }
    std::vector<std::string> order;
    // The tag is taken by value and so lives in the coroutine's frame. A reference would dangle,
    // because the string made for the call is gone long before the wait ends.
    auto mark = [](double s, std::string tag, std::vector<std::string>* o) -> Routine {
        co_await WaitForSeconds(s);
        o->push_back(tag);
    };
    host->StartCoroutine(mark(40, "a40", &order));
    {
        App::Scope s(other);
        otherHost->StartCoroutine(mark(42, "b42", &order));
    }
    host->StartCoroutine(mark(41, "a41", &order));
    Cluster cluster({&app, &other});
    cluster.fastForward = true;
    int frames = 0;
    // The limit on frames ends the loop if a routine never wakes, so the test fails instead of
    // hanging.
    while (order.size() < 3 && frames < 1000) {
        cluster.Step();
        ++frames;
    }
    // The wakes fall at 40, 41 and 42 seconds, alternating between neither the order of starting
    // nor the apps: b42 was started before a41 but is due after it.
    EXPECT_EQ(order, (std::vector<std::string>{"a40", "a41", "b42"}));
    EXPECT_LT(frames, 100) << "40 s at 60 fps would take 2400 frames";
}


Routine WaitFor(double seconds) { co_await WaitForSeconds(seconds); }
Routine WaitForReal(double seconds) { co_await WaitForSecondsRealtime(seconds); }
Routine WaitAFrame() { co_await NextFrame(); }
// Asks for the app's wakes while it runs, then waits: the answer must not outlive the wait.
Routine AsksThenWaits(App* app, double seconds) {
    (void)app->NextWakeTime();
    co_await WaitForSeconds(seconds);
}

// The earliest wake is kept between frames; every way a routine's wait can change must show.
TEST_F(RoutineTest, EarliestWakeFollowsEveryChangeOfTheRoutines) {
    // The wake time is absolute on the unscaled clock, so the present time is taken off to get the
    // seconds left. No value means that nothing is due.
    auto dueIn = [&]() -> std::optional<double> {
        auto w = app.NextWakeTime();
        if (!w) return std::nullopt;
        return *w - app.time().unscaledTime;
    };
    // An empty answer counts as not near, so a missing wake fails the check.
    auto near = [](std::optional<double> got, double want) { return got && std::abs(*got - want) < 1e-6; };
    Host* other = GameObject::Create("other")->AddComponent<Host>();

    EXPECT_FALSE(dueIn().has_value());
    host->StartCoroutine(WaitFor(5));
    auto soon = other->StartCoroutine(WaitFor(3));
    EXPECT_TRUE(near(dueIn(), 3));
    soon.Stop();
    EXPECT_TRUE(near(dueIn(), 5)) << "a stopped routine's wake was kept";

    host->StartCoroutine(WaitAFrame());
    // A routine waiting for the next frame is due at once, ahead of the wait of 5 seconds.
    EXPECT_TRUE(near(dueIn(), 0));
    Tick();
    // The short routine ended in that tick, so the answer goes back to the wait of 5 seconds, now
    // one frame shorter.
    EXPECT_TRUE(near(dueIn(), 5 - 1.0 / 60)) << "an ended routine's wake was kept";

    other->StartCoroutine(AsksThenWaits(&app, 2));
    EXPECT_TRUE(near(dueIn(), 2)) << "a wait set after a look from inside the routine was missed";

    GameObject::Destroy(other->gameObject());
    Tick();
    EXPECT_TRUE(near(dueIn(), 5 - 2.0 / 60)) << "the routines of a destroyed owner still counted";
    // The pointer still refers to the destroyed object's component, so it is replaced before being
    // used again.
    other = GameObject::Create("other2")->AddComponent<Host>();
    other->StartCoroutine(WaitFor(1));
    other->gameObject()->SetActive(false);
    Tick();
    EXPECT_TRUE(near(dueIn(), 5 - 3.0 / 60)) << "the routines of a disabled owner still counted";

    // Scaled waits follow the clock's scale as it is when asked; unscaled ones do not.
    app.time().timeScale = 0.5f;
    // Three ticks have passed since the wait of 5 seconds began, leaving 4.95 scaled seconds. At
    // half speed these take 9.9 unscaled seconds.
    const double left = 5 - 3.0 / 60;
    EXPECT_TRUE(near(dueIn(), left / 0.5));
    host->StartCoroutine(WaitForReal(4));
    // The realtime wait of 4 seconds is now the earlier one, and the scale does not stretch it.
    EXPECT_TRUE(near(dueIn(), 4));
    // With the clock's scale at zero the scaled wait cannot come due, so the realtime wait alone
    // decides. The division by the scale must not produce a false wake.
    app.time().timeScale = 0;
    EXPECT_TRUE(near(dueIn(), 4));
    host->StopAllCoroutines();
    EXPECT_FALSE(dueIn().has_value());
}

// The co_return is what makes this a coroutine, although it has no wait.
Routine EndsAtOnce() { co_return; }
// Takes a pointer to the handle and reads it after a frame, so the handle must live that long and
// hold the routine to stop by then.
Routine StopsOther(RoutineHandle* other) {
    co_await NextFrame();
    other->Stop();
}
Routine Throws() {
    co_await NextFrame();
    throw std::runtime_error("bad");
}
Routine StopsItself(Host* h) {
    co_await NextFrame();
    h->StopAllCoroutines();
    co_await NextFrame();
}

// Ended routines leave the list in the frame they end in (or the next one when they end between
// frames), however they end, while a routine still waiting stays.
TEST_F(RoutineTest, EveryWayOfEndingLeavesTheList) {
    struct Case {
        const char* name;
        std::function<void(Host*)> begin;  // starts the routine(s) that end on the owner
        // May be null when the routine ends without help from outside.
        std::function<void(Host*)> between;  // runs after the first frame
    };
    // Declared outside the table because the lambdas capture it by reference and one case uses it
    // across two steps.
    RoutineHandle victim;
    const std::vector<Case> cases = {
        {"ends on its own", [](Host* o) { o->StartCoroutine(WaitAFrame()); }, nullptr},
        {"ends as it starts", [](Host* o) { o->StartCoroutine(EndsAtOnce()); }, nullptr},
        {"stopped between frames", [&](Host* o) { victim = o->StartCoroutine(WaitFor(9)); },
         [&](Host*) { victim.Stop(); }},
        {"stopped by another routine",
         [&](Host* o) {
             victim = o->StartCoroutine(WaitFor(9));
             o->StartCoroutine(StopsOther(&victim));
         },
         nullptr},
        {"stops itself", [](Host* o) { o->StartCoroutine(StopsItself(o)); }, nullptr},
        {"throws", [](Host* o) { o->StartCoroutine(Throws()); }, nullptr},
        {"owner destroyed", [](Host* o) { o->StartCoroutine(WaitFor(9)); },
         [](Host* o) { GameObject::Destroy(o->gameObject()); }},
        {"owner deactivated", [](Host* o) { o->StartCoroutine(WaitFor(9)); },
         [](Host* o) { o->gameObject()->SetActive(false); }},
    };
    // Waits far longer than the test runs. The count expected after each case is therefore exactly
    // 1, which catches both a routine left behind and one removed by mistake.
    auto keeper = host->StartCoroutine(WaitFor(1000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* owner = GameObject::Create(c.name)->AddComponent<Host>();
        c.begin(owner);
        Tick();
        if (c.between) c.between(owner);
        Tick(2);
        EXPECT_EQ(app.runningRoutines(), 1u);
        EXPECT_TRUE(keeper.Running());
    }
}

// Frames of several sizes made and freed in turns: each keeps its own locals across its waits.
template <int N>
Routine HoldsLocals(int seed, int frames, std::vector<int>* sums) {
    // The array is used after the waits, so it has to live in the coroutine's frame, and N sets
    // how large that frame is.
    int local[N];
    for (int i = 0; i < N; ++i) local[i] = seed * 1000 + i;
    for (int f = 0; f < frames; ++f) co_await NextFrame();
    // Taking off the seed leaves the sum of 0 to N-1, the same for any seed. Values from another
    // routine's frame would carry a different seed and change the sum.
    int sum = 0;
    for (int i = 0; i < N; ++i) sum += local[i] - seed * 1000;
    sums->push_back(sum);
}

TEST_F(RoutineTest, FramesMadeAndFreedInTurnsKeepTheirOwnLocals) {
    std::vector<int> sums;
    // Gives 6 for N = 4 and 19900 for N = 200.
    const int small = 3 * 4 / 2, large = 199 * 200 / 2;  // sum of 0..N-1
    for (int round = 0; round < 4; ++round) {
        // The numbers of waits differ, so within a round the frames are freed at different times:
        // both routines with one wait first, then the large one, then the second small one. The
        // four ticks let all of them end before the next round reuses the memory.
        host->StartCoroutine(HoldsLocals<4>(round, 1, &sums));
        host->StartCoroutine(HoldsLocals<200>(round + 10, 2, &sums));
        host->StartCoroutine(HoldsLocals<4>(round + 20, 3, &sums));
        host->StartCoroutine(HoldsLocals<1000>(round + 30, 1, &sums));  // beyond the kept sizes
        Tick(4);
    }
    const int huge = 999 * 1000 / 2;
    std::vector<int> want;
    for (int round = 0; round < 4; ++round) want.insert(want.end(), {small, large, small, huge});
    // The routines do not end in the order in which the expected sums are listed, so both lists
    // are sorted and just their contents compared.
    std::sort(sums.begin(), sums.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(sums, want) << "a frame's locals were overwritten by another's";
    EXPECT_EQ(app.runningRoutines(), 0u);
}

TEST(WakeTest, SourcesThatStopLookingGiveTheSameAnswersAsAFullLook) {
    struct Case {
        const char* name;
        // Plain sources take no argument, while stopping ones receive a limit in seconds.
        std::vector<double> plain, stopping;  // seconds from now each source is next due
        double within;
        bool due;         // whether the answer is within `within`
        // A negative value stands for no answer at all.
        double earliest;  // the answer of a full look
    };
    const std::vector<Case> cases{
        {"nothing due", {}, {}, 0.02, false, -1},
        {"only a far plain source", {5}, {}, 0.02, false, 5},
        {"a stopping source due soon", {5}, {3, 0.01, 2}, 0.02, true, 0.01},
        {"a stopping source, nothing soon", {}, {3, 4, 2}, 0.02, false, 2},
        {"both kinds, the plain one soon", {0.015}, {3, 4}, 0.02, true, 0.015},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app{{.echoLog = false}};
        App::Scope s(app);
        // Moves the clock off zero, so that a mix-up of absolute times and times from now would
        // show.
        app.tick(0.5f);
        const double now = app.time().unscaledTime;
        // The lambda's parameter list selects the kind of source: none here, a double on the next
        // line.
        for (double t : c.plain) app.AddWakeSource([now, t] { return std::optional<double>(now + t); });
        for (double t : c.stopping) app.AddWakeSource([now, t](double) { return std::optional<double>(now + t); });
        const auto full = app.NextWakeTime();
        const auto quick = app.NextWakeTime(c.within);
        if (c.earliest < 0) {
            EXPECT_FALSE(full.has_value());
            EXPECT_FALSE(quick.has_value());
            continue;
        }
        ASSERT_TRUE(full && quick);
        EXPECT_NEAR(*full - now, c.earliest, 1e-9);
        // The limited look may settle for any wake inside the limit, so it is held to being due
        // and not to being the earliest. With 0.01 among the sources and a limit of 0.02 it has to
        // report something due. When nothing is that close, it must agree exactly with the full
        // look.
        EXPECT_EQ(*quick - now <= c.within, c.due);
        if (!c.due) {
            EXPECT_EQ(*quick, *full);
        }
    }
}

}  // namespace
