#pragma once
// Per-app input state, filled by the window before each frame and read by the app's code: keys
// pressed since the last frame (polled from Update), the pointer, and the back key (Escape, the
// phone's back button) as an event.
#include <set>

#include "platform/engine/App.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"

namespace engine {

enum class Key { Escape, Return, Backspace, Tab, Left, Right, Up, Down, Space };

class Input {
public:
    // The input of the app whose code is running.
    static Input& Current() { return App::Current().Statics<Input>(); }
    static Input& Of(App& app) { return app.Statics<Input>(); }
    // Polled in Update: the key went down since the previous frame.
    static bool GetKeyDown(Key k) { return Current().keysDown_.count(k) > 0; }

    // Raised once per press of the back key, before the frame's Update.
    engine::Event<> backPressed;
    // Pointer in screen units (origin bottom left) and whether a button or finger is down.
    engine::Vec2 pointerPosition{};
    bool pointerDown = false;

    // ---- what the window calls ----
    // Forgets the keys of the previous frame.
    void BeginFrame() { keysDown_.clear(); }
    void PressKey(Key k) {
        keysDown_.insert(k);
        if (k == Key::Escape) backPressed.Raise();
    }
    bool WasPressed(Key k) const { return keysDown_.count(k) > 0; }

private:
    std::set<Key> keysDown_;
};

}  // namespace engine
