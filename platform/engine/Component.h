#pragma once
#include <memory>
#include <string>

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
    Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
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
};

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
