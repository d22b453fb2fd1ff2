/*
 * Opens an SDL window for one app and drives the app through it frame by frame. Run measures time
 * and calls Step, which passes pending events through HandleEvent to the input dispatcher, ticks
 * the app and lets the scene renderer decide whether a new picture is needed. Pointer positions
 * are converted from SDL's top-left origin to app pixels with y growing upwards. The scene
 * renderer is made after the window and its renderer, so its presence marks a complete setup;
 * Step, Run and HandleEvent do nothing without it.
 */
#include "platform/render/Window.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/ui/widgets/InputField.h"

namespace render {

// A failure is logged and returns early, which leaves scene_ null and ok() false. The object still
// counts as constructed, so the destructor releases whatever was opened before the failure.
Window::Window(engine::App& app, WindowOptions o) : app_(app) {
    engine::App::Scope scope(app_);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine::Debug::LogError(std::string("window: no video: ") + SDL_GetError());
        return;
    }
    videoReady_ = true;
    const int w = o.width > 0 ? o.width : app_.device().screenWidth;
    const int h = o.height > 0 ? o.height : app_.device().screenHeight;
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (o.resizable ? SDL_WINDOW_RESIZABLE : 0) |
                   (o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
        engine::Debug::LogError(std::string("window: cannot open: ") + SDL_GetError());
        return;
    }
    const Uint32 vsync = o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    // Falls back from accelerated to software, then to software without vsync. With o.software set
    // this line is skipped, renderer_ is still null and the next line takes over.
    if (!o.software) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | vsync);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        engine::Debug::LogError(std::string("window: no renderer: ") + SDL_GetError());
        return;
    }
    scene_ = std::make_unique<SceneRenderer>(renderer_);
    // SDL can start with text input already on; stopping it makes the real state match textInput_,
    // which begins as false.
    SDL_StopTextInput();
    SyncScreenSize();
}

// Takes things down in reverse order: the scene renderer's textures belong to renderer_, and
// renderer_ draws on window_. The screen saver and text input are settings of SDL's video system,
// so they are put back while it still runs.
Window::~Window() {
    if (keepAwake_) SDL_EnableScreenSaver();
    if (textInput_) SDL_StopTextInput();
    scene_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::string Window::driver() const {
    const char* d = videoReady_ ? SDL_GetCurrentVideoDriver() : nullptr;
    return d ? d : "";
}

bool Window::invisible() const {
    const std::string d = driver();
    return d.empty() || d == "offscreen" || d == "dummy";
}

int Window::displayRefresh() const {
    if (!window_) return 0;
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;
}

// Uses the renderer's output size in pixels, which can exceed the window size on a high-DPI
// display: an 800 x 600 window at scale 2 gives 1600 x 1200. A failed query or an empty size keeps
// the previous values.
void Window::SyncScreenSize() {
    if (!renderer_) return;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0) {
        app_.device().screenWidth = w;
        app_.device().screenHeight = h;
    }
}

// Scales window units to device pixels and flips y. With an 800 x 600 window and a 1600 x 1200
// device, (100, 50) becomes (200, 1200 - 100) = (200, 1100). The lower bound of 1 prevents a
// division by zero.
engine::Vec2 Window::ToScreen(float wx, float wy) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    const float sx = static_cast<float>(app_.device().screenWidth) / std::max(ww, 1);
    const float sy = static_cast<float>(app_.device().screenHeight) / std::max(wh, 1);
    return {wx * sx, app_.device().screenHeight - wy * sy};
}

void Window::HandleEvent(const SDL_Event& e) {
    if (!ok()) return;
    const SceneLayout& layout = scene_->layout();
    // Finger positions arrive as fractions of the window, so they skip ToScreen: (0.25, 0.25) on a
    // 1600 x 1200 device is (400, 900).
    const auto fingerPoint = [&](float nx, float ny) {
        return engine::Vec2{nx * app_.device().screenWidth, (1 - ny) * app_.device().screenHeight};
    };
    switch (e.type) {
        case SDL_QUIT: closed_ = true; break;
        case SDL_WINDOWEVENT:
            redraw_ = true;  // uncovered, resized, moved or refocused: the old picture may be gone
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) app_.SetFocus(true);
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) app_.SetFocus(false);
            else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SyncScreenSize();
            else if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
            break;
        // Touches arrive as finger events; the mouse copies SDL makes of them are skipped.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                input_.PointerDown(app_, layout, ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                input_.PointerUp(app_, layout, ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                input_.PointerMove(app_, layout, ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEWHEEL: {
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            // Smooth wheels report fractions of a step in preciseY; when it is 0 the whole-step
            // count is used.
            const float steps = e.wheel.preciseY != 0 ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
            input_.Wheel(app_, layout, ToScreen(static_cast<float>(mx), static_cast<float>(my)), steps);
            break;
        }
        case SDL_FINGERDOWN: input_.PointerDown(app_, layout, fingerPoint(e.tfinger.x, e.tfinger.y)); break;
        case SDL_FINGERMOTION: input_.PointerMove(app_, layout, fingerPoint(e.tfinger.x, e.tfinger.y)); break;
        case SDL_FINGERUP: input_.PointerUp(app_, layout, fingerPoint(e.tfinger.x, e.tfinger.y)); break;
        case SDL_TEXTINPUT: input_.TextInput(app_, e.text.text); break;
        case SDL_KEYDOWN: {
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_AC_BACK: input_.KeyDown(app_, Key::Escape); break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER: input_.KeyDown(app_, Key::Return); break;
                case SDLK_BACKSPACE: input_.KeyDown(app_, Key::Backspace); break;
                case SDLK_TAB: input_.KeyDown(app_, Key::Tab); break;
                case SDLK_LEFT: input_.KeyDown(app_, Key::Left); break;
                case SDLK_RIGHT: input_.KeyDown(app_, Key::Right); break;
                case SDLK_UP: input_.KeyDown(app_, Key::Up); break;
                case SDLK_DOWN: input_.KeyDown(app_, Key::Down); break;
                case SDLK_SPACE: input_.KeyDown(app_, Key::Space); break;
                default: break;
            }
            break;
        }
        default: break;
    }
}

// The order matters: events are handled before the tick, so the app reacts to them in the same
// frame, and they are matched against the layout of the previous drawing pass, which is what the
// user was looking at.
void Window::Step(float dt) {
    if (!ok()) return;
    Input::Of(app_).BeginFrame();
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    // The text keyboard is up while an input field has the focus.
    const bool wantText = input_.focused() && input_.focused()->isFocused();
    if (wantText != textInput_) {
        if (wantText) SDL_StartTextInput();
        else SDL_StopTextInput();
        textInput_ = wantText;
    }
    // keepAwake_ remembers what SDL was last told, so SDL is called on a change and the destructor
    // knows whether to undo it.
    if (app_.time().keepAwake != keepAwake_) {
        keepAwake_ = app_.time().keepAwake;
        if (keepAwake_) SDL_DisableScreenSaver();
        else SDL_EnableScreenSaver();
    }
    SyncScreenSize();
    app_.tick(dt);
    // A still table is not drawn again: the last picture stays on screen.
    if (scene_->DrawIfChanged(app_, redraw_)) {
        SDL_RenderPresent(renderer_);
        ++presented_;
    }
    redraw_ = false;
}

void Window::Run() {
    if (!ok()) return;
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    auto seconds = [&] { return static_cast<double>(SDL_GetPerformanceCounter()) / freq; };
    double last = seconds();
    pacer_.Reset();
    while (!closed_ && !app_.quitRequested()) {
        const double now = seconds();
        // A long stall (a debugger, a suspended laptop) counts as one short frame.
        const float dt = static_cast<float>(std::min(now - last, 0.25));
        // Keeps the true time rather than the capped step, so a 3 second stall advances the app by
        // 0.25 and the rest is dropped, not caught up later.
        last = now;
        Step(dt);
        // The refresh rate is asked again here each time round, so moving the window to another
        // display is followed. The wait is in seconds and is rounded to milliseconds: 0.0067
        // sleeps for 7.
        const double wait = pacer_.Wait(seconds(), FramePacer::FrameRate(app_.time().targetFrameRate, displayRefresh()));
        if (wait > 0) SDL_Delay(static_cast<Uint32>(std::lround(wait * 1000)));
    }
}

}  // namespace render
