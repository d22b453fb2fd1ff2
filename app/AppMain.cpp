/*
 * Turns the command line into one run of the app and an exit code. The options are parsed first;
 * the engine app is built from them, the services are attached, the scenes registered and the
 * wanted scene checked. Then one of three endings is taken: a screenshot, a headless loop or a
 * window. The app object is declared before the services and the window that use it, so it is
 * destroyed after them. The result is 0 for a finished run, 1 when no picture or usable window
 * came about, and 2 for a command line that cannot be followed.
 */
#include "app/AppMain.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/AppScenes.h"
#include "app/AppServices.h"
#include "app/LaunchOptions.h"
#include "platform/backend/ServiceOptions.h"
#include "platform/engine/Engine.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"

namespace app {

namespace {
// Where a player's stored preferences live between runs; empty when no home is known.
std::string DataDir() {
    namespace fs = std::filesystem;
    fs::path base;
    // A variable that is set but empty counts as unset. With XDG_DATA_HOME empty and HOME at
    // /home/u, the result is /home/u/.local/share/cardtable.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) base = x;
    else if (const char* h = std::getenv("HOME"); h && *h) base = fs::path(h) / ".local" / "share";
    else return {};
    // The error_code form reports failure without throwing. A folder that already exists is no
    // error, and a failure gives the same empty string as having no home.
    std::error_code ec;
    fs::create_directories(base / "cardtable", ec);
    return ec ? std::string() : (base / "cardtable").string();
}
}  // namespace

int RunApp(int argc, char** argv) {
    const LaunchOptions o = LaunchOptions::Parse(argc, argv);
    if (o.help) {
        std::fputs(LaunchOptions::Usage(), stdout);
        return 0;
    }
    // Help is tested before the error, so "--help --bogus" prints the usage and returns 0.
    if (!o.error.empty()) {
        std::fprintf(stderr, "cardtable: %s\n%s", o.error.c_str(), LaunchOptions::Usage());
        return 2;
    }
    // Screenshots and headless runs start from nothing stored, so they look the same every time.
    const std::string dir = (o.screenshot.empty() && !o.headless) ? DataDir() : std::string();
    // An empty folder must give empty paths; joining it anyway would name /prefs.json at the root
    // of the file system.
    engine::App a({.name = "cardtable",
                   .prefsPath = dir.empty() ? "" : dir + "/prefs.json",
                   .securePath = dir.empty() ? "" : dir + "/secure.json",
                   .seed = o.Seed()});
    engine::App::Scope scope(a);
    a.device().screenWidth = o.width;
    a.device().screenHeight = o.height;
    // A window keeps the player's account in the backend file under the data folder.
    const std::string backendPath = dir.empty() ? std::string(":memory:") : backend::ServiceOptions::DefaultPath();
    AppServices services(a, o.server, backendPath);
    // A malformed address does not end the run, because the services have already fallen back to
    // the embedded ones by now.
    if (!services.error().empty()) std::fprintf(stderr, "cardtable: %s; playing on this machine only\n", services.error().c_str());
    RegisterScenes(a);
    const std::string scene = o.scene.empty() ? a.buildScenes().front() : o.scene;
    if (!a.HasScene(scene)) {
        std::fprintf(stderr, "cardtable: no scene named %s\n", scene.c_str());
        return 2;
    }

    SelectGameFor(a, scene);

    if (!o.screenshot.empty()) {
        render::ScreenshotOptions s;
        s.scene = scene;
        // Only the unset value -1 becomes one frame; an explicit "--frames 0" stays 0.
        s.frames = o.frames < 0 ? 1 : o.frames;
        s.width = o.width;
        s.height = o.height;
        s.path = o.screenshot;
        if (!render::Screenshot::Capture(a, s)) return 1;
        std::printf("cardtable: scene %s after %llu frames written to %s\n", a.activeScene().c_str(),
                    static_cast<unsigned long long>(a.time().frameCount), o.screenshot.c_str());
        return 0;
    }

    a.LoadScene(scene);
    if (o.headless) {
        const int frames = o.frames < 0 ? 1 : o.frames;
        // The step is a fixed 1/60 however fast the machine is. A quit request can end the loop
        // early, so the line printed below takes its count from the app's clock instead of the
        // option.
        for (int i = 0; i < frames && !a.quitRequested(); ++i) a.tick(1.0f / 60);
        std::printf("cardtable: scene %s ran %llu frames\n", a.activeScene().c_str(),
                    static_cast<unsigned long long>(a.time().frameCount));
        return 0;
    }

    render::Window window(a, {.width = o.width, .height = o.height});
    if (!window.ok()) {
        std::fprintf(stderr, "cardtable: no window could be opened; try --headless or --screenshot FILE.png\n");
        return 1;
    }
    if (window.invisible() && o.frames < 0) {
        // Without a display SDL falls back to an off-screen window nobody could see or close.
        std::fprintf(stderr, "cardtable: no display (video driver %s); use --screenshot FILE.png to look, or --frames N\n",
                     window.driver().c_str());
        return 1;
    }
    // A given count also uses fixed steps; with 0 the window opens and closes again without a
    // step.
    if (o.frames >= 0) {
        for (int i = 0; i < o.frames && !window.closed() && !a.quitRequested(); ++i) window.Step(1.0f / 60);
    } else {
        window.Run();
    }
    return 0;
}

}  // namespace app
