#pragma once
// Plays named states as timed state. A state lasts `length` seconds; at its end it loops, moves on
// to its `next` state, or holds. Transitions leave a state (or any state, from "") when their
// trigger is set or their bool parameter has the wanted value; a trigger stays set until a
// transition uses it or ResetTrigger clears it. Animation events run their callback once each time
// the state's clock passes their time. All animators of an app advance once a frame, after the
// routines, while their object is active; transitions are taken before the clock advances.
// Every trigger set is also recorded in triggerHistory (scenes use animators without states as
// plain trigger sinks).
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

namespace ui {

class Animator : public engine::Cloneable<Animator> {
public:
    struct AnimationEvent {
        float time = 0;
        std::string name;
        std::function<void()> callback;
    };
    struct State {
        std::string name;
        float length = 0;
        bool loop = false;
        std::string next;  // entered when the state ends (not looping); "" holds
        std::vector<AnimationEvent> events;
    };
    struct Transition {
        std::string from;  // "" any state
        std::string to;
        std::string trigger;
        std::string boolParameter;  // used when trigger is empty
        bool boolValue = true;
    };

    // The first state added is the default state, entered at the first frame (or by Play).
    State& AddState(const std::string& name, float length, bool loop = false, const std::string& next = "");
    void AddTransition(const std::string& from, const std::string& to, const std::string& trigger);
    void AddBoolTransition(const std::string& from, const std::string& to, const std::string& parameter,
                           bool value = true);
    // A callback at time seconds into the state; false (and a warning) for an unknown state.
    bool AddEvent(const std::string& state, float time, std::function<void()> callback, std::string name = "");
    bool HasState(const std::string& name) const;

    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool GetTrigger(const std::string& name) const;
    void SetBool(const std::string& name, bool v) { bools_[name] = v; }
    bool GetBool(const std::string& name) const;
    void SetInteger(const std::string& name, int v) { ints_[name] = v; }
    int GetInteger(const std::string& name) const;
    void SetFloat(const std::string& name, float v) { floats_[name] = v; }
    float GetFloat(const std::string& name) const;

    // Enters the state now (its time-0 events run at once); a warning for an unknown state.
    void Play(const std::string& state, float normalizedTime = 0);
    const std::string& currentState() const { return current_; }
    bool IsInState(const std::string& name) const { return current_ == name; }
    float stateTime() const { return time_; }
    // Fraction of the state played (past 1 for a held state's end, per cycle when looping).
    float normalizedTime() const;

    float speed = 1;
    bool unscaledTime = false;
    std::vector<std::string> triggerHistory;
    // The state name and event name of each animation event as it fires.
    engine::Event<const std::string&, const std::string&> onAnimationEvent;
    // The new state whenever one is entered.
    engine::Event<const std::string&> onStateEntered;

    // One frame of the animator (the app's animation system calls it).
    void Step(float dt);
    // Whether it has states to play (one without is a plain trigger sink: its frames do nothing).
    bool HasStates() const { return !states_.empty(); }
    // Seconds of animator time until something is due (a trigger to take, an event, a state's
    // end); nothing while it only holds or loops without events.
    std::optional<float> NextDue() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    const State* Find(const std::string& name) const;
    bool TakeTransition();
    void Enter(const std::string& name, float startTime);
    void FireEvents(const State& s, float from, float to, bool includeFrom);

    std::vector<State> states_;
    std::vector<Transition> transitions_;
    std::map<std::string, bool> triggers_, bools_;
    std::map<std::string, int> ints_;
    std::map<std::string, float> floats_;
    std::string current_;
    float time_ = 0;
    bool registered_ = false;
};

}  // namespace ui
