#pragma once
// The app's window: each frame it hands the window's events to the app (presses and touches to
// what is under them, keys and text, focus changes to App::SetFocus, the screen size to the
// app's device), ticks the app, and draws its scene. Run() holds the app's target frame rate,
// sleeping until the next frame is due.
#include <cstdint>
#include <memory>
#include <string>

#include <SDL.h>

#include "platform/engine/App.h"
#include "platform/render/FramePacer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/input/InputDispatcher.h"

namespace render {

struct WindowOptions {
    std::string title = "Shelem & Hokm";
    int width = 0;   // 0: the app's device screen
    int height = 0;
    bool resizable = true;
    bool hidden = false;
    bool software = false;  // draw with SDL's software renderer
    bool vsync = true;      // present in step with the display
};

class Window {
public:
    explicit Window(engine::App& app, WindowOptions options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool ok() const { return scene_ != nullptr; }
    bool closed() const { return closed_; }

    // One frame: the pending events, one tick of dt seconds, then drawing and presenting when the
    // picture changed (or the window was uncovered or resized).
    void Step(float dt);
    // Frames presented so far.
    std::uint64_t presentedFrames() const { return presented_; }
    // The display's refresh rate, 0 when unknown.
    int displayRefresh() const;
    // Frames until the app quits or the window is closed.
    void Run();
    // Turns one SDL event into input for the app.
    void HandleEvent(const SDL_Event& e);

    InputDispatcher& input() { return input_; }
    const SceneLayout* layout() const { return scene_ ? &scene_->layout() : nullptr; }
    SDL_Window* sdlWindow() const { return window_; }
    // The SDL video driver in use ("x11", "wayland", ... or "offscreen" / "dummy" without a display).
    std::string driver() const;
    // No screen shows the window (an off-screen or dummy video driver).
    bool invisible() const;

private:
    engine::Vec2 ToScreen(float windowX, float windowY) const;
    void SyncScreenSize();

    engine::App& app_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneRenderer> scene_;
    InputDispatcher input_;
    FramePacer pacer_;
    bool videoReady_ = false;
    bool closed_ = false;
    bool textInput_ = false;
    bool keepAwake_ = false;
    bool redraw_ = true;
    std::uint64_t presented_ = 0;
};

}  // namespace render
