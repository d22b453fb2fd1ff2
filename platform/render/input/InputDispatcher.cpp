/*
 * Turns pointer, wheel, key and text events into calls on the widgets of a laid-out scene. A press
 * remembers the handler under the pointer and a slider or list that may be dragged, moves act on
 * those two, and a release activates the handler if it is still the same one and no list drag
 * began. Activating an input field gives it the focus, and key and text events then go to it until
 * it is unfocused.
 */
#include "platform/render/input/InputDispatcher.h"

#include <cmath>
#include <utility>
#include <numbers>

#include "platform/engine/GameObject.h"
#include "platform/engine/Guard.h"
#include "platform/engine/Log.h"
#include "platform/ui/widgets/Clickable.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/HorizontalSelector.h"
#include "platform/ui/widgets/InputField.h"
#include "platform/ui/widgets/ScrollList.h"
#include "platform/ui/widgets/Slider.h"
#include "platform/ui/widgets/Toggle.h"

namespace render {

namespace {

template <class F>
void Guarded(F&& f) {
    engine::detail::Guard(std::forward<F>(f));
}

template <class T>
T* EnabledOn(const engine::GameObject& go) {
    // Disabled components are passed over, so one of them doesn't hide an enabled one on the same
    // object.
    for (auto* c : go.GetComponents<T>())
        if (c->enabled()) return c;
    return nullptr;
}

// Local x of p in the quad's own axes (negative: left half).
float LocalX(const Quad& q, engine::Vec2 p) {
    // Turning by the negative angle undoes the quad's rotation. For a quad at 90 degrees, an
    // offset of (0, 10) gives 0 * 0 - 10 * (-1) = 10, which is the right half.
    const float a = -q.angle * std::numbers::pi_v<float> / 180.0f;
    const engine::Vec2 d = p - q.center;
    return d.x * std::cos(a) - d.y * std::sin(a);
}

}  // namespace

ui::InputField* InputDispatcher::focused() const { return focused_.get(); }

engine::Component* InputDispatcher::HandlerAt(const SceneLayout& layout, engine::Vec2 p, const DrawItem** itemOut) const {
    const DrawItem* item = layout.HitTest(p);
    if (itemOut) *itemOut = item;
    if (!item) return nullptr;
    // The press goes to the nearest object, from the one hit upwards, that handles presses.
    for (engine::GameObject* g = item->object; g; g = g->parent()) {
        // When an object carries several of these, the order of the tests decides which one gets
        // the press.
        if (auto* c = EnabledOn<ui::InputField>(*g)) return c;
        if (auto* c = EnabledOn<ui::Slider>(*g)) return c;
        if (auto* c = EnabledOn<ui::Toggle>(*g)) return c;
        if (auto* c = EnabledOn<ui::HorizontalSelector>(*g)) return c;
        if (auto* c = EnabledOn<ui::Button>(*g)) return c;
        if (auto* c = EnabledOn<ui::Clickable>(*g)) return c;
        // A sprite is asked on its own object alone; the walk up to the parents is for other kinds
        // of item.
        if (item->kind == DrawItem::Kind::Sprite) break;
    }
    return nullptr;
}

void InputDispatcher::SetSliderFrom(ui::Slider& s, const SceneLayout& layout, engine::Vec2 p) {
    const DrawItem* item = layout.ItemOf(s.gameObject());
    // Without a drawn quad the value is left as it is, and the width test also prevents a division
    // by zero.
    if (!item || item->quad.width <= 0) return;
    // LocalX counts from the centre, so 0.5 moves the origin to the left edge: 50 to the right on
    // a quad 200 wide gives 0.75. Drags past either end are clamped.
    const float n = LocalX(item->quad, p) / item->quad.width + 0.5f;
    Guarded([&] { s.SetNormalizedValue(std::clamp(n, 0.0f, 1.0f)); });
}

void InputDispatcher::Unfocus(bool submit) {
    if (ui::InputField* f = focused_.get()) {
        // Cleared before the field is told, so code run by the deactivation finds no focused field
        // here.
        focused_.reset();
        Guarded([&] { f->DeactivateInputField(submit); });
    }
    focused_.reset();
}

void InputDispatcher::PointerDown(engine::App& app, const SceneLayout& layout, engine::Vec2 p) {
    engine::App::Scope scope(app);
    auto& in = Input::Of(app);
    in.pointerPosition = p;
    in.pointerDown = true;
    down_ = true;
    dragging_ = false;
    downAt_ = lastAt_ = p;
    const DrawItem* item = nullptr;
    engine::Component* handler = HandlerAt(layout, p, &item);
    // A press elsewhere, even on nothing, ends the editing without submitting; a press on the same
    // field keeps it.
    if (focused_ && handler != focused_.get()) Unfocus(false);
    pressed_ = handler;
    dragList_.reset();
    dragSlider_.reset();
    // The list is looked up apart from the handler, so a press on a button inside a list can end
    // as a click or as a scroll.
    if (item && item->kind == DrawItem::Kind::Widget)
        for (engine::GameObject* g = item->object; g; g = g->parent())
            if (auto* list = EnabledOn<ui::ScrollList>(*g)) {
                dragList_ = list;
                break;
            }
    if (auto* s = dynamic_cast<ui::Slider*>(handler); s && s->IsInteractable()) {
        dragSlider_ = s;
        SetSliderFrom(*s, layout, p);
    }
}

void InputDispatcher::PointerMove(engine::App& app, const SceneLayout& layout, engine::Vec2 p) {
    engine::App::Scope scope(app);
    Input::Of(app).pointerPosition = p;
    if (!down_) return;
    // The slider is tested first, so dragging one inside a list doesn't scroll the list.
    if (ui::Slider* s = dragSlider_.get()) {
        if (s->IsInteractable()) SetSliderFrom(*s, layout, p);
    } else if (ui::ScrollList* list = dragList_.get()) {
        const engine::Vec2 d = p - downAt_;
        // Once set, this stays until the release, so coming back to the starting point doesn't
        // turn the drag into a click.
        if (!dragging_ && std::sqrt(d.x * d.x + d.y * d.y) > dragThreshold) dragging_ = true;
        // Content follows the finger: dragging up shows rows further down.
        // The list scrolls in its own (design) units.
        const render::DrawItem* drawn = layout.ItemOf(list->gameObject());
        const float k = drawn && drawn->uiScale > 0 ? drawn->uiScale : 1;
        // Adds the travel since the last move: 10 pixels at a scale of 2 scroll by 5 units.
        if (dragging_) Guarded([&] { list->SetScrollPosition(list->scrollPosition() + (p.y - lastAt_.y) / k); });
    }
    // Kept up to date below the threshold too, so the list doesn't jump by the distance already
    // covered when the drag begins.
    lastAt_ = p;
}

void InputDispatcher::PointerUp(engine::App& app, const SceneLayout& layout, engine::Vec2 p) {
    engine::App::Scope scope(app);
    auto& in = Input::Of(app);
    in.pointerPosition = p;
    in.pointerDown = false;
    const DrawItem* item = nullptr;
    engine::Component* handler = HandlerAt(layout, p, &item);
    // Must run before the resets, which forget the pressed handler. Activate has no branch for
    // sliders, as they were set during the press and the moves.
    if (down_ && !dragging_ && handler && handler == pressed_.get()) Activate(handler, item, p);
    down_ = dragging_ = false;
    pressed_.reset();
    dragSlider_.reset();
    dragList_.reset();
}

void InputDispatcher::Click(engine::App& app, const SceneLayout& layout, engine::Vec2 p) {
    PointerDown(app, layout, p);
    PointerUp(app, layout, p);
}

void InputDispatcher::Activate(engine::Component* handler, const DrawItem* item, engine::Vec2 p) {
    Guarded([&] {
        if (auto* f = dynamic_cast<ui::InputField*>(handler)) {
            if (f->IsInteractable() && !f->readOnly && !f->isFocused()) {
                f->ActivateInputField();
                focused_ = f;
            }
        } else if (auto* t = dynamic_cast<ui::Toggle*>(handler)) {
            t->Click();
        } else if (auto* sel = dynamic_cast<ui::HorizontalSelector*>(handler)) {
            if (!sel->IsInteractable()) return;
            const DrawItem* own = item;
            // When a child of the selector was hit, its quad says nothing about the selector's
            // halves; x stays 0 and the selector steps forward.
            if (own && own->object != sel->gameObject()) own = nullptr;
            const float x = own ? LocalX(own->quad, p) : 0;
            if (x < 0) sel->Previous();
            else sel->Next();
        } else if (auto* b = dynamic_cast<ui::Button*>(handler)) {
            b->Click();
        } else if (auto* c = dynamic_cast<ui::Clickable*>(handler)) {
            c->Click();
        }
    });
}

void InputDispatcher::Wheel(engine::App& app, const SceneLayout& layout, engine::Vec2 p, float steps) {
    engine::App::Scope scope(app);
    const DrawItem* item = layout.HitTest(p);
    if (!item || item->kind != DrawItem::Kind::Widget) return;
    for (engine::GameObject* g = item->object; g; g = g->parent())
        if (auto* list = EnabledOn<ui::ScrollList>(*g)) {
            Guarded([&] { list->SetScrollPosition(list->scrollPosition() - steps * wheelStep); });
            // Stops at the nearest list, so an outer one doesn't scroll as well.
            return;
        }
}

void InputDispatcher::KeyDown(engine::App& app, Key k) {
    engine::App::Scope scope(app);
    Guarded([&] { Input::Of(app).PressKey(k); });
    ui::InputField* f = focused_.get();
    if (!f) return;
    // The field may have lost its focus by other means; the stale reference is dropped and the key
    // doesn't reach it.
    if (!f->isFocused()) {
        focused_.reset();
        return;
    }
    if (k == Key::Backspace) Guarded([&] { f->Backspace(); });
    else if (k == Key::Return) Unfocus(true);
    else if (k == Key::Escape) Unfocus(false);
}

void InputDispatcher::TextInput(engine::App& app, const std::string& utf8) {
    engine::App::Scope scope(app);
    ui::InputField* f = focused_.get();
    // Tested again for each text, because the field may have become read-only or inactive since it
    // took the focus.
    if (!f || !f->isFocused() || !f->IsInteractable() || f->readOnly) return;
    Guarded([&] { f->Type(utf8); });
}

}  // namespace render
