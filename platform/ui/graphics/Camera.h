#pragma once
// A camera looking down -z at the world; its position is its object's transform. Camera::main() is
// the app's main camera: the first enabled camera on an active object tagged "MainCamera", else the
// first enabled camera, else none.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace ui {

class Camera : public engine::Cloneable<Camera> {
public:
    bool orthographic = true;
    float orthographicSize = 5;  // half the view's height in world units
    float fieldOfView = 60;      // vertical, degrees (perspective)
    engine::Color backgroundColor = engine::Color::black();
    int depth = 0;

    static Camera* main();
    static std::vector<Camera*> allCameras();

    // Screen size in pixels (the app's device screen).
    engine::Vec2 screenSize() const;
    // World point to screen pixels (origin bottom left) and back (orthographic view; z kept).
    engine::Vec3 WorldToScreenPoint(engine::Vec3 world) const;
    engine::Vec3 ScreenToWorldPoint(engine::Vec3 screen) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace ui
