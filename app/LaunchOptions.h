#pragma once
// The executable's command line:
//   cardtable [--scene NAME] [--frames N] [--screenshot FILE.png] [--size WxH] [--headless]
//             [--server HOST:PORT]
// With --screenshot the scene runs N frames off screen and its picture is written; --headless runs
// frames without a window; otherwise a window opens and runs until it is closed (or N frames).
// --server plays online through a `cardtable-server` instead of the app's own in-process services.
#include <cstdint>
#include <string>

namespace app {

struct LaunchOptions {
    std::string scene;       // empty: the start scene
    int frames = -1;         // -1: until the window closes (headless: 1 frame)
    std::string screenshot;  // PNG to write
    int width = 1280;
    int height = 720;
    bool headless = false;
    std::string server;      // HOST:PORT of a cardtable-server; empty: the local setting or none
    bool help = false;
    std::string error;       // set when the command line is not understood

    // The seed of the app's generator: a fresh one from the system's random source for a window, so
    // each launch deals anew; the fixed default for screenshots and headless runs, which repeat.
    std::uint64_t Seed() const;

    static LaunchOptions Parse(int argc, char** argv);
    static const char* Usage();
};

}  // namespace app
