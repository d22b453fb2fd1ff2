#pragma once
// Turns a player's input into the events of what is under the pointer, using the layout that was
// drawn: a press and release over the same button, toggle, selector arrow, input field or
// clickable sprite activates it (the topmost press target wins, a control that cannot be pressed
// swallows the press and does nothing); a press on a slider sets its value and dragging moves it;
// dragging or turning the wheel over a scroll list scrolls it; typed text and Backspace go to the
// focused input field, Return submits it, and keys are recorded in the app's Input (Escape is the
// back key). Handler failures are logged, never thrown out of the window loop.
#include <string>

#include "platform/engine/App.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/render/SceneLayout.h"
#include "platform/engine/Input.h"

namespace ui {
class InputField;
class Slider;
class ScrollList;
}

namespace render {

using engine::Input;
using engine::Key;

class InputDispatcher {
public:
    // Pointer positions are screen units, origin bottom left.
    void PointerDown(engine::App& app, const SceneLayout& layout, engine::Vec2 p);
    void PointerMove(engine::App& app, const SceneLayout& layout, engine::Vec2 p);
    void PointerUp(engine::App& app, const SceneLayout& layout, engine::Vec2 p);
    // A press and release at one point.
    void Click(engine::App& app, const SceneLayout& layout, engine::Vec2 p);
    // Wheel turned by steps (positive: away from the player, scrolls towards the top).
    void Wheel(engine::App& app, const SceneLayout& layout, engine::Vec2 p, float steps);
    void KeyDown(engine::App& app, Key k);
    void TextInput(engine::App& app, const std::string& utf8);

    ui::InputField* focused() const;
    // Pixels a press may travel and still count as a click rather than a drag.
    float dragThreshold = 10;
    float wheelStep = 60;

private:
    engine::Component* HandlerAt(const SceneLayout& layout, engine::Vec2 p, const DrawItem** item) const;
    void Activate(engine::Component* handler, const DrawItem* item, engine::Vec2 p);
    void SetSliderFrom(ui::Slider& s, const SceneLayout& layout, engine::Vec2 p);
    void Unfocus(bool submit);

    engine::Ref<engine::Component> pressed_;
    engine::Ref<ui::Slider> dragSlider_;
    engine::Ref<ui::ScrollList> dragList_;
    engine::Ref<ui::InputField> focused_;
    engine::Vec2 downAt_{}, lastAt_{};
    bool down_ = false, dragging_ = false;
};

}  // namespace render
