/*
 * Keeps the app's enabled cameras in a list and maps points between world and screen. The enable,
 * disable and destroy callbacks maintain that list, allCameras() filters it, and main() picks from
 * the result. The list belongs to the current app, so two apps don't see each other's cameras.
 * Both conversions share one scale, taken from HalfHeight and the screen height.
 */
#include "platform/ui/graphics/Camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"

namespace ui {

namespace {
struct CameraStatics {
    std::vector<engine::Ref<Camera>> enabled;  // in the order they were enabled
};
CameraStatics& Cams() { return engine::App::Current().Statics<CameraStatics>(); }
void Forget(Camera* c) {
    auto& v = Cams().enabled;
    // Dropping null refs too clears out entries whose camera is gone.
    v.erase(std::remove_if(v.begin(), v.end(), [c](const engine::Ref<Camera>& r) { return !r || r.get() == c; }),
            v.end());
}
}  // namespace

void Camera::OnEnable() {
    // Removing first keeps the camera in the list once, at the end.
    Forget(this);
    Cams().enabled.emplace_back(this);
}

void Camera::OnDisable() { Forget(this); }
void Camera::OnDestroy() { Forget(this); }

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    if (!engine::App::CurrentOrNull()) return out;
    for (auto& r : Cams().enabled)
        if (r && r->isActiveAndEnabled()) out.push_back(r.get());
    return out;
}

Camera* Camera::main() {
    auto all = allCameras();
    for (auto* c : all)
        if (c->gameObject()->CompareTag("MainCamera")) return c;
    return all.empty() ? nullptr : all.front();
}

engine::Vec2 Camera::screenSize() const {
    const auto& d = gameObject()->app().device();
    return {static_cast<float>(d.screenWidth), static_cast<float>(d.screenHeight)};
}

namespace {
// Half the view's height in world units at the camera's distance to the plane z = 0.
float HalfHeight(const Camera& c) {
    if (c.orthographic) return c.orthographicSize;
    const float dist = std::abs(c.transform().position().z);
    // fieldOfView is the full angle, so dividing by 360 halves it while converting to radians: 60
    // degrees gives tan(30°), about 0.577 times the distance.
    return dist * std::tan(c.fieldOfView * std::numbers::pi_v<float> / 360.0f);
}
}  // namespace

engine::Vec3 Camera::WorldToScreenPoint(engine::Vec3 world) const {
    const engine::Vec2 s = screenSize();
    const float hh = HalfHeight(*this);
    // A perspective camera at z = 0 has no view height, and the division below would fail.
    if (hh <= 0 || s.y <= 0) return {0, 0, world.z};
    // With orthographicSize 5 and a screen 1080 high this is 1080 / 10 = 108 pixels per unit, used
    // for x as well.
    const float unitsToPixels = s.y / (2 * hh);
    const engine::Vec3 cam = transform().position();
    return {s.x / 2 + (world.x - cam.x) * unitsToPixels, s.y / 2 + (world.y - cam.y) * unitsToPixels, world.z};
}

engine::Vec3 Camera::ScreenToWorldPoint(engine::Vec3 screen) const {
    const engine::Vec2 s = screenSize();
    const float hh = HalfHeight(*this);
    if (hh <= 0 || s.y <= 0) return transform().position();
    const float pixelsToUnits = (2 * hh) / s.y;
    const engine::Vec3 cam = transform().position();
    return {cam.x + (screen.x - s.x / 2) * pixelsToUnits, cam.y + (screen.y - s.y / 2) * pixelsToUnits, screen.z};
}

}  // namespace ui
