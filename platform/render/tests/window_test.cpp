/*
 * Drives a hidden window through SDL's event queue and checks what reaches the app. A test pushes
 * SDL events, calls Step once to handle them and run a frame, and then looks at click counters,
 * focus calls or the number of presented frames. SetUp has already stepped once, so a test starts
 * at frame one with a layout in place. Screen points have y upwards while SDL counts y downwards,
 * so points are flipped on the way in.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/Window.h"
#include "platform/render/tests/TestScene.h"

namespace {

// Keeps the focus calls in the order they came, so a test can see a loss and a gain within one
// frame.
struct FocusProbe : engine::Component {
    std::vector<bool> seen;
    void OnApplicationFocus(bool f) override { seen.push_back(f); }
};

class WindowTest : public ::testing::Test {
protected:
    engine::App app{{.name = "window", .echoLog = false}};
    rendertest::TableScene scene;
    // Declared after app and scene so that it is destroyed before them; it was built on a
    // reference to app.
    std::unique_ptr<render::Window> window;

    void SetUp() override {
        // No real display in tests: SDL's dummy video driver.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // Set before the table and the window are made, so both start from the size that the point
        // conversions below count on.
        app.device().screenWidth = 800;
        app.device().screenHeight = 450;
        {
            engine::App::Scope s(app);
            rendertest::BuildTable(scene);
        }
        window = std::make_unique<render::Window>(app, render::WindowOptions{.hidden = true, .software = true});
        // A skip in SetUp also keeps the test body from running, so the tests need not check for a
        // missing window.
        if (!window->ok()) GTEST_SKIP() << "no SDL video driver";
        window->Step(1.0f / 60);  // a first frame, so presses have a layout to land on
    }
    // A window point (y down) for a screen point.
    SDL_Event Mouse(Uint32 type, engine::Vec2 p) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = 0;
        e.button.x = static_cast<int>(p.x);
        // A point at y = 100 becomes 350 in the window.
        e.button.y = static_cast<int>(450 - p.y);
        return e;
    }
};

TEST_F(WindowTest, TheWindowGivesTheAppItsSizeAndDrawsEachFrame) {
    EXPECT_EQ(app.device().screenWidth, 800);
    EXPECT_EQ(app.device().screenHeight, 450);
    // The one frame is the Step in SetUp.
    EXPECT_EQ(app.time().frameCount, 1u);
    ASSERT_NE(window->layout(), nullptr);
    EXPECT_NE(window->layout()->ItemOf(scene.aceOfSpades), nullptr);
}

TEST_F(WindowTest, MouseAndTouchPressesReachWhatIsUnderThem) {
    const engine::Vec2 button = window->layout()->RectOf(scene.button).center();
    SDL_Event down = Mouse(SDL_MOUSEBUTTONDOWN, button), up = Mouse(SDL_MOUSEBUTTONUP, button);
    // SDL copies an event into its queue, so the local one can be changed and pushed again, as
    // done further down.
    SDL_PushEvent(&down);
    SDL_PushEvent(&up);
    window->Step(1.0f / 60);
    EXPECT_EQ(scene.buttonClicks, 1);

    // A finger on the ace; the mouse copies SDL makes of touches are not counted twice.
    const engine::Vec2 ace = window->layout()->ItemOf(scene.aceOfSpades)->quad.At(0.2f, 0.5f);
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    // SDL gives finger positions as fractions of the window with y from the top: a y of 90 becomes
    // 1 - 0.2 = 0.8.
    f.tfinger.x = ace.x / 800;
    f.tfinger.y = 1 - ace.y / 450;
    SDL_PushEvent(&f);
    SDL_Event copy = Mouse(SDL_MOUSEBUTTONDOWN, ace);
    // SDL marks mouse events made from touches with this id. A window that handled both would
    // count two clicks.
    copy.button.which = SDL_TOUCH_MOUSEID;
    SDL_PushEvent(&copy);
    f.type = SDL_FINGERUP;
    SDL_PushEvent(&f);
    copy.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&copy);
    window->Step(1.0f / 60);
    EXPECT_EQ(scene.aceClicks, 1);
}

TEST_F(WindowTest, FocusBackKeyAndCloseReachTheApp) {
    FocusProbe* probe = nullptr;
    {
        engine::App::Scope s(app);
        probe = engine::GameObject::Create("Probe")->AddComponent<FocusProbe>();
    }
    int backs = 0;
    engine::Input::Of(app).backPressed.Add([&] { ++backs; });
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&k);
    window->Step(1.0f / 60);
    // Both changes arrive in one Step and must be passed on one by one, not merged into the final
    // state.
    EXPECT_EQ(probe->seen, (std::vector<bool>{false, true}));
    EXPECT_TRUE(app.focused());
    EXPECT_EQ(backs, 1);
    // Checked before the quit event is pushed, which shows that Escape alone does not close the
    // window.
    EXPECT_FALSE(window->closed());
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    window->Step(1.0f / 60);
    EXPECT_TRUE(window->closed());
}

// A still scene is presented once; a moved card, a changed text or an uncovered window draws again.
TEST_F(WindowTest, AStillSceneIsNotDrawnAgain) {
    const std::uint64_t first = window->presentedFrames();
    EXPECT_EQ(first, 1u);
    // Half a second of frames: the app still steps, but nothing new is presented.
    for (int i = 0; i < 30; ++i) window->Step(1.0f / 60);
    EXPECT_EQ(window->presentedFrames(), first) << "nothing changed";

    scene.aceOfSpades->transform().SetPosition({-1.5f, -1, 0});
    window->Step(1.0f / 60);
    EXPECT_EQ(window->presentedFrames(), first + 1) << "a card moved";
    // A change costs one drawing; the frame after it is still again.
    window->Step(1.0f / 60);
    EXPECT_EQ(window->presentedFrames(), first + 1);

    scene.button->GetComponentInChildren<ui::Text>()->text = "Pass";
    window->Step(1.0f / 60);
    EXPECT_EQ(window->presentedFrames(), first + 2) << "a text changed";

    // Nothing in the scene differs here, but the window's contents may be lost, so it has to be
    // drawn anyway.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&e);
    window->Step(1.0f / 60);
    EXPECT_EQ(window->presentedFrames(), first + 3) << "the window was uncovered";
    window->Step(1.0f / 60);
    EXPECT_EQ(window->presentedFrames(), first + 3);
}

}  // namespace
