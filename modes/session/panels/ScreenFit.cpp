/*
 * Turns the screen's pixel size into a shape, then sets the widget scaler and the main camera from
 * it and lets the game place its own things. Start and LateUpdate both go through Fit, and WorldAt
 * reads the shape and camera that Fit left behind.
 */
#include "modes/session/panels/ScreenFit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/table/AbstractGame.h"
#include "platform/engine/App.h"
#include "platform/ui/graphics/Camera.h"
#include "platform/ui/layout/CanvasScaler.h"

namespace TableScene {

ScreenShape ScreenFit::ShapeFor(engine::Vec2 screen, engine::Vec2 landscape, engine::Vec2 portrait) {
    ScreenShape s;
    s.screen = screen;
    s.portrait = screen.y > screen.x;
    const engine::Vec2 d = s.portrait ? portrait : landscape;
    // The smaller ratio keeps the whole design screen visible: 1600x720 against 1280x720 gives
    // min(1.25, 1) = 1, so design() is 1600x720. A zero size keeps scale 1, which design() divides
    // by.
    if (screen.x > 0 && screen.y > 0 && d.x > 0 && d.y > 0) s.scale = std::min(screen.x / d.x, screen.y / d.y);
    return s;
}

void ScreenFit::Start() { Fit(); }

void ScreenFit::LateUpdate() {
    const engine::Device& device = engine::App::Current().device();
    const engine::Vec2 screen{static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight)};
    if (!fitted_ || screen != shape_.screen) Fit();
}

void ScreenFit::Fit() {
    const engine::Device& device = engine::App::Current().device();
    shape_ = ShapeFor({static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight)}, landscape,
                      portrait);
    fitted_ = true;
    if (canvas) canvas->scaleFactor = shape_.scale;
    if (ui::Camera* cam = ui::Camera::main()) {
        if (!cam->orthographic)
            // The table's own rule for the view; worked out here too, so a resized window follows it.
            cam->fieldOfView = AbstractGame::FieldOfViewFor(device.screenWidth, device.screenHeight);
        else if (unitsPerDesignPixel > 0)
            cam->orthographicSize = shape_.design().y * unitsPerDesignPixel / 2;
    }
    // Runs last, since the callback may call WorldAt, which needs the new shape and camera.
    if (apply) apply(*this);
}

float ScreenFit::UnitsPerDesignPixel() const {
    const ui::Camera* cam = ui::Camera::main();
    const float h = shape_.design().y;
    if (!cam || h <= 0) return 1.0f / 36;
    // The perspective case takes half the view angle in radians at the camera's distance from z =
    // 0: 60 degrees at z -10 gives 10 * tan(30°), about 5.77.
    const float halfHeight = cam->orthographic ? cam->orthographicSize
                                               : std::fabs(cameraRest.z) *
                                                     std::tan(cam->fieldOfView * std::numbers::pi_v<float> / 360.0f);
    return 2 * halfHeight / h;
}

// The design screen's centre maps to cameraRest: on 1280x720, (640, 360) gives (0, -1) with the
// default rest.
engine::Vec2 ScreenFit::WorldAt(engine::Vec2 p) const {
    const engine::Vec2 d = shape_.design();
    const float u = UnitsPerDesignPixel();
    return {cameraRest.x + (p.x - d.x / 2) * u, cameraRest.y + (p.y - d.y / 2) * u};
}

}  // namespace TableScene
