#pragma once
// Shakes its object (a camera) around where it stands. Shake() gives one impulse with the
// component's own duration and magnitude; a shake during a shake restarts it with the stronger of
// the two magnitudes. The offsets fade out and the object ends where it would be without the
// shake; if something else moves the object meanwhile, the shake follows the new place.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Random.h"

namespace ui {

class CameraShake : public engine::Cloneable<CameraShake> {
public:
    float duration = 0.3f;
    float magnitude = 0.2f;  // largest offset, world units

    void Shake();
    void Shake(float seconds, float strength);
    bool shaking() const { return remaining_ > 0; }
    // Every active, enabled shake of the current app; returns how many shook.
    static int ShakeAll();

    void LateUpdate() override;
    void OnDisable() override;

private:
    void Restore();
    engine::Random noise_{0xC4A3E};
    float remaining_ = 0, length_ = 0, strength_ = 0;
    engine::Vec3 rest_{}, applied_{};
    bool active_ = false;
};

}  // namespace ui
