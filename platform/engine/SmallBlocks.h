#pragma once
// Free lists per thread and size class for the small objects made and dropped all the time (game
// objects, components, routine states): a block freed goes to the next object of its class without
// a trip through the allocator. Under the address sanitizer every block goes to the allocator, so
// the sanitizer still sees each object's own life.
#include <cstddef>
#include <memory>
#include <new>

namespace engine::detail {

class SmallBlocks {
public:
    static void* Allocate(std::size_t size);
    static void Free(void* p, std::size_t size) noexcept;
};

// For containers and shared states whose blocks should come from the lists.
template <class T>
struct SmallBlockAllocator {
    using value_type = T;
    SmallBlockAllocator() = default;
    template <class U>
    SmallBlockAllocator(const SmallBlockAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__) return std::allocator<T>{}.allocate(n);
        else return static_cast<T*>(SmallBlocks::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__) std::allocator<T>{}.deallocate(p, n);
        else SmallBlocks::Free(p, n * sizeof(T));
    }
    template <class U>
    bool operator==(const SmallBlockAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace engine::detail
