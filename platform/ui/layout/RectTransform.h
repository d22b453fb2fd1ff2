#pragma once
// Screen rectangle of a widget, in screen units (pixels of the device screen, origin bottom left,
// y up). The rectangle sits at anchoredPosition from its anchor point inside the parent's rectangle
// (the whole screen for a widget without a RectTransform above it); pivot is the point of the
// rectangle that sits there, both as fractions (0..1) of the respective size. With stretch on the
// widget fills its parent's rectangle, inset by sizeDelta (negative values grow it).
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace ui {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: bottom-left corner
    bool Contains(engine::Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    engine::Vec2 center() const { return {x + width / 2, y + height / 2}; }
    bool operator==(const Rect&) const = default;
};

class RectTransform : public engine::Cloneable<RectTransform> {
public:
    engine::Vec2 anchor{0.5f, 0.5f};
    engine::Vec2 pivot{0.5f, 0.5f};
    engine::Vec2 anchoredPosition{};
    engine::Vec2 sizeDelta{100, 100};
    bool stretch = false;

    // The rectangle on screen, from the parents' rectangles (the object's local scale multiplies
    // the size about the pivot).
    Rect ScreenRect() const;
    bool Contains(engine::Vec2 screenPoint) const { return ScreenRect().Contains(screenPoint); }
    // The screen rectangle of what holds this widget.
    Rect ParentRect() const;
};

}  // namespace ui
