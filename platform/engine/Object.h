#pragma once
// Base of everything that can be destroyed, and the reference that reads as null afterwards.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/engine/SmallBlocks.h"

namespace engine {

namespace detail {
// Life slots: a generation number per slot, in chunks that never move, so a reference checks its
// object with one load and copies without touching any count. A slot's generation moves on when
// its object's life ends; the slot is then handed to a later object.
class LifeSlots {
public:
    static constexpr std::uint32_t kChunkBits = 12;
    static constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
    static constexpr std::uint32_t kChunks = 1u << 16;

    static std::uint32_t Generation(std::uint32_t slot) { return At(slot).generation.load(std::memory_order_relaxed); }
    // The generation word of a slot itself: it never moves, so a reference keeps its address.
    static const std::atomic<std::uint32_t>& GenerationWord(std::uint32_t slot) { return At(slot).generation; }
    // A word no object's life ever uses, for references to nothing: it holds 0 and they expect 1.
    static inline const std::atomic<std::uint32_t> kNoLife{0};
    // A fresh slot (never 0).
    static std::uint32_t Acquire();
    // Ends the life held in the slot; references to it read as null from now on.
    static void Release(std::uint32_t slot);

private:
    struct Entry {
        std::atomic<std::uint32_t> generation{0};
        std::uint32_t nextFree = 0;  // free list of the thread that released it
    };
    static Entry& At(std::uint32_t slot) {
        return chunks_[slot >> kChunkBits].load(std::memory_order_relaxed)[slot & (kChunkSize - 1)];
    }
    static Entry* Chunk(std::uint32_t index);
    static std::atomic<Entry*> chunks_[kChunks];
};
}  // namespace detail

class Object {
public:
    Object() = default;
    // A copy is a new object with its own life.
    Object(const Object&) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() {
        if (slot_) detail::LifeSlots::Release(slot_);
    }

    // The slot of this object's life, made when first asked for (most objects are never
    // referenced); 0 once the life ended.
    std::uint32_t LifeSlot() const {
        if (!slot_ && !ended_) slot_ = detail::LifeSlots::Acquire();
        return slot_;
    }
    // True once Destroy was called (the object still lives until the end of the frame).
    bool IsDestroying() const { return destroying_; }
    // Ends the life its references see, as destruction would, while the object stays to be taken
    // up again: references made so far read as null, later ones see the new life.
    void RenewLife() {
        if (slot_) detail::LifeSlots::Release(slot_);
        slot_ = 0;
    }

    // Game objects and components come and go with every card: their blocks are kept for reuse.
    static void* operator new(std::size_t size) { return detail::SmallBlocks::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::SmallBlocks::Free(p, size); }
    static void* operator new(std::size_t size, std::align_val_t a) { return ::operator new(size, a); }
    static void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { ::operator delete(p, a); }

protected:
    friend class App;
    friend class GameObject;
    void EndLife() {
        if (slot_) detail::LifeSlots::Release(slot_);
        slot_ = 0;
        ended_ = true;
    }
    mutable std::uint32_t slot_ = 0;
    bool ended_ = false;
    bool destroying_ = false;
};

// Non-owning handle: reads as null once the object has been destroyed. It keeps the address of
// its object's generation word, so checking it is one load and one compare.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {
        if (!p) return;
        if (const std::uint32_t s = p->LifeSlot()) {
            ptr_ = p;
            life_ = &detail::LifeSlots::GenerationWord(s);
            gen_ = life_->load(std::memory_order_relaxed);
        }
    }
    template <class U>
    Ref(const Ref<U>& o) {
        if (U* p = o.get()) {
            ptr_ = static_cast<T*>(p);
            life_ = o.life_;
            gen_ = o.gen_;
        }
    }

    // A reference to nothing fails the compare (its word holds 0, it expects 1).
    T* get() const { return life_->load(std::memory_order_relaxed) == gen_ ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { *this = Ref(); }

private:
    template <class U>
    friend class Ref;
    T* ptr_ = nullptr;
    const std::atomic<std::uint32_t>* life_ = &detail::LifeSlots::kNoLife;
    std::uint32_t gen_ = 1;
};

}  // namespace engine
