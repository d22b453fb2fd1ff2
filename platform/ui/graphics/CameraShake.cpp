/*
 * Adds a random, shrinking offset to the object's local position in LateUpdate. rest_ is the place
 * without the shake and applied_ the place last written; comparing applied_ with the current
 * position reveals a move made by other code.
 */
#include "platform/ui/graphics/CameraShake.h"

#include <algorithm>

#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"

namespace ui {

void CameraShake::Shake() { Shake(duration, magnitude); }

void CameraShake::Shake(float seconds, float strength) {
    if (seconds <= 0 || !isActiveAndEnabled()) return;
    if (!active_) {
        // Taken only when no shake is running, as the position during one includes an offset.
        rest_ = transform().localPosition();
        applied_ = rest_;
        active_ = true;
        strength_ = strength;
    } else {
        strength_ = std::max(strength_, strength);
    }
    remaining_ = length_ = seconds;
}

int CameraShake::ShakeAll() {
    int n = 0;
    for (auto* s : engine::GameObject::FindObjectsOfType<CameraShake>())
        if (s->isActiveAndEnabled()) {
            s->Shake();
            ++n;
        }
    return n;
}

void CameraShake::LateUpdate() {
    if (!active_) return;
    // Moved by someone else since the last frame: shake around the new place.
    const engine::Vec3 now = transform().localPosition();
    if (!(now == applied_)) rest_ = now;
    remaining_ -= gameObject()->app().time().deltaTime;
    if (remaining_ <= 0) {
        Restore();
        return;
    }
    // Fades linearly: strength 0.2 over 0.3 seconds is down to 0.1 after 0.15 seconds.
    const float amp = strength_ * (length_ > 0 ? remaining_ / length_ : 0);
    const engine::Vec3 off{noise_.Range(-1.0f, 1.0f) * amp, noise_.Range(-1.0f, 1.0f) * amp, 0};
    applied_ = rest_ + off;
    transform().SetLocalPosition(applied_);
}

void CameraShake::Restore() {
    if (!active_) return;
    const engine::Vec3 now = transform().localPosition();
    // Goes back to rest_ only if the shake wrote the current position; a newer move is kept.
    transform().SetLocalPosition(now == applied_ ? rest_ : now);
    active_ = false;
    remaining_ = 0;
    strength_ = 0;
}

void CameraShake::OnDisable() { Restore(); }

}  // namespace ui
