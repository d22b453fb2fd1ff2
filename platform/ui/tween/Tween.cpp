/*
 * Implements the tween handle by looking its record up again on each call: lock the weak owner,
 * find the id, then read or edit. A vanished tweener, an unknown id or a finished record makes the
 * call do nothing or answer false, so a handle may outlive its tween.
 */
#include "platform/ui/tween/Tween.h"

#include "platform/ui/tween/Tweener.h"

namespace ui {

bool Tween::IsActive() const {
    auto t = owner_.lock();
    if (!t) return false;
    auto* r = t->Find(id_);
    return r && !r->finished && !t->TargetGone(*r);
}

bool Tween::IsPlaying() const {
    auto t = owner_.lock();
    if (!t) return false;
    auto* r = t->Find(id_);
    return r && !r->finished && r->started && !t->TargetGone(*r);
}

void Tween::Kill(bool complete) const {
    auto t = owner_.lock();
    if (!t) return;
    if (auto* r = t->Find(id_); r && !r->finished) t->Finish(*r, complete);
}

// Variadic because the edits contain commas inside braces, which the preprocessor would otherwise
// take as argument separators.
#define UI_TWEEN_EDIT(...)                         \
    if (auto t = owner_.lock())                        \
        if (auto* r = t->Find(id_); r && !r->finished) { __VA_ARGS__; } \
    return *this

Tween& Tween::SetDelay(float seconds) { UI_TWEEN_EDIT(r->delay = seconds < 0 ? 0 : seconds); }
Tween& Tween::SetEase(Easing ease) { UI_TWEEN_EDIT(r->ease = std::move(ease)); }
Tween& Tween::SetLoops(int loops, LoopType type) {
    // Normalised so that loops > 0 means a finite count and -1 endless; the stepping code tests
    // just the sign.
    UI_TWEEN_EDIT(r->loops = loops == 0 ? 1 : (loops < 0 ? -1 : loops); r->loopType = type);
}
Tween& Tween::SetUnscaledTime(bool unscaled) { UI_TWEEN_EDIT(r->unscaled = unscaled); }
Tween& Tween::SetFrom(engine::Vec3 from) {
    // Ignored once started, since Begin has by then fixed the start value and, for angles, derived
    // the end from it.
    UI_TWEEN_EDIT(if (!r->started) { r->from = {from.x, from.y, from.z, 0}; r->fromGiven = true; });
}
Tween& Tween::SetFrom(engine::Color from) {
    UI_TWEEN_EDIT(if (!r->started) { r->from = {from.r, from.g, from.b, from.a}; r->fromGiven = true; });
}
Tween& Tween::SetFrom(float from) {
    UI_TWEEN_EDIT(if (!r->started) { r->from = {from, 0, 0, 0}; r->fromGiven = true; });
}
Tween& Tween::OnStart(std::function<void()> fn) { UI_TWEEN_EDIT(r->onStart = std::move(fn)); }
Tween& Tween::OnUpdate(std::function<void(float)> fn) { UI_TWEEN_EDIT(r->onUpdate = std::move(fn)); }
Tween& Tween::OnComplete(std::function<void()> fn) { UI_TWEEN_EDIT(r->onComplete = std::move(fn)); }

#undef UI_TWEEN_EDIT

}  // namespace ui
