#include <gtest/gtest.h>

#include <vector>

#include "app/AppScenes.h"
#include "core/animation/CardAnimator.h"
#include "core/cards/Card.h"
#include "platform/engine/Engine.h"
#include "platform/render/OffscreenCanvas.h"
#include "platform/render/input/InputDispatcher.h"

namespace {

// The cards the table deals are pressed where the window draws them: a press on a card of the
// player's hand reaches the animator's card-click event, which the table listens to.
class TableClickTest : public ::testing::TestWithParam<std::string> {};

TEST_P(TableClickTest, APressOnAHandCardReachesTheTable) {
    engine::App a{{.name = "table", .echoLog = false}};
    engine::App::Scope scope(a);
    a.device().screenWidth = 1280;
    a.device().screenHeight = 720;
    app::RegisterScenes(a);
    a.LoadScene(GetParam());
    render::OffscreenCanvas canvas(1280, 720);
    render::InputDispatcher input;
    std::vector<Card*> clicked;
    bool hooked = false;
    // Until a hand card is laid out at the bottom of the screen.
    Card* target = nullptr;
    for (int frame = 0; frame < 1200 && !target; ++frame) {
        a.tick(1.0f / 60);
        if (!hooked)
            if (auto* animator = engine::GameObject::FindObjectOfType<CardAnimator>()) {
                animator->OnCardClicked.Add([&](Card* c) { clicked.push_back(c); });
                hooked = true;
            }
        if (frame % 30 != 29) continue;
        canvas.Draw(a);
        for (auto* go : engine::GameObject::FindGameObjectsWithTag("NotPlayed")) {
            const render::DrawItem* item = canvas.layout()->ItemOf(go);
            if (item && item->quad.center.y < 720 * 0.3f && go->GetComponent<Card>()) {
                target = go->GetComponent<Card>();
                break;
            }
        }
    }
    ASSERT_TRUE(hooked);
    ASSERT_NE(target, nullptr) << "no hand card was laid out at the bottom";
    // A point of the card that its neighbours in the hand leave uncovered.
    const render::DrawItem* item = canvas.layout()->ItemOf(target->gameObject());
    ASSERT_NE(item, nullptr);
    engine::Vec2 spot{-1, -1};
    for (float u = 0.05f; u < 1 && spot.x < 0; u += 0.05f) {
        const engine::Vec2 p = item->quad.At(u, 0.5f);
        const render::DrawItem* top = canvas.layout()->HitTest(p);
        if (top && top->object == target->gameObject()) spot = p;
    }
    ASSERT_GE(spot.x, 0) << "the card is covered everywhere";
    input.Click(a, *canvas.layout(), spot);
    ASSERT_FALSE(clicked.empty());
    EXPECT_EQ(clicked.back(), target);
}

INSTANTIATE_TEST_SUITE_P(SinglePlayerTables, TableClickTest, ::testing::Values("SinglePlayerShelem", "SinglePlayerHokm"),
                         [](const auto& info) { return info.param; });

}  // namespace
