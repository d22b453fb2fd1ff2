/*
 * Moves each animator's clock through its current state and fires the events it passes. OnEnable
 * lists the animator in a per-app system whose frame callback calls Step; Step tries a transition
 * first, then advances the clock, and state changes go through Enter. Callbacks and listeners run
 * in the middle of this and may call Play, so the firing code compares current_ afterwards and
 * stops if the state was left. NextDue predicts when Step will next have work.
 */
#include "platform/ui/animation/Animator.h"

#include <algorithm>
#include <memory>

#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace ui {

namespace {
constexpr float kEps = 1e-5f;  // frame sums of 1/60 drift a little below round times

// Advances every enabled animator of the app once a frame, after the routines (as a game engine
// animates after scripts), and tells fast-forwarding when one is next due.
struct AnimatorSystem {
    std::vector<engine::Ref<Animator>> animators;
    // Animators enabled (true) or disabled while a frame's steps run, in order: the list the steps
    // go over stays as it was when they began, and the changes are made once they are over.
    std::vector<std::pair<engine::Ref<Animator>, bool>> pending;
    // Above zero while steps run; Add and Remove then queue their change, so the entries being
    // walked don't shift.
    int stepping = 0;
    bool installed = false;

    void Add(Animator* a) {
        if (stepping) pending.emplace_back(a, true);
        else animators.emplace_back(a);
    }
    void Remove(Animator* a) {
        if (stepping) pending.emplace_back(a, false);
        else Erase(engine::Ref<Animator>(a));
    }
    void Erase(const engine::Ref<Animator>& a) {
        std::erase_if(animators, [&a](const engine::Ref<Animator>& r) { return !r || r == a; });
    }

    void Install(engine::App& app) {
        if (installed) return;
        installed = true;
        app.AddSystem(engine::App::Phase::AfterRoutines, [this, &app] {
            ++stepping;
            const std::size_t n = animators.size();
            for (std::size_t i = 0; i < n; ++i)
                if (Animator* a = animators[i].get(); a && a->HasStates() && a->isActiveAndEnabled())
                    a->Step(a->unscaledTime ? app.time().unscaledDeltaTime : app.time().deltaTime);
            if (--stepping == 0 && !pending.empty()) {
                // Replayed in call order: an animator disabled and enabled again within one frame
                // is erased, then added, and ends with one entry.
                auto changes = std::move(pending);
                pending.clear();
                for (auto& [a, add] : changes) {
                    if (add) animators.push_back(a);
                    else Erase(a);
                }
            }
            std::erase_if(animators, [](const engine::Ref<Animator>& r) { return !r; });
        });
        // Gives the earliest due moment in unscaled app time: 0.5 s of scaled time at scale 2 is
        // 0.25 s away. At scale 0 a scaled animator counts only if something is due already, since
        // Step takes transitions even with a zero delta.
        app.AddWakeSource([this, &app]() -> std::optional<double> {
            std::optional<double> best;
            const double now = app.time().unscaledTime;
            for (auto& a : animators) {
                if (!a || !a->HasStates()) continue;  // a trigger sink is never due
                auto due = a->NextDue();
                if (!due || !a->isActiveAndEnabled()) continue;
                double at;
                if (*due <= 0) at = now;
                else if (a->unscaledTime) at = now + *due;
                else if (app.time().timeScale > 0) at = now + *due / app.time().timeScale;
                else continue;
                if (!best || at < *best) best = at;
            }
            return best;
        });
    }
};
}  // namespace

// A known name is updated in place and keeps its events and position, so the default state doesn't
// change. The returned reference holds only until another state is added.
Animator::State& Animator::AddState(const std::string& name, float length, bool loop, const std::string& next) {
    for (auto& s : states_)
        if (s.name == name) {
            s.length = length;
            s.loop = loop;
            s.next = next;
            return s;
        }
    states_.push_back(State{name, std::max(0.0f, length), loop, next, {}});
    return states_.back();
}

// The order of adding is the priority, as TakeTransition uses the first match.
void Animator::AddTransition(const std::string& from, const std::string& to, const std::string& trigger) {
    transitions_.push_back(Transition{from, to, trigger, "", true});
}

void Animator::AddBoolTransition(const std::string& from, const std::string& to, const std::string& parameter,
                                 bool value) {
    transitions_.push_back(Transition{from, to, "", parameter, value});
}

bool Animator::AddEvent(const std::string& state, float time, std::function<void()> callback, std::string name) {
    for (auto& s : states_)
        if (s.name == state) {
            s.events.push_back(AnimationEvent{std::max(0.0f, time), std::move(name), std::move(callback)});
            // Sorted so that FireEvents runs them in time order; stable, so events at the same
            // time keep the order they were added in.
            std::stable_sort(s.events.begin(), s.events.end(),
                             [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
            return true;
        }
    engine::Debug::LogWarning("Animator: no state '" + state + "' for an event");
    return false;
}

bool Animator::HasState(const std::string& name) const { return Find(name) != nullptr; }

const Animator::State* Animator::Find(const std::string& name) const {
    for (auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

void Animator::SetTrigger(const std::string& name) {
    triggers_[name] = true;
    triggerHistory.push_back(name);
}

void Animator::ResetTrigger(const std::string& name) { triggers_.erase(name); }

bool Animator::GetTrigger(const std::string& name) const {
    auto it = triggers_.find(name);
    return it != triggers_.end() && it->second;
}

bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

int Animator::GetInteger(const std::string& name) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}

float Animator::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

void Animator::Play(const std::string& state, float normalizedTime) {
    const State* s = Find(state);
    if (!s) {
        engine::Debug::LogWarning("Animator: no state '" + state + "' to play");
        return;
    }
    // Events before the start point run as well: 0.5 in a 2 s state starts the clock at 1 s and
    // fires those from 0 to 1 s.
    Enter(state, std::max(0.0f, normalizedTime) * s->length);
}

float Animator::normalizedTime() const {
    const State* s = Find(current_);
    if (!s) return 0;
    return s->length > 0 ? time_ / s->length : 1;
}

// Fires events after from, up to and including to; includeFrom also takes those at from. The
// tolerance shifts both ends alike: with the clock at 0.499995 an event at 0.5 fires, and the next
// window, starting there, leaves it out.
void Animator::FireEvents(const State& s, float from, float to, bool includeFrom) {
    // A copy: a callback may add states or change state; events of a state left stop firing.
    const std::string state = s.name;
    const auto events = s.events;
    for (const auto& e : events) {
        const bool in = includeFrom ? (e.time + kEps >= from && e.time <= to + kEps)
                                    : (e.time > from + kEps && e.time <= to + kEps);
        if (!in) continue;
        if (e.callback) {
            try {
                e.callback();
            } catch (const std::exception& ex) {
                engine::Debug::LogException(ex);
            }
        }
        onAnimationEvent.Raise(state, e.name);
        if (current_ != state) return;
    }
}

// State and clock are set before listeners are told, so they read the new values. If a listener
// enters another state, that nested call fires its own events and this one stops.
void Animator::Enter(const std::string& name, float startTime) {
    current_ = name;
    time_ = startTime;
    onStateEntered.Raise(name);
    if (current_ != name) return;
    if (const State* s = Find(name)) FireEvents(*s, 0, startTime, true);
}

bool Animator::TakeTransition() {
    for (const auto& t : transitions_) {
        if (!t.from.empty() && t.from != current_) continue;
        if (!Find(t.to)) continue;
        if (!t.trigger.empty()) {
            if (!GetTrigger(t.trigger)) continue;
            // Cleared before Enter, so the same trigger set again by a callback during entry is
            // kept for a later frame.
            triggers_.erase(t.trigger);
        } else {
            // A bool keeps its value after use, so entering the current state again is refused; it
            // would restart every frame.
            if (t.boolParameter.empty() || GetBool(t.boolParameter) != t.boolValue || t.to == current_) continue;
        }
        Enter(t.to, 0);
        return true;
    }
    return false;
}

// A frame that enters the default state or takes a transition adds no time to the clock; the new
// state starts counting on the next one.
void Animator::Step(float dt) {
    if (states_.empty()) return;
    if (current_.empty()) {
        Enter(states_.front().name, 0);
        return;
    }
    if (TakeTransition()) return;
    const State* s = Find(current_);
    if (!s) return;
    const float prev = time_;
    time_ += dt * speed;
    if (s->length <= 0) {
        if (!s->next.empty() && !s->loop) Enter(s->next, 0);
        return;
    }
    if (s->loop) {
        const std::string name = s->name;
        float from = prev;
        int guard = 0;
        // One pass per finished cycle, at most 1000 a frame. With length 0.5, clock 0.4 and a step
        // of 0.7, the clock reaches 1.1: two passes finish two cycles, and the events up to 0.1
        // follow after the loop.
        while (time_ + kEps >= s->length && guard++ < 1000) {
            FireEvents(*s, from, s->length, false);
            if (current_ != name) return;
            time_ = std::max(0.0f, time_ - s->length);
            from = 0;
            FireEvents(*s, 0, 0, true);  // a new cycle begins
            if (current_ != name) return;
            s = Find(name);
        }
        FireEvents(*s, from, time_, false);
        return;
    }
    FireEvents(*s, prev, time_, false);
    if (current_ != s->name) return;
    // Time past the end is dropped: the next state starts at 0, not at the overshoot.
    if (time_ + kEps >= s->length && !s->next.empty()) Enter(s->next, 0);
}

std::optional<float> Animator::NextDue() const {
    if (states_.empty()) return std::nullopt;
    if (current_.empty()) return 0.0f;
    for (const auto& t : transitions_) {
        if (!t.from.empty() && t.from != current_) continue;
        if (!t.trigger.empty() ? GetTrigger(t.trigger)
                               : (!t.boolParameter.empty() && GetBool(t.boolParameter) == t.boolValue && t.to != current_))
            return 0.0f;
    }
    const State* s = Find(current_);
    if (!s || speed <= 0) return std::nullopt;
    std::optional<float> due;
    auto take = [&](float stateTime) {
        // State time becomes animator seconds: 1 s of state left at speed 0.5 is due in 2 s.
        float d = (stateTime - time_) / speed;
        if (d < 0) d = 0;
        if (!due || d < *due) due = d;
    };
    for (const auto& e : s->events)
        if (e.time > time_) take(e.time);
    // Events already passed in this cycle come round only after the wrap, so the wrap itself
    // counts as due.
    if (s->loop && s->length > 0 && !s->events.empty()) take(s->length);
    if (!s->loop && !s->next.empty()) take(s->length);
    return due;
}

void Animator::OnEnable() {
    auto& app = gameObject()->app();
    auto& sys = app.Statics<AnimatorSystem>();
    sys.Install(app);
    // Stops a repeated enable from listing the animator twice, which would step it twice a frame.
    if (!registered_) {
        sys.Add(this);
        registered_ = true;
    }
}

void Animator::OnDisable() {
    gameObject()->app().Statics<AnimatorSystem>().Remove(this);
    registered_ = false;
}

void Animator::OnDestroy() { OnDisable(); }

}  // namespace ui
