#pragma once
// Lays a table out for the window it is in: landscape or portrait by the screen's aspect, a scale
// for the widgets that fits the game's design screen into the real one, and, from the same
// numbers, where the world points (hands, play spots, piles) lie so the cards keep their places
// beside the widgets. It lays out once before the first frame and again whenever the screen's
// size changes; the game's function places its widgets and points.
#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace ui {
class CanvasScaler;
}

namespace TableScene {

// The screen a layout is made for. Design pixels are the game's own units: the real screen holds
// `design()` of them, `scale` real pixels each.
struct ScreenShape {
    engine::Vec2 screen{};  // real pixels
    bool portrait = false;
    float scale = 1;

    engine::Vec2 design() const { return {screen.x / scale, screen.y / scale}; }
    // A point of the design screen, from its bottom-left corner, in real pixels.
    engine::Vec2 ToScreen(engine::Vec2 designPoint) const { return {designPoint.x * scale, designPoint.y * scale}; }
    bool operator==(const ScreenShape&) const = default;
};

class ScreenFit : public engine::Component {
public:
    // The design screens of the two orientations (a screen taller than wide is portrait).
    engine::Vec2 landscape{1280, 720}, portrait{760, 1280};
    // The widgets' scaler; its factor becomes the shape's scale.
    engine::Ref<ui::CanvasScaler> canvas;
    // Where the main camera rests (after any zoom): world points are worked out for that view.
    engine::Vec3 cameraRest{0, -1, -10};
    // For an orthographic camera: the world units per design pixel, kept on every screen.
    float unitsPerDesignPixel = 0;  // 0: the camera is left as it is
    // Places the game's widgets and world points for a shape.
    std::function<void(const ScreenFit&)> apply;

    void Start() override;
    void LateUpdate() override;
    // Lays out now for the current screen.
    void Fit();

    const ScreenShape& shape() const { return shape_; }
    // The world point drawn at a design point (from the screen's bottom-left corner).
    engine::Vec2 WorldAt(engine::Vec2 designPoint) const;
    // World units per design pixel in the resting view.
    float UnitsPerDesignPixel() const;

    static ScreenShape ShapeFor(engine::Vec2 screen, engine::Vec2 landscape, engine::Vec2 portrait);

private:
    ScreenShape shape_;
    bool fitted_ = false;
};

}  // namespace TableScene
