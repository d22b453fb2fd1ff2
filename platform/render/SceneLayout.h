#pragma once
// Where everything of a scene is on screen this frame, bottom to top: the world's sprites through
// the main camera, by sorting layer, then order, then hierarchy; above them the widgets in
// hierarchy order (a parent under its children). The renderer draws this list and the pointer is
// hit-tested against the same list, so what is clicked is what is drawn.
//
// Screen units are the device screen's pixels, origin bottom left, y up (as ui::RectTransform and
// ui::Camera use them). A widget without a RectTransform fills the rectangle of what holds it. The
// rows of a ScrollList (the active children of its content) are laid out by the list: row i starts
// i * (rowHeight + spacing) below the top of the list's rectangle, moved by the scroll position,
// and everything under the content is clipped to the list's rectangle. Under a ui::CanvasScaler,
// sizes, offsets, row heights and scroll positions are design pixels times its factor.
#include <map>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/ui/graphics/Camera.h"
#include "platform/ui/graphics/SpriteRenderer.h"
#include "platform/ui/layout/RectTransform.h"

namespace render {

// A rectangle turned by angle degrees (counter-clockwise) about its centre.
struct Quad {
    engine::Vec2 center{};
    float width = 0, height = 0;
    float angle = 0;

    bool Contains(engine::Vec2 p) const;
    // The part of the quad between the fractions (u0, v0) and (u1, v1) of its width and height,
    // measured from its bottom-left corner before turning.
    Quad Sub(float u0, float v0, float u1, float v1) const;
    // The point at fractions (u, v) of the quad, as above.
    engine::Vec2 At(float u, float v) const;
    static Quad FromRect(const ui::Rect& r, float angle = 0);
};

struct DrawItem {
    enum class Kind { Sprite, Widget };
    Kind kind = Kind::Widget;
    engine::GameObject* object = nullptr;
    const ui::SpriteRenderer* sprite = nullptr;  // Kind::Sprite
    Quad quad;
    bool flipX = false, flipY = false;
    float alpha = 1;  // from the canvas groups above a widget
    bool clipped = false;
    ui::Rect clip{};
    // Screen pixels per design pixel (the canvas scalers above a widget); texts scale with it.
    float uiScale = 1;
    // Takes pointer presses (and keeps them from what lies below).
    bool raycastTarget = false;
};

class SceneLayout {
public:
    // Lays out the objects of app (made current for the call).
    void Build(engine::App& app);

    // Bottom to top: world sprites first, then widgets.
    const std::vector<DrawItem>& items() const { return items_; }
    std::size_t spriteCount() const { return spriteCount_; }
    // The topmost press target under the point, or null.
    const DrawItem* HitTest(engine::Vec2 screenPoint) const;
    // The laid-out rectangle of a widget object (as drawn); the screen for an unknown object.
    ui::Rect RectOf(const engine::GameObject* go) const;
    // The first drawn item of an object, or null.
    const DrawItem* ItemOf(const engine::GameObject* go) const;

    engine::Vec2 screenSize() const { return screen_; }
    engine::Color backgroundColor() const { return background_; }
    // World to screen through the camera the layout used (the main camera, else a default view of
    // half-height 5 centred on the origin).
    engine::Vec2 WorldToScreen(engine::Vec3 world) const;
    float pixelsPerUnit() const { return ppu_; }

    // Whether the object draws as a widget (has an enabled widget component).
    static bool IsWidget(const engine::GameObject& go);

private:
    struct RowSlot {
        ui::Rect rect;
        ui::Rect viewport;
    };
    void Visit(engine::GameObject& go, const ui::Rect& parentRect, bool clipped, ui::Rect clip, float uiScale,
               std::vector<std::pair<DrawItem, std::size_t>>& sprites, std::size_t& order);
    static ui::Rect Place(const ui::RectTransform& rt, const ui::Rect& parent, float uiScale);

    std::vector<DrawItem> items_;
    std::size_t spriteCount_ = 0;
    std::map<const engine::GameObject*, ui::Rect> rects_;
    std::map<const engine::GameObject*, RowSlot> rows_;
    std::map<const engine::GameObject*, std::size_t> firstItem_;
    engine::Vec2 screen_{};
    engine::Vec3 cameraPos_{};
    float ppu_ = 72;
    engine::Color background_ = engine::Color::black();
};

}  // namespace render
