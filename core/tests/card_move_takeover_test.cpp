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

// A card that starts moving while it flips (a widow card going into the hand) still opens to its
// full width: the move stops the earlier move, not the flip.
TEST(CardMoveTakeover, AFlipRunsOnThroughTheNextMove) {
    for (bool animated : {true, false}) {
        rig::Table<> t;
        t.Activate();
        Card* card = t.animator->NewCard({0, 0}, engine::Quat::Identity(), 0);
        const engine::Vec3 open = card->transform().localScale();
        t.animator->SetFaceUp(card, 12, true);
        t.Step(2);
        ASSERT_LT(card->transform().localScale().x, open.x);
        t.animator->AddCardAnimation(card, {4, -5}, {.speed = 0.35f, .smooth = animated, .waits = true,
            .endsStep = true});
        t.Run(3);
        EXPECT_NEAR(card->transform().localScale().x, open.x, 1e-4) << (animated ? "animated" : "instant");
        EXPECT_NEAR(card->transform().localScale().y, open.y, 1e-4);
        EXPECT_TRUE(Near(XY(card), {4, -5}));
    }
}
