#include "platform/render/Screenshot.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/render/OffscreenCanvas.h"

namespace render {

bool Screenshot::Capture(engine::App& app, const ScreenshotOptions& o) {
    engine::App::Scope scope(app);
    if (o.path.empty()) {
        engine::Debug::LogError("screenshot: no file given");
        return false;
    }
    std::string scene = o.scene;
    if (scene.empty() && app.activeScene().empty() && !app.buildScenes().empty()) scene = app.buildScenes().front();
    if (!scene.empty()) {
        if (!app.HasScene(scene)) {
            engine::Debug::LogError("screenshot: no scene named " + scene);
            return false;
        }
        app.LoadScene(scene);
    }
    const int w = o.width > 0 ? o.width : app.device().screenWidth;
    const int h = o.height > 0 ? o.height : app.device().screenHeight;
    // The app sees its final screen size from its first frame on.
    app.device().screenWidth = w;
    app.device().screenHeight = h;
    // The scene load happens at the end of the first frame, so at least one frame runs.
    const int frames = std::max(1, o.frames);
    for (int i = 0; i < frames && !app.quitRequested(); ++i) app.tick(o.frameTime);
    OffscreenCanvas canvas(w, h);
    if (!canvas.ok()) return false;
    canvas.Draw(app);
    return canvas.SavePng(o.path);
}

}  // namespace render
