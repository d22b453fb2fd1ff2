#include "platform/engine/Object.h"

#include <cstdio>
#include <cstdlib>

namespace engine::detail {

std::atomic<LifeSlots::Entry*> LifeSlots::chunks_[LifeSlots::kChunks];

namespace {
std::atomic<std::uint32_t> g_nextSlot{1};
// Released slots of this thread, linked through their entries; a plain value, so it is still
// there for objects that go during the program's exit.
thread_local std::uint32_t t_freeHead = 0;
}  // namespace

LifeSlots::Entry* LifeSlots::Chunk(std::uint32_t index) {
    Entry* c = chunks_[index].load(std::memory_order_acquire);
    if (c) return c;
    Entry* made = new Entry[kChunkSize];
    if (chunks_[index].compare_exchange_strong(c, made, std::memory_order_acq_rel)) return made;
    delete[] made;  // another thread made it first
    return c;
}

std::uint32_t LifeSlots::Acquire() {
    if (const std::uint32_t s = t_freeHead) {
        t_freeHead = At(s).nextFree;
        return s;
    }
    const std::uint32_t s = g_nextSlot.fetch_add(1, std::memory_order_relaxed);
    if (s >= kChunks * kChunkSize) {
        std::fputs("engine: out of object life slots\n", stderr);
        std::abort();
    }
    Chunk(s >> kChunkBits);
    return s;
}

void LifeSlots::Release(std::uint32_t slot) {
    Entry& e = At(slot);
    e.generation.store(e.generation.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    e.nextFree = t_freeHead;
    t_freeHead = slot;
}

}  // namespace engine::detail
