#include <gtest/gtest.h>

#include <vector>

#include "platform/render/FramePacer.h"
#include "platform/render/SceneLayout.h"
#include "platform/ui/UI.h"

namespace {

using engine::GameObject;
using engine::Vec2;

class LayoutTest : public ::testing::Test {
protected:
    engine::App app{{.name = "layout", .echoLog = false}};
    engine::App::Scope scope{app};
    void SetUp() override {
        app.device().screenWidth = 1000;
        app.device().screenHeight = 500;
    }
};

TEST_F(LayoutTest, WidgetRectanglesAreTheRectTransformsOwn) {
    // Nested placements: anchors, pivots, stretch with insets, a scaled parent.
    auto* panel = GameObject::Create("Panel");
    auto* prt = panel->AddComponent<ui::RectTransform>();
    prt->anchor = {1, 0};
    prt->pivot = {1, 0};
    prt->anchoredPosition = {-20, 30};
    prt->sizeDelta = {400, 300};
    panel->transform().SetLocalScale({0.5f, 0.5f, 1});
    auto* title = GameObject::Create("Title", panel);
    auto* trt = title->AddComponent<ui::RectTransform>();
    trt->anchor = {0.5f, 1};
    trt->pivot = {0.5f, 1};
    trt->sizeDelta = {180, 40};
    title->AddComponent<ui::Text>("Score");
    auto* fill = GameObject::Create("Fill", panel);
    auto* frt = fill->AddComponent<ui::RectTransform>();
    frt->stretch = true;
    frt->sizeDelta = {20, 10};
    frt->anchoredPosition = {5, 0};
    fill->AddComponent<ui::Image>();
    auto* plain = GameObject::Create("Plain", fill);  // no RectTransform: fills its holder
    plain->AddComponent<ui::Text>("x");

    render::SceneLayout layout;
    layout.Build(app);
    for (auto* go : {panel, title, fill}) {
        EXPECT_EQ(layout.RectOf(go), go->GetComponent<ui::RectTransform>()->ScreenRect()) << go->name;
    }
    EXPECT_EQ(layout.RectOf(plain), layout.RectOf(fill));
    EXPECT_EQ(layout.RectOf(panel), (ui::Rect{780, 30, 200, 150}));
    // Drawn parents first, children over them.
    ASSERT_EQ(layout.items().size(), 3u);
    EXPECT_EQ(layout.items()[0].object, title);
    EXPECT_EQ(layout.items()[1].object, fill);
    EXPECT_EQ(layout.items()[2].object, plain);
}

TEST_F(LayoutTest, SpritesGoThroughTheCameraAndSortByLayerThenOrder) {
    ui::SortingLayers::Set({"Default", "Card", "LastCardTrick"});
    auto* camGo = GameObject::Create("Camera");
    camGo->tag = "MainCamera";
    camGo->transform().SetPosition({1, 0, -10});
    camGo->AddComponent<ui::Camera>()->orthographicSize = 5;  // 50 pixels a unit on a 500-pixel screen
    struct SpriteCase {
        const char* name;
        const char* layer;
        int order;
        engine::Vec3 pos;
    };
    const std::vector<SpriteCase> sprites = {
        {"top", "LastCardTrick", -5, {0, 0, 0}}, {"b", "Card", 3, {0, 0, 0}}, {"a", "Card", 3, {0, 0, 0}},
        {"low", "Card", -2, {0, 0, 0}},          {"unknown", "Nope", 9, {0, 0, 0}}, {"moved", "Default", 0, {3, -2, 0}},
    };
    for (auto& s : sprites) {
        auto* go = GameObject::Create(s.name);
        go->transform().SetPosition(s.pos);
        auto* sr = go->AddComponent<ui::SpriteRenderer>("CardBack/0");
        sr->sortingLayerName = s.layer;
        sr->sortingOrder = s.order;
    }
    auto* hidden = GameObject::Create("hidden");
    hidden->AddComponent<ui::SpriteRenderer>("CardBack/0");
    hidden->SetActive(false);
    GameObject::Create("noSprite")->AddComponent<ui::SpriteRenderer>();

    render::SceneLayout layout;
    layout.Build(app);
    std::vector<std::string> order;
    for (auto& it : layout.items()) order.push_back(it.object->name);
    // Unknown layers sort with "Default"; equal keys keep the hierarchy's order.
    EXPECT_EQ(order, (std::vector<std::string>{"moved", "unknown", "low", "b", "a", "top"}));

    auto* moved = GameObject::Find("moved");
    moved->transform().SetLocalScale({2, -1, 1});
    moved->transform().SetLocalEulerAngles({0, 0, 30});
    moved->GetComponent<ui::SpriteRenderer>()->size = {1, 1.4f};
    layout.Build(app);
    const render::DrawItem* item = layout.ItemOf(moved);
    ASSERT_NE(item, nullptr);
    EXPECT_FLOAT_EQ(item->quad.center.x, 500 + (3 - 1) * 50);
    EXPECT_FLOAT_EQ(item->quad.center.y, 250 - 2 * 50);
    EXPECT_FLOAT_EQ(item->quad.width, 100);
    EXPECT_FLOAT_EQ(item->quad.height, 70);
    EXPECT_NEAR(item->quad.angle, 30, 1e-3);
    EXPECT_FALSE(item->flipX);
    EXPECT_TRUE(item->flipY) << "a negative scale flips";
}

TEST(QuadTest, ContainsAndPartsFollowTheTurn) {
    render::Quad q;
    q.center = {100, 100};
    q.width = 40;
    q.height = 20;
    q.angle = 90;  // now 20 wide and 40 tall
    struct Case {
        Vec2 p;
        bool in;
    };
    for (const auto& c : std::vector<Case>{{{100, 100}, true}, {{109, 100}, true}, {{111, 100}, false},
                                           {{100, 119}, true}, {{100, 121}, false}}) {
        EXPECT_EQ(q.Contains(c.p), c.in) << c.p.x << "," << c.p.y;
    }
    // The right half before turning is the top half after it.
    render::Quad right = q.Sub(0.5f, 0, 1, 1);
    EXPECT_NEAR(right.center.x, 100, 1e-4);
    EXPECT_NEAR(right.center.y, 110, 1e-4);
    EXPECT_FLOAT_EQ(right.width, 20);
}

TEST(FramePacerTest, WaitsForTheNextDeadlineWithoutCatchingUp) {
    render::FramePacer pacer;
    struct Step {
        double now;
        int fps;
        double wait;
    };
    // 50 fps: 20 ms frames.
    const std::vector<Step> steps = {
        {0.000, 50, 0.020},  // a quick frame waits out its period
        {0.025, 50, 0.015},  // the schedule holds: the second deadline is 40 ms
        {0.045, 50, 0.015},  // 60 ms
        {0.200, 50, 0.000},  // a long frame: no wait, and the schedule restarts from now...
        {0.205, 50, 0.015},  // ...so the next deadline is 220 ms, not a burst of frames
        {0.221, 120, 0.0073333},
        {0.230, 0, 0.015},  // no target: 60 fps, 16.7 ms after the last deadline
    };
    for (const auto& s : steps) EXPECT_NEAR(pacer.Wait(s.now, s.fps), s.wait, 1e-4) << s.now;
}

TEST(FramePacerTest, AWindowHoldsTheTargetButNoMoreThanTheDisplayShows) {
    struct Case {
        int target, refresh, rate;
    };
    const std::vector<Case> cases = {
        {120, 60, 60},  // faster than the screen: the screen's rate
        {30, 60, 30},   // slower: the target
        {120, 144, 120},
        {0, 75, 60},    // no target: 60
        {120, 0, 60},   // refresh unknown: 60
        {0, 0, 60},
    };
    for (const auto& c : cases)
        EXPECT_EQ(render::FramePacer::FrameRate(c.target, c.refresh), c.rate) << c.target << " at " << c.refresh;
}

}  // namespace
