#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

namespace engine {

class App;

// An object of the running scene: a name, a tag, an active flag, ordered children, a transform and
// components. Game objects belong to the app that is current when they are created.
class GameObject : public Object {
public:
    // Creates an active object under parent (a root object when parent is null).
    static GameObject* Create(std::string name = "GameObject", GameObject* parent = nullptr);
    // Copies a template object, its children and its cloneable components under parent.
    static GameObject* Instantiate(const GameObject* templ, GameObject* parent = nullptr);
    // Destroyed at the end of the frame; children go with it.
    static void Destroy(GameObject* go);
    static void Destroy(Component* c);
    // Destroyed at once.
    static void DestroyImmediate(GameObject* go);
    static void DontDestroyOnLoad(GameObject* go);

    // Active objects of the current app, searched depth first in child order.
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false);
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    bool CompareTag(std::string_view t) const { return tag == t; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    App& app() const { return *app_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool on);

    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    GameObject* root();

    template <class T, class... A>
    T* AddComponent(A&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    using ComponentList =
        std::vector<std::unique_ptr<Component>, detail::SmallBlockAllocator<std::unique_ptr<Component>>>;
    const ComponentList& components() const { return components_; }
    // Attaches an already made component (a clone) as AddComponent would.
    Component* AddComponentCopy(std::unique_ptr<Component> c) { return AttachComponent(std::move(c)); }

    // Depth-first walk of this object and its children in order (includes inactive ones).
    void Walk(const std::function<void(GameObject&)>& fn);

private:
    friend class App;
    friend class Transform;
    explicit GameObject(App& app, std::string name);
    Component* AttachComponent(std::unique_ptr<Component> c);
    void ActivationChanged(bool nowActive);
    void RunDisable();
    void RunDestroy();
    static void MoveTo(GameObject* go, GameObject* newParent, int index);
    // Adds delta to the frame-call count of this object and its ancestors.
    void CountFramed(int delta);

    App* app_;
    Transform transform_;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    ComponentList components_;
    // Components with frame calls on this object and below it: a change to a subtree without
    // any leaves the frame's pass list as it was.
    int framedBelow_ = 0;
    bool activeSelf_ = true;
    bool keepOnLoad_ = false;
};

// ---- templates ----

template <class T, class... A>
T* GameObject::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    c->framed_ = Component::DeclaresFrameCalls<T>();
    c->updates_ = detail::DeclaresUpdate<T>();
    c->lateUpdates_ = detail::DeclaresLateUpdate<T>();
    c->typeId_ = TypeIdOf<T>();
    return static_cast<T*>(AttachComponent(std::move(c)));
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (!c->IsDestroying())
            if (auto* t = c->template As<T>()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->IsDestroying())
            if (auto* t = c->template As<T>()) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
        if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto& ch : children_) {
        auto sub = ch->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
}

}  // namespace engine

#include "platform/engine/App.h"

namespace engine {

template <class T>
T* GameObject::FindObjectOfType(bool includeInactive) {
    for (auto& root : App::Current().roots())
        if (auto* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (auto& root : App::Current().roots()) {
        auto sub = root->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

}  // namespace engine
