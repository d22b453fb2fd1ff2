#include "platform/engine/SmallBlocks.h"

#include "platform/engine/KeptBlocks.h"

namespace engine::detail {

namespace {
constexpr bool kPool = kKeepFreedBlocks;
constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = 64;        // blocks up to 1 KB are kept
constexpr std::size_t kMaxKept = 1u << 14;  // per class: past that, blocks go back
struct FreeBlock {
    FreeBlock* next;
};
// Plain values, so the lists are still there for objects that go during the program's exit.
thread_local FreeBlock* t_free[kClasses];
thread_local std::size_t t_kept[kClasses];

std::size_t ClassOf(std::size_t size) { return size ? (size + kGrain - 1) / kGrain : 1; }
}  // namespace

void* SmallBlocks::Allocate(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (!kPool || c >= kClasses) return ::operator new(size);
    if (FreeBlock* b = t_free[c]) {
        t_free[c] = b->next;
        --t_kept[c];
        return b;
    }
    return ::operator new(c * kGrain);
}

void SmallBlocks::Free(void* p, std::size_t size) noexcept {
    if (!p) return;
    const std::size_t c = ClassOf(size);
    if (!kPool || c >= kClasses || t_kept[c] >= kMaxKept) {
        ::operator delete(p);
        return;
    }
    auto* b = static_cast<FreeBlock*>(p);
    b->next = t_free[c];
    t_free[c] = b;
    ++t_kept[c];
}

}  // namespace engine::detail
