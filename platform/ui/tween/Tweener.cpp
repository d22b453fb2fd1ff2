/*
 * Runs the tweens of one app. The factories wrap a target in a getter and a setter and pass them
 * to Add, which queues a record and returns a handle. Step, called in the BeforeUpdate phase,
 * starts records whose delay is over, applies eased values, finishes those that are due and then
 * compacts the list. Callbacks may add or kill tweens in the middle of this, so killing only marks
 * a record as finished, and its removal is left to the end of Step. NextWake tells the app when a
 * record next needs attention.
 */
#include "platform/ui/tween/Tweener.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/Log.h"
#include "platform/ui/graphics/SpriteRenderer.h"
#include "platform/ui/widgets/CanvasGroup.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"

namespace ui {

using engine::Color;
using engine::GameObject;
using engine::Vec3;
using Values = std::array<float, 4>;

namespace {
constexpr double kEps = 1e-6;  // same tolerance as the routines' timed waits

struct TweenerSlot {
    std::shared_ptr<Tweener> tweener;
};

template <class F>
void Guarded(F&& f) {
    // An exception from a callback is logged here; let through, it would leave Step halfway,
    // skipping the remaining tweens and the clean-up.
    try {
        f();
    } catch (const std::exception& e) {
        engine::Debug::LogException(e);
    } catch (...) {
        engine::Debug::LogException("unknown exception in a tween callback");
    }
}

Values V(Vec3 v) { return {v.x, v.y, v.z, 0}; }
Vec3 ToVec3(const Values& v) { return {v[0], v[1], v[2]}; }
Values C(Color c) { return {c.r, c.g, c.b, c.a}; }
Color ToColor(const Values& v) { return {v[0], v[1], v[2], v[3]}; }

// On a null target the factories return a default handle with id 0, which Find never matches, so
// chained setters do nothing.
bool Check(const void* p, const char* what) {
    if (p) return true;
    engine::Debug::LogError(std::string("Tween ") + what + " has no target");
    return false;
}
}  // namespace

Tweener::Tweener(engine::App& app) : app_(app) {
    // Both registrations capture this, so the destructor has to remove them.
    systemId_ = app_.AddSystem(engine::App::Phase::BeforeUpdate, [this] { Step(); });
    wakeId_ = app_.AddWakeSource([this](double within) { return NextWake(within); });
}

Tweener::~Tweener() {
    app_.RemoveSystem(systemId_);
    app_.RemoveWakeSource(wakeId_);
}

Tweener& Tweener::Current() {
    auto& app = engine::App::Current();
    auto& slot = app.Statics<TweenerSlot>();
    // Held by shared_ptr because Handle calls weak_from_this, which gives an empty pointer for an
    // object without a shared owner.
    if (!slot.tweener) slot.tweener = std::make_shared<Tweener>(app);
    return *slot.tweener;
}

Tween Tweener::Handle(std::uint64_t id) { return Tween(id, weak_from_this()); }

// Queues a record with the default kind, ease and loops, which the factories and the handle's
// setters adjust afterwards. Nothing is read from the target yet: get runs in Begin, once the
// delay is over. The list takes a fresh, higher id at its end, which keeps it sorted for Find.
Tween Tweener::Add(GameObject* target, engine::Ref<engine::Object> componentLife, int dims, std::function<Values()> get,
                   std::function<void(const Values&)> set, Values to, float time) {
    std::unique_ptr<Record> r;
    if (spare_.empty()) {
        r = std::make_unique<Record>();
    } else {
        r = std::move(spare_.back());
        spare_.pop_back();
    }
    r->id = ++nextId_;
    r->target = target;
    // Remembers that a target was given, so a tween made without one is not confused with one
    // whose target reads as null later.
    r->hasTarget = target != nullptr;
    // Must be read before the move on the next line empties componentLife.
    r->hasComponent = componentLife != nullptr;
    r->componentLife = std::move(componentLife);
    r->dims = dims;
    r->get = std::move(get);
    r->set = std::move(set);
    r->to = to;
    r->duration = time < 0 ? 0 : time;
    // Both clocks are noted because SetUnscaledTime can choose the other one after creation.
    r->createdScaled = app_.time().time;
    r->createdUnscaled = app_.time().unscaledTime;
    // Copied out first, as r is null once it has been moved into the list.
    std::uint64_t id = r->id;
    records_.push_back(std::move(r));
    return Handle(id);
}

// ---- factories ----

Tween Tweener::Move(GameObject* go, Vec3 to, float time) {
    // The getter and setter hold a bare pointer to go, which is why Step and Finish test
    // TargetGone before they reach either.
    if (!Check(go, "Move")) return {};
    return Current().Add(
        go, {}, 3, [go] { return V(go->transform().position()); },
        [go](const Values& v) { go->transform().SetPosition(ToVec3(v)); }, V(to), time);
}

Tween Tweener::MoveLocal(GameObject* go, Vec3 to, float time) {
    if (!Check(go, "MoveLocal")) return {};
    return Current().Add(
        go, {}, 3, [go] { return V(go->transform().localPosition()); },
        [go](const Values& v) { go->transform().SetLocalPosition(ToVec3(v)); }, V(to), time);
}

Tween Tweener::RotateLocal(GameObject* go, Vec3 eulerTo, float time) {
    if (!Check(go, "RotateLocal")) return {};
    auto& tw = Current();
    auto h = tw.Add(
        go, {}, 3, [go] { return V(go->transform().localEulerAngles()); },
        [go](const Values& v) { go->transform().SetLocalEulerAngles(ToVec3(v)); }, V(eulerTo), time);
    // Makes Begin turn the short way round instead of interpolating the raw angles.
    tw.Find(h.id())->angles = true;
    return h;
}

Tween Tweener::Scale(GameObject* go, Vec3 to, float time) {
    if (!Check(go, "Scale")) return {};
    return Current().Add(
        go, {}, 3, [go] { return V(go->transform().localScale()); },
        [go](const Values& v) { go->transform().SetLocalScale(ToVec3(v)); }, V(to), time);
}

namespace {
template <class W>
Tween ColorOf(W* w, Color to, float time) {
    if (!Check(w, "Color")) return {};
    // The target is the widget's game object, so Kill and IsTweening on that object cover this
    // tween too; the widget itself goes in as componentLife.
    return Tweener::Current().Add(
        w->gameObject(), engine::Ref<engine::Object>(w), 4, [w] { return C(w->color); },
        [w](const Values& v) { w->color = ToColor(v); }, C(to), time);
}

template <class W>
Tween AlphaOf(W* w, float to, float time) {
    if (!Check(w, "Alpha")) return {};
    // Reads and writes just the alpha component, so the red, green and blue values are left to
    // other code or tweens.
    return Tweener::Current().Add(
        w->gameObject(), engine::Ref<engine::Object>(w), 1, [w] { return Values{w->color.a, 0, 0, 0}; },
        [w](const Values& v) { w->color.a = v[0]; }, Values{to, 0, 0, 0}, time);
}
}  // namespace

Tween Tweener::Color(Image* w, engine::Color to, float time) { return ColorOf(w, to, time); }
Tween Tweener::Color(Text* w, engine::Color to, float time) { return ColorOf(w, to, time); }
Tween Tweener::Color(SpriteRenderer* w, engine::Color to, float time) { return ColorOf(w, to, time); }

Tween Tweener::Color(GameObject* go, engine::Color to, float time) {
    if (!Check(go, "Color")) return {};
    // The first match in the order Image, Text, SpriteRenderer is tweened and the others are left
    // alone.
    if (auto* i = go->GetComponent<Image>()) return ColorOf(i, to, time);
    if (auto* t = go->GetComponent<Text>()) return ColorOf(t, to, time);
    if (auto* s = go->GetComponent<SpriteRenderer>()) return ColorOf(s, to, time);
    engine::Debug::LogWarning("Tween Color: " + go->name + " has nothing coloured");
    return {};
}

Tween Tweener::Alpha(Image* w, float to, float time) { return AlphaOf(w, to, time); }
Tween Tweener::Alpha(Text* w, float to, float time) { return AlphaOf(w, to, time); }
Tween Tweener::Alpha(SpriteRenderer* w, float to, float time) { return AlphaOf(w, to, time); }

Tween Tweener::Alpha(CanvasGroup* w, float to, float time) {
    if (!Check(w, "Alpha")) return {};
    return Current().Add(
        w->gameObject(), engine::Ref<engine::Object>(w), 1, [w] { return Values{w->alpha, 0, 0, 0}; },
        [w](const Values& v) { w->alpha = v[0]; }, Values{to, 0, 0, 0}, time);
}

Tween Tweener::Alpha(GameObject* go, float to, float time) {
    if (!Check(go, "Alpha")) return {};
    // A CanvasGroup takes precedence over the object's own Image, Text or SpriteRenderer.
    if (auto* g = go->GetComponent<CanvasGroup>()) return Alpha(g, to, time);
    if (auto* i = go->GetComponent<Image>()) return AlphaOf(i, to, time);
    if (auto* t = go->GetComponent<Text>()) return AlphaOf(t, to, time);
    if (auto* s = go->GetComponent<SpriteRenderer>()) return AlphaOf(s, to, time);
    engine::Debug::LogWarning("Tween Alpha: " + go->name + " has nothing to fade");
    return {};
}

Tween Tweener::Value(float from, float to, float time, std::function<void(float)> fn, GameObject* owner) {
    auto& tw = Current();
    auto h = tw.Add(
        owner, {}, 1, [from] { return Values{from, 0, 0, 0}; },
        [fn = std::move(fn)](const Values& v) {
            if (fn) fn(v[0]);
        },
        Values{to, 0, 0, 0}, time);
    // Marks the start value as given, so Begin does not call the getter. Without an owner the
    // tween has no target, and Kill on a game object cannot reach it.
    return h.SetFrom(from);
}

Tween Tweener::Value(Vec3 from, Vec3 to, float time, std::function<void(Vec3)> fn, GameObject* owner) {
    auto& tw = Current();
    auto h = tw.Add(
        owner, {}, 3, [from] { return V(from); },
        [fn = std::move(fn)](const Values& v) {
            if (fn) fn(ToVec3(v));
        },
        V(to), time);
    return h.SetFrom(from);
}

namespace {
std::pair<std::function<Values()>, std::function<void(const Values&)>> ChannelAccess(GameObject* go,
                                                                                     Tweener::Channel ch) {
    switch (ch) {
        case Tweener::Channel::Position:
            return {[go] { return V(go->transform().localPosition()); },
                    [go](const Values& v) { go->transform().SetLocalPosition(ToVec3(v)); }};
        case Tweener::Channel::Rotation:
            return {[go] { return V(go->transform().localEulerAngles()); },
                    [go](const Values& v) { go->transform().SetLocalEulerAngles(ToVec3(v)); }};
        case Tweener::Channel::Scale:
        // An unlisted channel value is treated as Scale.
        default:
            return {[go] { return V(go->transform().localScale()); },
                    [go](const Values& v) { go->transform().SetLocalScale(ToVec3(v)); }};
    }
}
}  // namespace

Tween Tweener::Punch(GameObject* go, Channel channel, Vec3 amount, float time, int vibrato, float elasticity) {
    if (!Check(go, "Punch")) return {};
    auto [get, set] = ChannelAccess(go, channel);
    auto& tw = Current();
    // For a punch, the end value slot holds the offset to add to the start value, not a
    // destination.
    auto h = tw.Add(go, {}, 3, std::move(get), std::move(set), V(amount), time);
    auto* r = tw.Find(h.id());
    r->kind = Kind::Punch;
    // Counts the half waves over the duration; with 0 the sine would stay at zero and nothing
    // would move.
    r->vibrato = std::max(1, vibrato);
    r->elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    return h;
}

Tween Tweener::Shake(GameObject* go, Channel channel, Vec3 strength, float time) {
    if (!Check(go, "Shake")) return {};
    auto [get, set] = ChannelAccess(go, channel);
    auto& tw = Current();
    auto h = tw.Add(go, {}, 3, std::move(get), std::move(set), V(strength), time);
    tw.Find(h.id())->kind = Kind::Shake;
    return h;
}

// ---- control ----

int Tweener::Kill(GameObject* go, bool complete) { return go ? Current().KillTarget(go, complete) : 0; }
void Tweener::KillAll(bool complete) { Current().KillEverything(complete); }
bool Tweener::IsTweening(GameObject* go) { return go && Current().HasTweens(go); }
int Tweener::ActiveCount() { return Current().Count(); }

int Tweener::KillTarget(GameObject* go, bool complete) {
    int n = 0;
    // Goes by index and reads the size anew each round because Finish can run a completion
    // callback that adds tweens. New tweens on the same object are therefore killed as well.
    for (std::size_t i = 0; i < records_.size(); ++i) {
        Record* r = records_[i].get();
        if (r->finished || !r->hasTarget || r->target.get() != go) continue;
        Finish(*r, complete);
        ++n;
    }
    return n;
}

void Tweener::KillEverything(bool complete) {
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (!records_[i]->finished) Finish(*records_[i], complete);
}

bool Tweener::HasTweens(GameObject* go) const {
    for (auto& r : records_)
        if (!r->finished && r->hasTarget && r->target.get() == go) return true;
    return false;
}

int Tweener::Count() const {
    int n = 0;
    // A record whose target has gone is left out even before Step has marked it finished.
    for (auto& r : records_)
        if (!r->finished && !TargetGone(*r)) ++n;
    return n;
}

// ---- running ----

// Records are made with rising ids and removed in place, so the list stays sorted by id (and a
// handle's edits right after it was made find the last entry at once).
Tweener::Record* Tweener::Find(std::uint64_t id) {
    return const_cast<Record*>(static_cast<const Tweener*>(this)->Find(id));
}

const Tweener::Record* Tweener::Find(std::uint64_t id) const {
    if (records_.empty() || id == 0) return nullptr;
    if (records_.back()->id == id) return records_.back().get();
    // Relies on the list being sorted by id, finished records included.
    auto it = std::lower_bound(records_.begin(), records_.end(), id,
                               [](const std::unique_ptr<Record>& r, std::uint64_t v) { return r->id < v; });
    return it != records_.end() && (*it)->id == id ? it->get() : nullptr;
}

double Tweener::Elapsed(const Record& r) const {
    // Counts from creation, so the delay is still part of the result.
    return r.unscaled ? app_.time().unscaledTime - r.createdUnscaled : app_.time().time - r.createdScaled;
}

void Tweener::Begin(Record& r) {
    r.started = true;
    // Punch and shake read the current value even if SetFrom gave one, because they swing around
    // it and return to it at the end.
    if (!r.fromGiven || r.kind != Kind::Normal) {
        Values cur{};
        // If the getter throws, the start value is all zeros.
        Guarded([&] { cur = r.get(); });
        r.from = cur;
    }
    if (r.angles && r.kind == Kind::Normal)
        for (int i = 0; i < 3; ++i) {
            // Reduces the turn to at most half a circle either way. From 350 to 10 the difference
            // is -340, which becomes 20, so the end is stored as 370. A full turn, from 0 to 360,
            // reduces to no movement.
            float d = std::fmod(r.to[i] - r.from[i], 360.0f);
            if (d > 180) d -= 360;
            else if (d < -180) d += 360;
            r.to[i] = r.from[i] + d;
        }
}

void Tweener::Apply(Record& r, float fraction, bool reversed) {
    // The fraction is flipped before easing, so the way back replays the way out in reverse. With
    // OutQuad, a reversed 0.25 becomes 0.75 and gives 0.9375.
    const float p = reversed ? 1 - fraction : fraction;
    const float k = r.ease.Evaluate(p);
    Values v = r.from;
    switch (r.kind) {
        case Kind::Normal:
            // k may lie outside 0..1 when the ease overshoots, and the value then passes the end
            // or the start. Components beyond dims keep the start value.
            for (int i = 0; i < r.dims; ++i) v[i] = r.from[i] + (r.to[i] - r.from[i]) * k;
            break;
        case Kind::Punch: {
            // A damped sine: elasticity scales the backward swings, and 1 - k fades them all. With
            // vibrato 2 and elasticity 0.5, k = 0.25 gives 0.75 of the amount and k = 0.75 gives
            // -0.125.
            float s = std::sin(k * std::numbers::pi_v<float> * static_cast<float>(r.vibrato));
            if (s < 0) s *= r.elasticity;
            const float amp = (1 - k) * s;
            for (int i = 0; i < r.dims; ++i) v[i] = r.from[i] + r.to[i] * amp;
            break;
        }
        case Kind::Shake: {
            const float amp = 1 - k;
            // Each component draws its own random factor on each call, within a range that shrinks
            // as k grows: strength 2 at k = 0.5 stays within 1 either way.
            for (int i = 0; i < r.dims; ++i) v[i] = r.from[i] + r.to[i] * amp * noise_.Range(-1.0f, 1.0f);
            break;
        }
    }
    Guarded([&] { r.set(v); });
    // The callback receives the eased progress, not the elapsed fraction, and runs after the value
    // has been set.
    if (r.onUpdate) Guarded([&] { r.onUpdate(k); });
}

void Tweener::ApplyEnd(Record& r) {
    if (r.kind != Kind::Normal) {
        // Puts back the exact start value, without calling onUpdate.
        Guarded([&] { r.set(r.from); });
        return;
    }
    // An even number of ping-pong cycles ends on a backward one: with 2 loops, cycle 0 runs out
    // and cycle 1 runs back.
    const bool backAtStart = r.loopType == LoopType::PingPong && r.loops > 0 && r.loops % 2 == 0;
    Apply(r, 1, backAtStart);
}

void Tweener::Finish(Record& r, bool complete) {
    if (r.finished) return;
    if (complete && !TargetGone(r)) {
        // A tween completed during its delay has no start value yet, and angles have not had their
        // end adjusted.
        if (!r.started) Begin(r);
        ApplyEnd(r);
    }
    // Set before the completion callback, so that a Kill on this tween from inside it returns at
    // once.
    r.finished = true;
    // The target is tested again because the setter or onUpdate may just have destroyed it.
    if (complete && !TargetGone(r) && r.onComplete) {
        // Moved out of the record so that the function and its captures are released right after
        // the call, not when Step clears the record.
        auto fn = std::move(r.onComplete);
        r.onComplete = nullptr;
        Guarded(fn);
    }
}

void Tweener::Step() {
    const std::size_t n = records_.size();  // tweens made by callbacks wait for the next frame
    for (std::size_t i = 0; i < n; ++i) {
        // Fetched by index each round, since a callback that adds a tween can reallocate the list.
        // The record itself lives on the heap and does not move.
        Record* r = records_[i].get();
        if (r->finished) continue;
        // A lost target ends the tween without its completion callback.
        if (TargetGone(*r)) {
            r->finished = true;
            continue;
        }
        const double e = Elapsed(*r);
        // The tolerance accepts a clock that lands a hair short: 0.9999995 counts as a delay of 1.
        if (e + kEps < r->delay) continue;
        if (!r->started) {
            Begin(*r);
            if (r->onStart) Guarded(r->onStart);
            // onStart may have killed this tween or destroyed its target, and then no value must
            // be applied.
            if (r->finished || TargetGone(*r)) continue;
        }
        const double t = e - r->delay;
        // A zero duration finishes at once even when set to loop forever, which also keeps the
        // division below from dividing by zero. Otherwise the total counts: 3 loops of 0.5 s end
        // at 1.5 s.
        if (r->duration <= 0 || (r->loops > 0 && t + kEps >= r->duration * r->loops)) {
            Finish(*r, true);
            continue;
        }
        // Within the first cycle (every tween that does not loop) the cycle is 0, and t less
        // 0 * duration over duration is the quotient itself.
        const double q = t / r->duration;
        if (q > 0 && q < 1) {
            Apply(*r, static_cast<float>(q), false);
            continue;
        }
        // With duration 0.5 and t = 0.8, q is 1.6, so this is cycle 1 at fraction 0.6; in
        // ping-pong mode it runs backward, at 0.4 of the way.
        const double cycle = std::floor(q);
        const double frac = (t - cycle * r->duration) / r->duration;
        const bool reversed = r->loopType == LoopType::PingPong && static_cast<long long>(cycle) % 2 == 1;
        Apply(*r, static_cast<float>(frac), reversed);
    }
    // Finished records are cleared (their callbacks go now, as they always did) and kept for
    // the next tweens: a card's move makes several each time.
    std::size_t kept = 0;
    while (kept < records_.size() && !records_[kept]->finished) ++kept;
    // Live records slide down in their existing order, which the binary search in Find depends on.
    for (std::size_t i = kept; i < records_.size(); ++i) {
        if (!records_[i]->finished) {
            if (kept != i) records_[kept] = std::move(records_[i]);
            ++kept;
            continue;
        }
        std::unique_ptr<Record> done = std::move(records_[i]);
        *done = Record{};
        // The assignment above restored the default fields, so Add can reuse the record as it is.
        // Beyond kMaxSpare the record is freed here.
        if (spare_.size() < kMaxSpare) spare_.push_back(std::move(done));
    }
    // Cuts off the tail, whose pointers were moved from and are null.
    records_.resize(kept);
}

// The argument is so low that the early exit never applies, so the true earliest time is found.
std::optional<double> Tweener::NextWake() const { return NextWake(-1e300); }

// Returns a time on the unscaled clock, or nothing if no tween is waiting for one. The caller
// passes how near a wake time must be to be good enough; the search may then stop at that one
// although a later record is due sooner.
std::optional<double> Tweener::NextWake(double within) const {
    std::optional<double> best;
    const double now = app_.time().unscaledTime;
    const float scale = app_.time().timeScale;
    for (auto& rp : records_) {
        const Record& r = *rp;
        if (r.finished) continue;
        double remaining;
        if (TargetGone(r)) {
            // Due now, so that the next Step can clear the record.
            remaining = 0;
        } else if (!r.started) {
            remaining = r.delay - Elapsed(r);
        } else if (r.loops > 0) {
            // For a running finite tween the end is reported, not the frames in between.
            remaining = r.delay + static_cast<double>(r.duration) * r.loops - Elapsed(r);
        } else {
            continue;  // endless: nothing it does is waited for
        }
        if (remaining < 0) remaining = 0;
        double at;
        // Game time left is converted to real time: 2 s at time scale 0.5 is 4 s away. At scale 0
        // a scaled tween makes no progress, so it asks for no wake.
        if (r.unscaled) at = now + remaining;
        else if (scale > 0) at = now + remaining / scale;
        else continue;
        if (!best || at < *best) best = at;
        if (*best - now <= within) break;
    }
    return best;
}

}  // namespace ui
