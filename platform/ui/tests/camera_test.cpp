/*
 * Runs cameras and camera shake inside a live App that is ticked by hand at 1/60 s, so the results
 * depend on counted frames and not on real time. The fixture's scope makes its App the current
 * one, and the static calls such as main() and ShakeAll() look only there. The camera tests read
 * their results directly, while the shake tests tick and then compare the local position with the
 * resting one.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/ui/UI.h"

using namespace engine;

namespace {

class CameraTest : public ::testing::Test {
protected:
    App app{{.name = "cam", .echoLog = false}};
    // Declared after app on purpose: members are destroyed in reverse order, so the scope ends
    // while its App still exists.
    App::Scope scope{app};
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) app.tick(1.0f / 60);
    }
};

TEST_F(CameraTest, MainCameraPrefersTheTaggedOne) {
    EXPECT_EQ(ui::Camera::main(), nullptr);
    auto* a = GameObject::Create("a")->AddComponent<ui::Camera>();
    EXPECT_EQ(ui::Camera::main(), a);  // the only one
    auto* bgo = GameObject::Create("b");
    bgo->tag = "MainCamera";
    auto* b = bgo->AddComponent<ui::Camera>();
    EXPECT_EQ(ui::Camera::main(), b);
    bgo->SetActive(false);
    EXPECT_EQ(ui::Camera::main(), a);
    GameObject::DestroyImmediate(a->gameObject());
    EXPECT_EQ(ui::Camera::main(), nullptr);
    bgo->SetActive(true);
    EXPECT_EQ(ui::Camera::main(), b);
    // A second App becomes current here. The tagged camera is still active in the first one, so a
    // null result shows that the lookup does not cross Apps.
    App other{{.name = "other", .echoLog = false}};
    App::Scope s(other);
    EXPECT_EQ(ui::Camera::main(), nullptr);
}

TEST_F(CameraTest, ScreenAndWorldPointsRoundTrip) {
    app.device().screenWidth = 1280;
    app.device().screenHeight = 720;
    auto* cam = GameObject::Create("cam")->AddComponent<ui::Camera>();
    // Half the visible height: 10 units fill 720 pixels, or 72 pixels per unit. World y 6 is 5
    // above the camera, so it lands at 360 + 5 * 72 = 720.
    cam->orthographicSize = 5;
    cam->transform().SetPosition({2, 1, -10});
    Vec3 s = cam->WorldToScreenPoint({2, 1, 0});
    EXPECT_NEAR(s.x, 640, 1e-3);
    EXPECT_NEAR(s.y, 360, 1e-3);
    s = cam->WorldToScreenPoint({2, 6, 0});  // the top edge
    EXPECT_NEAR(s.y, 720, 1e-3);
    Vec3 w = cam->ScreenToWorldPoint({100, 50, 0});
    Vec3 back = cam->WorldToScreenPoint(w);
    EXPECT_NEAR(back.x, 100, 1e-3);
    EXPECT_NEAR(back.y, 50, 1e-3);
}

TEST_F(CameraTest, ShakeMovesTheCameraAndPutsItBack) {
    auto* go = GameObject::Create("cam");
    go->AddComponent<ui::Camera>();
    auto* shake = go->AddComponent<ui::CameraShake>();
    shake->duration = 0.5f;
    shake->magnitude = 0.3f;
    go->transform().SetLocalPosition({0, 0, -10});
    EXPECT_EQ(ui::CameraShake::ShakeAll(), 1);
    bool moved = false;
    // 0.5 s is 30 frames. After 29 the shake must still be running; the single tick after the loop
    // ends it.
    for (int i = 0; i < 29; ++i) {
        Tick();
        Vec3 p = go->transform().localPosition();
        moved = moved || p.x != 0 || p.y != 0;
        EXPECT_LE(std::abs(p.x), 0.3f);
        EXPECT_EQ(p.z, -10);
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(shake->shaking());
    Tick();
    EXPECT_FALSE(shake->shaking());
    EXPECT_EQ(go->transform().localPosition(), (Vec3{0, 0, -10}));
}

TEST_F(CameraTest, ShakeFollowsAMoveMadeDuringIt) {
    auto* go = GameObject::Create("cam");
    auto* shake = go->AddComponent<ui::CameraShake>();
    shake->Shake(0.5f, 0.2f);
    Tick(10);
    go->transform().SetLocalPosition({5, 5, 0});  // a zoom moves the camera meanwhile
    // 40 ticks in all, past the 30 the shake lasts. Ending it must keep the new position and not
    // restore the one from its start.
    Tick(30);
    EXPECT_FALSE(shake->shaking());
    EXPECT_EQ(go->transform().localPosition(), (Vec3{5, 5, 0}));
    // Disabled mid-shake: back in place at once.
    shake->Shake();
    Tick(3);
    shake->SetEnabled(false);
    EXPECT_EQ(go->transform().localPosition(), (Vec3{5, 5, 0}));
    EXPECT_EQ(ui::CameraShake::ShakeAll(), 0);
}

TEST(SpriteRendererTest, SortingLayersThenOrders) {
    App app{{.name = "sr", .echoLog = false}};
    App::Scope s(app);
    ui::SortingLayers::Set({"Background", "Card", "LastCardTrick"});
    EXPECT_EQ(ui::SortingLayers::Get().front(), "Default");
    auto* a = GameObject::Create("a")->AddComponent<ui::SpriteRenderer>("card_0");
    auto* b = GameObject::Create("b")->AddComponent<ui::SpriteRenderer>("card_1");
    a->sortingLayerName = "Card";
    a->sortingOrder = 1;
    b->sortingLayerName = "Card";
    b->sortingOrder = 7;
    EXPECT_TRUE(b->DrawsOver(*a));
    // This layer is listed after Card, so it wins although order 1 is below 7: orders count only
    // within one layer.
    a->sortingLayerName = "LastCardTrick";
    EXPECT_TRUE(a->DrawsOver(*b));
    b->sortingLayerName = "NoSuchLayer";  // sorts with Default
    EXPECT_EQ(b->sortingLayerIndex(), 0);
}

}  // namespace
