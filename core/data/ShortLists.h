#pragma once
// Byte-list work sized for hands and tricks (a few bytes): done inline in words, where the
// library calls memmove or memcmp for a handful of bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace short_lists {

template <class W>
[[gnu::always_inline]] inline W Load(const std::uint8_t* p) {
    W w;
    std::memcpy(&w, p, sizeof w);
    return w;
}
template <class W>
[[gnu::always_inline]] inline void Store(std::uint8_t* p, W w) {
    std::memcpy(p, &w, sizeof w);
}

// n bytes alike.
[[gnu::always_inline]] inline bool SameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8)
            if (Load<std::uint64_t>(a + i) != Load<std::uint64_t>(b + i)) return false;
        return Load<std::uint64_t>(a + n - 8) == Load<std::uint64_t>(b + n - 8);
    }
    // Fewer than eight: two words that overlap as needed.
    if (n >= 4)
        return Load<std::uint32_t>(a) == Load<std::uint32_t>(b) && Load<std::uint32_t>(a + n - 4) == Load<std::uint32_t>(b + n - 4);
    if (n >= 2)
        return Load<std::uint16_t>(a) == Load<std::uint16_t>(b) && Load<std::uint16_t>(a + n - 2) == Load<std::uint16_t>(b + n - 2);
    return n == 0 || *a == *b;
}

// Moves n bytes (up to 16) from `from` to `to`, which may overlap: both words are read before
// either is written.
[[gnu::always_inline]] inline void MoveShort(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
    if (n >= 8) {
        const auto a = Load<std::uint64_t>(from), b = Load<std::uint64_t>(from + n - 8);
        Store(to, a);
        Store(to + n - 8, b);
    } else if (n >= 4) {
        const auto a = Load<std::uint32_t>(from), b = Load<std::uint32_t>(from + n - 4);
        Store(to, a);
        Store(to + n - 4, b);
    } else if (n >= 2) {
        const auto a = Load<std::uint16_t>(from), b = Load<std::uint16_t>(from + n - 2);
        Store(to, a);
        Store(to + n - 2, b);
    } else if (n == 1) {
        *to = *from;
    }
}

// Removes the byte at `at` (erase, for a short tail without the library's memmove).
inline void EraseAt(std::vector<std::uint8_t>& list, std::vector<std::uint8_t>::iterator at) {
    std::uint8_t* p = &*at;
    const std::size_t tail = static_cast<std::size_t>(list.data() + list.size() - p) - 1;
    if (tail > 16) {
        list.erase(at);
        return;
    }
    MoveShort(p, p + 1, tail);
    list.pop_back();
}

}  // namespace short_lists
