#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {

class GameObject;
class Transform;

// A per-type identity that is one address compare, where dynamic_cast compares type names.
using TypeId = const void*;
namespace detail {
template <class T>
inline constexpr char typeTag = 0;
}  // namespace detail
template <class T>
constexpr TypeId TypeIdOf() {
    return &detail::typeTag<T>;
}

// Behaviour attached to a game object. The engine calls Awake and OnEnable when the component
// comes to life on an active object, Start before its first Update, Update and LateUpdate once a
// frame while it is active and enabled, OnDisable when it stops being so, OnDestroy at the end.
class Component : public Object {
public:
    Component() = default;
    Component(const Component& o)
        : Object(o), enabled_(o.enabled_), framed_(o.framed_), updates_(o.updates_), lateUpdates_(o.lateUpdates_) {}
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

    // The exact type it was made as (null when not known: then lookups fall back to RTTI).
    TypeId typeId() const { return typeId_; }
    // This component as a T, or null; the answer per exact type is worked out once.
    template <class T>
    T* As();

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
    template <class D, class B>
    friend class Cloneable;
    GameObject* gameObject_ = nullptr;
    TypeId typeId_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool startedRoutines_ = false;  // it ever owned a routine: only then are there any to stop
    // Takes part in the frame's passes: its type declares Start, Update or LateUpdate, or its type
    // was not known when it was attached. The others are left out of the passes (calling them would
    // do nothing).
    bool framed_ = true;
    // Which of the two passes it needs (after Start, a component without an Update of its own
    // leaves the first pass); known per type like framed_.
    bool updates_ = true;
    bool lateUpdates_ = true;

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

namespace detail {
// Whether components of one exact type are a T, learnt by one dynamic_cast per type. Per thread,
// so apps on other threads need no lock; the list stays as short as the number of types met.
template <class T>
bool IsA(Component* c) {
    thread_local std::vector<std::pair<TypeId, bool>> known;
    const TypeId id = c->typeId();
    for (const auto& [k, yes] : known)
        if (k == id) return yes;
    const bool yes = dynamic_cast<T*>(c) != nullptr;
    known.emplace_back(id, yes);
    return yes;
}
}  // namespace detail

template <class T>
T* Component::As() {
    static_assert(std::is_base_of_v<Component, T>);
    if constexpr (std::is_same_v<T, Component>) {
        return this;
    } else {
        if (typeId_ == TypeIdOf<T>()) return static_cast<T*>(this);
        if (!typeId_) return dynamic_cast<T*>(this);
        if constexpr (std::is_final_v<T>) return nullptr;
        return detail::IsA<T>(this) ? static_cast<T*>(this) : nullptr;
    }
}


// Gives a component a Clone() that copies it, for Instantiate.
template <class Derived, class Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        auto copy = std::make_unique<Derived>(static_cast<const Derived&>(*this));
        static_cast<Component&>(*copy).typeId_ = TypeIdOf<Derived>();
        return copy;
    }
};

}  // namespace engine
