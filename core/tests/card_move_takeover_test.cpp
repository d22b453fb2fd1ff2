#include <gtest/gtest.h>

#include "testing/card_table_rig.h"

namespace {

using rig::Near;
using rig::XY;

// A card moved again while an earlier, longer move still runs ends where the later move sends it
// (a bot's card played while the hand is still being laid out stays on the play spot).
TEST(CardMoveTakeover, TheLaterMoveOwnsTheCard) {
    for (bool animated : {true, false}) {
        rig::Table<> t;
        t.Activate();
        Card* card = t.animator->NewCard({0, 0}, engine::Quat::Identity(), 0);
        t.animator->AddCardAnimation(card, {10, 0}, {.speed = 2.0f});
        t.Step(3);  // the long move runs
        t.animator->AddCardAnimation(card, {0, -5}, {.speed = 0.35f, .smooth = animated, .waits = true,
            .endsStep = true});
        t.Run(3);
        EXPECT_TRUE(Near(XY(card), {0, -5})) << (animated ? "animated" : "instant") << " at " << XY(card).x << ", "
                                              << XY(card).y;
    }
}

}  // namespace
