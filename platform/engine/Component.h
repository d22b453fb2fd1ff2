#pragma once
#include <memory>
#include <string>
#include <type_traits>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {

class GameObject;
class Transform;

// Behaviour attached to a game object. The engine calls Awake and OnEnable when the component
// comes to life on an active object, Start before its first Update, Update and LateUpdate once a
// frame while it is active and enabled, OnDisable when it stops being so, OnDestroy at the end.
class Component : public Object {
public:
    Component() = default;
    Component(const Component& o) : Object(o), enabled_(o.enabled_), framed_(o.framed_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled and on an active object.
    bool isActiveAndEnabled() const;

    RoutineHandle StartCoroutine(Routine r);
    void StopCoroutine(const RoutineHandle& h) { h.Stop(); }
    void StopAllCoroutines();

    // A component that can be cloned with its object overrides this (see Cloneable).
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*focus*/) {}

private:
    friend class GameObject;
    friend class App;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    // Takes part in the frame's passes: its type declares Start, Update or LateUpdate, or its type
    // was not known when it was attached. The others are left out of the passes (calling them would
    // do nothing).
    bool framed_ = true;

    template <class T>
    static constexpr bool DeclaresFrameCalls();
};

namespace detail {
// Whether a frame call is declared below Component; a member that cannot be named here (declared
// private) counts as declared.
template <class T>
constexpr bool DeclaresStart() {
    if constexpr (requires { &T::Start; }) return !std::is_same_v<decltype(&T::Start), void (Component::*)()>;
    else return true;
}
template <class T>
constexpr bool DeclaresUpdate() {
    if constexpr (requires { &T::Update; }) return !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    else return true;
}
template <class T>
constexpr bool DeclaresLateUpdate() {
    if constexpr (requires { &T::LateUpdate; })
        return !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    else return true;
}
}  // namespace detail

template <class T>
constexpr bool Component::DeclaresFrameCalls() {
    return detail::DeclaresStart<T>() || detail::DeclaresUpdate<T>() || detail::DeclaresLateUpdate<T>();
}


// Gives a component a Clone() that copies it, for Instantiate.
template <class Derived, class Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace engine
