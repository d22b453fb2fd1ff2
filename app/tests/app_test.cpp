/*
 * Tests the launch path from the outside in: option parsing and seeds, whole RunApp calls judged
 * by exit code and written picture, and the start screen driven by simulated input. The screen
 * tests share a fixture that builds the app with embedded services and loads the first scene. Each
 * press draws the canvas first and clicks where the layout puts the button, so these tests cover
 * layout and hit testing as well as the button's action.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include <SDL_image.h>

#include "app/AppMain.h"
#include "app/AppScenes.h"
#include "app/AppServices.h"
#include "core/util/Utils.h"
#include "platform/engine/Engine.h"
#include "app/LaunchOptions.h"
#include "platform/render/OffscreenCanvas.h"
#include "platform/render/input/InputDispatcher.h"
#include "platform/ui/UI.h"

namespace {

// The argv pointers lead into the strings of args, so the program name is inserted before they are
// taken and args must not change until Parse returns.
app::LaunchOptions Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "cardtable");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return app::LaunchOptions::Parse(static_cast<int>(argv.size()), argv.data());
}

TEST(LaunchOptionsTest, ReadsTheCommandLine) {
    auto o = Parse({"--scene", "SinglePlayerHokm", "--frames", "30", "--screenshot", "out.png", "--size", "640x360"});
    EXPECT_TRUE(o.error.empty()) << o.error;
    EXPECT_EQ(o.scene, "SinglePlayerHokm");
    EXPECT_EQ(o.frames, 30);
    EXPECT_EQ(o.screenshot, "out.png");
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 360);
    EXPECT_FALSE(o.headless);
    EXPECT_TRUE(Parse({"--headless"}).headless);
    EXPECT_EQ(Parse({}).frames, -1);

    // Each entry fails for its own reason. "-1" is accepted as the value of --frames and then
    // refused by the range check, "0x10" splits into a width of 0 and a height of 10, and 99999 is
    // above the limit of 8192.
    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"--frames"}, {"--frames", "-1"}, {"--frames", "ten"}, {"--size", "640"}, {"--size", "0x10"},
             {"--size", "99999x10"}, {"--bogus"}}) {
        EXPECT_FALSE(Parse(bad).error.empty()) << bad[0];
    }
}

// A window launch deals anew each time; screenshots and headless runs repeat the fixed deal.
TEST(LaunchOptionsTest, SeedsTheWindowFromARandomSourceAndRepeatsTheTools) {
    // Two random 64-bit seeds could in principle be equal, but the odds are negligible.
    EXPECT_NE(Parse({}).Seed(), Parse({}).Seed());
    EXPECT_NE(Parse({"--scene", "SinglePlayerShelem"}).Seed(), Parse({"--scene", "SinglePlayerShelem"}).Seed());
    for (const auto& tool : std::vector<std::vector<std::string>>{{"--headless"}, {"--screenshot", "x.png"}})
        EXPECT_EQ(Parse(tool).Seed(), Parse(tool).Seed()) << tool[0];
}

TEST(RunAppTest, WritesAScreenshotOfTheStartScene) {
    // The process id in the name keeps test processes running at the same time from sharing a
    // file.
    const auto file = std::filesystem::temp_directory_path() / ("cardtable-app-start-" + std::to_string(::getpid()) + ".png");
    // Removes a leftover picture, so the one loaded below must come from this run.
    std::filesystem::remove(file);
    std::string path = file.string();
    std::vector<std::string> args = {"cardtable", "--screenshot", path, "--frames", "2", "--size", "640x360"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // A result of 0 already means that the capture reported success; loading the file then proves
    // that it is a readable image of the requested size.
    ASSERT_EQ(app::RunApp(static_cast<int>(argv.size()), argv.data()), 0);
    SDL_Surface* png = IMG_Load(path.c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 640);
    EXPECT_EQ(png->h, 360);
    SDL_FreeSurface(png);
    std::filesystem::remove(file);

    // An unknown scene is refused before any frame runs, and --headless keeps stored data and a
    // window out of this check.
    std::vector<std::string> bad = {"cardtable", "--scene", "Nowhere", "--headless"};
    std::vector<char*> badv;
    for (auto& a : bad) badv.push_back(a.data());
    EXPECT_NE(app::RunApp(static_cast<int>(badv.size()), badv.data()), 0);
}

// The start screen and the lobby pressed where the window draws them.
class StartScreenTest : public ::testing::Test {
protected:
    // Members are constructed in this order and destroyed in reverse: the app comes first, the
    // scope makes it current, and the services then attach to it. Moving the app below its users
    // would break both ends.
    engine::App a{{.name = "start", .echoLog = false}};
    engine::App::Scope scope{a};
    app::AppServices services{a, ""};
    render::OffscreenCanvas canvas{1280, 720};
    render::InputDispatcher input;
    engine::Cluster cluster{{&a}};
    void SetUp() override {
        a.prefs().SetInt("Language", 1);
        app::RegisterScenes(a);
        cluster.fastForward = true;
        a.LoadScene(a.buildScenes().front());
    }
    // Returns the first match in walking order, or null. Objects that are inactive, or sit under
    // an inactive parent, do not count, so the tests can wait for a panel to appear.
    engine::GameObject* Shown(const std::string& name) {
        engine::GameObject* found = nullptr;
        for (auto& root : a.roots())
            root->Walk([&](engine::GameObject& go) {
                if (!found && go.name == name && go.activeInHierarchy()) found = &go;
            });
        return found;
    }
    // Drawing first brings the layout up to date, so the click lands at the button's present
    // centre. The assertion leaves only this helper, not the calling test, when the button is
    // missing.
    void Press(const char* button) {
        canvas.Draw(a);
        auto* go = Shown(button);
        ASSERT_NE(go, nullptr) << button;
        input.Click(a, *canvas.layout(), canvas.layout()->RectOf(go).center());
    }
};

// The two frame rates show which scene is in charge: 120 on the start screen and 60 in the lobby,
// each read after a further step.
TEST_F(StartScreenTest, AGameButtonLeadsToThatGamesLobby) {
    EXPECT_EQ(a.buildScenes().front(), "StartScene");
    cluster.Step();
    EXPECT_EQ(a.time().targetFrameRate, 120);
    ASSERT_TRUE(cluster.RunUntil([&] { return Shown("GameChoice") != nullptr; }, 2000));
    Press("ShelemButton");
    ASSERT_TRUE(cluster.RunUntil([&] { return a.activeScene() == "Lobby"; }, 600));
    cluster.Step();
    EXPECT_EQ(a.time().targetFrameRate, 60);
    EXPECT_TRUE(Utils::IsItShelem());
}

// Escape on the table list asks whether to quit; yes quits.
TEST_F(StartScreenTest, TheBackKeyInTheLobbyAsksToQuit) {
    ASSERT_TRUE(cluster.RunUntil([&] { return Shown("GameChoice") != nullptr; }, 2000));
    Press("HokmButton");
    ASSERT_TRUE(cluster.RunUntil([&] { return Shown("RoomListPanel") != nullptr; }, 2000));
    engine::Input::Of(a).BeginFrame();
    // The key goes down before the step, so that the lobby sees it during that step.
    input.KeyDown(a, engine::Key::Escape);
    cluster.Step();
    ASSERT_NE(Shown("QuitConfirmation"), nullptr);
    // Escape alone must only ask; the quit request may appear only after the yes button has been
    // pressed and a step has run.
    EXPECT_FALSE(a.quitRequested());
    cluster.Step();
    Press("YesButton");
    cluster.Step();
    EXPECT_TRUE(a.quitRequested());
}

}  // namespace
