/*
 * Tests the animator's states, triggers, timed events and wake times by ticking an app in fixed
 * frames. The fixture creates one animator, most tests give it states through Build() or directly,
 * and event callbacks write to a shared log whose order is then checked. A state's time counts
 * from the tick or Play() call that enters it, which is what the frame counts below rely on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/UI.h"

using namespace engine;

namespace {

// At this step 30 ticks are half a second and 60 a full one.
constexpr float kDt = 1.0f / 60;

class AnimatorTest : public ::testing::Test {
protected:
    // The order of these members matters: the scope makes the app current before the animator's
    // object is created, and is destroyed before the app.
    App app{{.name = "anim", .echoLog = false}};
    App::Scope scope{app};
    ui::Animator* anim = GameObject::Create("holder")->AddComponent<ui::Animator>();
    std::vector<std::string> log;
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) app.tick(kDt);
    }
    // Idle is added first and so becomes the state entered on the first tick. Show lasts one
    // second, then moves on to Idle without a trigger.
    void Build() {
        anim->AddState("Idle", 0);
        anim->AddState("Show", 1.0f, false, "Idle");
        anim->AddTransition("", "Show", "Show");
        anim->AddEvent("Show", 0, [this] { log.push_back("begin"); }, "begin");
        anim->AddEvent("Show", 0.5f, [this] { log.push_back("half"); }, "half");
    }
};

TEST_F(AnimatorTest, TriggerMovesStateAndEventFiresAtItsTime) {
    Build();
    Tick();
    EXPECT_EQ(anim->currentState(), "Idle");
    anim->SetTrigger("Show");
    EXPECT_TRUE(anim->GetTrigger("Show"));
    // This tick takes the trigger and enters Show at time 0, which fires "begin" but not yet
    // "half".
    Tick();
    EXPECT_EQ(anim->currentState(), "Show");
    EXPECT_FALSE(anim->GetTrigger("Show"));  // used by the transition
    EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
    // 29 / 60 is about 0.483 seconds; the single tick after it reaches 0.5.
    Tick(29);  // 29 frames into the state: not yet half a second
    EXPECT_EQ(log.size(), 1u);
    Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "half"}));
    Tick(30);  // the state ends and moves on to Idle
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(anim->triggerHistory, (std::vector<std::string>{"Show"}));
}

TEST_F(AnimatorTest, TriggerWaitsUntilATransitionUsesItOrItIsReset) {
    Build();
    anim->AddState("Hidden", 0);
    anim->AddTransition("Idle", "Hidden", "Hide");
    anim->Play("Show");
    anim->SetTrigger("Hide");  // no transition out of Show: stays set
    Tick(30);
    EXPECT_EQ(anim->currentState(), "Show");
    EXPECT_TRUE(anim->GetTrigger("Hide"));
    // Together with the 30 ticks before, this makes 61: 60 to finish the one-second state, and one
    // more for Idle's transition to Hidden.
    Tick(31);  // back to Idle, where the trigger is taken
    EXPECT_EQ(anim->currentState(), "Hidden");
    anim->SetTrigger("Nothing");
    anim->ResetTrigger("Nothing");
    EXPECT_FALSE(anim->GetTrigger("Nothing"));
}

TEST_F(AnimatorTest, LoopingStateFiresItsEventsEveryCycle) {
    int beats = 0;
    anim->AddState("Pulse", 0.5f, true);
    anim->AddEvent("Pulse", 0.25f, [&] { ++beats; });
    Tick();  // default state entered
    // Two seconds hold four cycles of 0.5 seconds, with one beat at 0.25 in each.
    Tick(60 * 2);
    EXPECT_EQ(beats, 4);
    EXPECT_EQ(anim->currentState(), "Pulse");
    // The state time wraps at the end of a cycle instead of growing.
    EXPECT_LT(anim->stateTime(), 0.5f);
}

TEST_F(AnimatorTest, BoolParametersDriveTransitions) {
    anim->AddState("Off", 0);
    anim->AddState("On", 0);
    anim->AddBoolTransition("Off", "On", "lit", true);
    anim->AddBoolTransition("On", "Off", "lit", false);
    Tick();
    EXPECT_EQ(anim->currentState(), "Off");
    anim->SetBool("lit", true);
    Tick();
    EXPECT_EQ(anim->currentState(), "On");
    // A bool, unlike a trigger, isn't used up by its transition, so On holds until the value
    // changes.
    Tick(5);
    EXPECT_EQ(anim->currentState(), "On");
    anim->SetBool("lit", false);
    Tick();
    EXPECT_EQ(anim->currentState(), "Off");
    anim->SetInteger("n", 3);
    anim->SetFloat("f", 0.5f);
    EXPECT_EQ(anim->GetInteger("n"), 3);
    EXPECT_EQ(anim->GetFloat("f"), 0.5f);
    EXPECT_EQ(anim->GetInteger("missing"), 0);
}

TEST_F(AnimatorTest, InactiveAnimatorHoldsAndUnknownStatesWarn) {
    Build();
    anim->Play("Show");
    anim->gameObject()->SetActive(false);
    // Two seconds would outlast Show if its time ran on while inactive.
    Tick(120);
    EXPECT_EQ(anim->currentState(), "Show");
    EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
    anim->gameObject()->SetActive(true);
    // The time stood still at 0, so it takes the full 30 ticks to reach "half".
    Tick(30);
    EXPECT_EQ(log.size(), 2u);
    anim->Play("Nowhere");
    EXPECT_FALSE(anim->AddEvent("Nowhere", 0, [] {}));
    // One warning comes from Play() and one from AddEvent(); neither disturbs the current state.
    EXPECT_EQ(app.log().Count(LogType::Warning), 2u);
    EXPECT_EQ(anim->currentState(), "Show");
}

TEST_F(AnimatorTest, AnimatorWithoutStatesRecordsTriggers) {
    // With no state to consume them, triggers still enter the history in the order they were set.
    anim->SetTrigger("FadeIn");
    anim->SetTrigger("FadeOut");
    Tick(3);
    EXPECT_EQ(anim->triggerHistory, (std::vector<std::string>{"FadeIn", "FadeOut"}));
    EXPECT_EQ(anim->currentState(), "");
}

TEST_F(AnimatorTest, FastForwardWakesForTheNextEvent) {
    Build();
    Tick();
    anim->SetTrigger("Show");
    auto due = app.NextWakeTime();
    ASSERT_TRUE(due.has_value());
    EXPECT_LE(*due, app.time().unscaledTime);  // a trigger to take: now
    Tick();
    ASSERT_TRUE(app.NextWakeTime().has_value());
    // Once Show is entered, the next thing due is its event at 0.5 seconds, so that is the wake
    // time.
    EXPECT_NEAR(*app.NextWakeTime() - app.time().unscaledTime, 0.5, 1e-5);
    Cluster cl({&app});
    cl.fastForward = true;
    cl.Step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "half"}));
    cl.Step(3);
    EXPECT_EQ(anim->currentState(), "Idle");
    // Back in Idle with no trigger waiting, the animator asks for no further wake.
    EXPECT_FALSE(app.NextWakeTime().has_value());
}

// Animators switched on, off or destroyed by another animator's step in the same frame: the
// frame steps those that were listed when it began and are still enabled; the rest follows.
TEST_F(AnimatorTest, ChangesMadeDuringTheStepsApplyFromTheNextFrame) {
    using Lines = std::vector<std::string>;
    // Each case gives a change and the names expected in the log for the frame of the change and
    // for the one after.
    struct Case {
        const char* name;
        std::function<void(std::vector<ui::Animator*>& all)> change;  // run by a's first step
        Lines thisFrame, nextFrame;
    };
    // Refs let the cleanup skip objects that a case has already destroyed. make() adds to this
    // list, so "d" is cleaned up as well.
    std::vector<Ref<GameObject>> made;
    auto make = [&](const std::string& name) {
        auto* a = GameObject::Create(name)->AddComponent<ui::Animator>();
        made.emplace_back(a->gameObject());
        // A looping state one frame long fires its time 0 event on every tick, so the log shows
        // which animators were stepped and in what order.
        a->AddState("Run", kDt, true);
        a->AddEvent("Run", 0, [this, name] { log.push_back(name); });
        return a;
    };
    const std::vector<Case> cases{
        {"b switched off and on again", [](auto& all) {
             // Switching off and on moves b to the end of the order, but only from the next frame;
             // in this one it keeps its old place.
             all[1]->SetEnabled(false);
             all[1]->SetEnabled(true);
         }, {"a", "b", "c"}, {"a", "c", "b"}},
        {"b destroyed", [](auto& all) { GameObject::DestroyImmediate(all[1]->gameObject()); }, {"a", "c"}, {"a", "c"}},
        {"b's object deactivated", [](auto& all) { all[1]->gameObject()->SetActive(false); }, {"a", "c"}, {"a", "c"}},
        {"d made", [&](auto& all) { all.push_back(make("d")); }, {"a", "b", "c"}, {"a", "b", "c", "d"}},
    };
    // Keeps the fixture's own animator out of the frames being checked.
    anim->SetEnabled(false);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<ui::Animator*> all{make("a"), make("b"), make("c")};
        Tick(2);  // every one has entered Run
        bool changed = false;
        all[0]->AddEvent("Run", 0, [&] {
            // The event fires again each cycle; the flag limits the change to the first time.
            if (!std::exchange(changed, true)) k.change(all);
        });
        log.clear();
        Tick();
        EXPECT_EQ(log, k.thisFrame);
        log.clear();
        Tick();
        EXPECT_EQ(log, k.nextFrame);
        // The animators go before changed and all do, because a's event holds references to both.
        for (auto& g : made)
            if (g) GameObject::DestroyImmediate(g.get());
        made.clear();
        Tick();
    }
}

}  // namespace
