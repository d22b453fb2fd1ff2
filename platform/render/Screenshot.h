#pragma once
// The screenshot mode: loads a scene of an app, runs it for some frames off screen and writes
// what it shows as a PNG. The executable offers it as --scene NAME --frames N --screenshot FILE.
#include <string>

#include "platform/engine/App.h"

namespace render {

struct ScreenshotOptions {
    std::string scene;     // empty: the scene that is loaded (or the start scene when none is)
    int frames = 1;        // frames run before the picture is taken
    float frameTime = 1.0f / 60;
    int width = 0;         // 0: the app's device screen
    int height = 0;
    std::string path;      // the PNG to write
};

struct Screenshot {
    // True when the picture was written; every failure is logged.
    static bool Capture(engine::App& app, const ScreenshotOptions& options);
};

}  // namespace render
