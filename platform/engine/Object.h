#pragma once
// Base of everything that can be destroyed, and the reference that reads as null afterwards.
#include <cstddef>
#include <memory>

namespace engine {

class Object {
public:
    Object() = default;
    // A copy is a new object with its own life.
    Object(const Object&) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    // Made when first asked for (most objects are never referenced); null once the life ended.
    const std::shared_ptr<int>& LifeToken() const {
        if (!life_ && !ended_) life_ = std::make_shared<int>(0);
        return life_;
    }
    // True once Destroy was called (the object still lives until the end of the frame).
    bool IsDestroying() const { return destroying_; }

protected:
    friend class App;
    friend class GameObject;
    void EndLife() {
        life_.reset();
        ended_ = true;
    }
    mutable std::shared_ptr<int> life_;
    bool ended_ = false;
    bool destroying_ = false;
};

// Non-owning handle: reads as null once the object has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p && p->LifeToken()) life_ = p->LifeToken();
        else ptr_ = nullptr;
    }
    template <class U>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    T* get() const { return (ptr_ && !life_.expired()) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { ptr_ = nullptr; life_.reset(); }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<int> life_;
};

}  // namespace engine
