#include "core/animation/CardMotions.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/tween/Tweener.h"

namespace {
struct CardMotionsSlot {
    std::unique_ptr<CardMotions> motions;
};

// The curve whose eased values are kept: a named one. A caller's own curve may go and another
// take its place, so it is evaluated each time, as a formula is.
const ui::AnimationCurve* KeptCurve(const ui::Easing& ease) {
    return ease.type() == ui::EaseType::Custom ? nullptr : ease.curve();
}

// The eased value at fraction f, kept by f's bits for a named curve (see Eased).
[[gnu::always_inline]] inline float EasedAt(const ui::AnimationCurve* kept, const ui::Easing& ease, float f) {
    if (!kept) return ease.Evaluate(f);
    struct Slot {
        const ui::AnimationCurve* curve;
        std::uint32_t bits;
        float value;
    };
    thread_local std::array<Slot, 1024> slots{};
    const auto bits = std::bit_cast<std::uint32_t>(f);
    // The curve takes part in the place: a move and a turn eased at the same fraction both stay.
    const auto salt = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(kept) >> 4);
    Slot& slot = slots[((bits ^ salt) * 0x9E3779B1u) >> 22];
    if (slot.curve != kept || slot.bits != bits) slot = {kept, bits, kept->Evaluate(f)};
    return slot.value;
}
}  // namespace

void CardMotions::Path::Begin(const engine::Transform& t) {
    begun = true;
    fromP = t.position();
    byP = engine::Vec3{byP.x - fromP.x, byP.y - fromP.y, byP.z - fromP.z};
    fromR = t.localEulerAngles();
    const float from[3] = {fromR.x, fromR.y, fromR.z}, goal[3] = {0, 0, endZ};
    float by[3];
    for (int i = 0; i < 3; ++i) {
        float d = std::fmod(goal[i] - from[i], 360.0f);
        if (d > 180) d -= 360;
        else if (d < -180) d += 360;
        by[i] = (from[i] + d) - from[i];
    }
    byR = {by[0], by[1], by[2]};
}

namespace {
[[gnu::always_inline]] inline void ApplyPath(const CardMotions::Path& p, engine::Transform& t, float k, float kt) {
    t.SetPosition({p.fromP.x + p.byP.x * k, p.fromP.y + p.byP.y * k, p.fromP.z + p.byP.z * k});
    t.SetLocalEulerAngles({p.fromR.x + p.byR.x * kt, p.fromR.y + p.byR.y * kt, p.fromR.z + p.byR.z * kt});
}
}  // namespace

void CardMotions::Path::Apply(engine::Transform& t, float k, float kt) const { ApplyPath(*this, t, k, kt); }

CardMotions::CardMotions(engine::App& app) : app_(app) {
    wakeId_ = app_.AddWakeSource([this](double within) { return NextWake(within); });
}

CardMotions::~CardMotions() {
    driver_.Kill();
    app_.RemoveWakeSource(wakeId_);
}

CardMotions& CardMotions::Current() {
    engine::App& app = engine::App::Current();
    // The tweener first, so that it outlives this: the app's statics go in the reverse order.
    ui::Tweener::Current();
    auto& slot = app.Statics<CardMotionsSlot>();
    if (!slot.motions) slot.motions = std::make_unique<CardMotions>(app);
    return *slot.motions;
}

float CardMotions::Eased(const ui::Easing& ease, float f) { return EasedAt(KeptCurve(ease), ease, f); }

void CardMotions::Start(engine::GameObject* go, engine::Vec3 to, float endZ, float time, const ui::Easing& move,
                        const ui::Easing& turn) {
    if (!go) return;
    // Motions of a driver killed from outside were stopped with it.
    if (Count() && !driver_.IsActive()) Clear();
    if (!Count()) {
        Clear();
        // An endless tween that only steps the motions; it stops once they are all done. Its own
        // ease is never read (the cheapest one).
        driver_ = ui::Tweener::Current()
                      .Add(nullptr, {}, 1, [] { return std::array<float, 4>{0, 0, 0, 0}; },
                           [this](const std::array<float, 4>&) { Step(false); }, {1, 0, 0, 0}, 1)
                      .SetFrom(0.0f)
                      .SetEase(ui::EaseType::OutQuad)
                      .SetLoops(-1)
                      .OnComplete([this] { Step(true); });
    }
    const bool ownTurn = TurnsApart(move, turn);
    Path path;
    path.byP = to;
    path.endZ = endZ;
    motions_.push_back({engine::Ref<engine::GameObject>(go), &go->transform(), path, app_.time().time,
                        time < 0 ? 0 : time, ownTurn, KeptCurve(move), KeptCurve(turn), move, turn});
}

void CardMotions::Clear() {
    motions_.clear();
    head_ = 0;
}

void CardMotions::Step(bool finish) {
    const double now = app_.time().time;
    Motion* const base = motions_.data();
    const std::size_t size = motions_.size();
    // Done motions before the first one left only move the head; later ones are closed up.
    std::size_t kept = head_;
    bool leading = true;
    for (std::size_t i = head_; i < size; ++i) {
        Motion* m = base + i;
        const engine::GameObject* go = m->go.get();
        bool done = !go || go->IsDestroying();
        if (!done) {
            if (!m->path.begun) m->path.Begin(*m->t);
            // As the tweener eases a tween without delay or loops: the fraction is elapsed / length
            // until the end (a length of 0 ends at once, the elapsed time never being below it),
            // which is eased at exactly 1; the move's progress passes from 0 to 1 as
            // 0 + (1 - 0) * eased.
            const double elapsed = now - m->created;
            done = finish || AtEnd(elapsed, m->duration);
            const float f = done ? 1.0f : static_cast<float>(elapsed / m->duration);
            const float k = 0.0f + EasedAt(m->moveCurve, m->move, f);
            ApplyPath(m->path, *m->t, k, m->ownTurn ? EasedAt(m->turnCurve, m->turn, f) : k);
        }
        if (done) {
            if (leading) head_ = ++kept;
            continue;
        }
        leading = false;
        if (kept != i) base[kept] = std::move(*m);
        ++kept;
    }
    motions_.erase(motions_.begin() + static_cast<std::ptrdiff_t>(kept), motions_.end());
    if (!Count()) {
        Clear();
        if (!finish) {
            driver_.Kill();
            driver_ = {};
        }
    }
}

std::optional<double> CardMotions::NextWake(double within) {
    if (!Count()) return {};
    if (!driver_.IsActive()) {
        Clear();
        return {};
    }
    // What a tween of each motion would answer: due now while it waits for its first step or its
    // card is gone, else at its end.
    const engine::Time& clock = app_.time();
    const double now = clock.unscaledTime;
    const float scale = clock.timeScale;
    if (!(scale > 0)) return {};
    std::optional<double> best;
    for (std::size_t i = head_; i < motions_.size(); ++i) {
        const Motion& m = motions_[i];
        const engine::GameObject* go = m.go.get();
        double remaining = 0;
        if (go && !go->IsDestroying() && m.path.begun) remaining = static_cast<double>(m.duration) - (clock.time - m.created);
        if (remaining < 0) remaining = 0;
        const double at = now + remaining / scale;
        if (!best || at < *best) best = at;
        if (*best - now <= within) break;
    }
    return best;
}
