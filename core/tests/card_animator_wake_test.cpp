// A fast-forwarding clock stops for the card animator's queued moves: they start on successive
// frames and the all-finished event follows at once, even when something else waits for long.
#include <gtest/gtest.h>

#include "core/animation/CardAnimator.h"
#include "core/cards/Card.h"
#include "platform/engine/Cluster.h"
#include "platform/engine/Engine.h"

namespace {

// Its 30 seconds fit within the 60 of maxJump below, so a clock free to jump would get here
// quickly; woke stays false until the wait is over.
struct Sleeper : engine::Component {
    bool woke = false;
    void Start() override { StartCoroutine(Sleep()); }
    engine::Routine Sleep() {
        co_await engine::WaitForSeconds(30);
        woke = true;
    }
};

TEST(CardAnimatorWake, QueuedMovesAreNotSkippedByAFastForwardingClock) {
    for (bool instant : {true, false}) {
        SCOPED_TRACE(instant ? "instant moves" : "animated moves");
        engine::App app{{.name = "wake", .echoLog = false}};
        engine::App::Scope s(app);
        auto* animator = engine::GameObject::Create("Animator")->AddComponent<CardAnimator>();
        // A disabled animator places cards at once instead of gliding them, so the loop covers
        // both ways through the queue.
        animator->Enabled = !instant;
        auto* sleeper = engine::GameObject::Create("Sleeper")->AddComponent<Sleeper>();
        engine::Cluster cluster({&app}, 1.0f / 60);
        cluster.fastForward = true;
        cluster.maxJump = 60;
        // This frame runs before any card is queued, so the long wait is already pending when the
        // start time is read.
        cluster.Step();

        int finished = 0;
        double at = -1;
        animator->OnAllAnimationsFinished.Add([&] {
            ++finished;
            at = app.time().unscaledTime;
        });
        const double start = app.time().unscaledTime;
        for (int i = 0; i < 3; ++i) {
            Card* c = animator->NewCard({0, 0}, engine::Quat::Identity(), i);
            // Card 0 alone waits and ends its step; the targets are (0, 2), (1, 2) and (2, 2).
            animator->AddCardAnimation(c, {1.0f * i, 2}, {.speed = 0.35f, .waits = i == 0, .endsStep = i == 0});
        }
        ASSERT_TRUE(cluster.RunUntil([&] { return finished > 0; }, 1000));
        EXPECT_EQ(finished, 1);
        // At 60 frames a second these limits are 12 and 36 frames, far below the 30 seconds a jump
        // to the sleeper would add.
        EXPECT_LT(at - start, instant ? 0.2 : 0.6) << "the clock did not jump over the queue";
        EXPECT_FALSE(sleeper->woke);
        // Three ordinary frames cover 0.05 seconds, so waking the sleeper here takes a jump.
        cluster.Step(3);
        EXPECT_TRUE(sleeper->woke) << "an idle queue lets the clock jump again";
    }
}

}  // namespace
