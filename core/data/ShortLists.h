#pragma once
// Byte-list work sized for hands and tricks (a few bytes): done inline in words, where the
// library calls memmove or memcmp for a handful of bytes.
#include <algorithm>
#include <array>
#include <bit>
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

// Whether the byte is among the n: up to 16 bytes are read as two words that overlap as needed,
// each tested for a byte equal to `b` at once.
[[gnu::always_inline]] inline bool Contains(const std::uint8_t* p, std::size_t n, std::uint8_t b) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    // A zero byte of w ^ b... is an equal byte; the test below is exact for "there is a zero byte".
    auto hasByte = [b](std::uint64_t w) {
        const std::uint64_t x = w ^ (kOnes * b);
        return ((x - kOnes) & ~x & kHighs) != 0;
    };
    if (n >= 8 && n <= 16) return hasByte(Load<std::uint64_t>(p)) || hasByte(Load<std::uint64_t>(p + n - 8));
    if (n >= 4 && n < 8) {
        const std::uint64_t w = Load<std::uint32_t>(p) | std::uint64_t{Load<std::uint32_t>(p + n - 4)} << 32;
        return hasByte(w);
    }
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] == b) return true;
    return false;
}
inline bool Contains(const std::vector<std::uint8_t>& list, std::uint8_t b) { return Contains(list.data(), list.size(), b); }

// The bit of each byte below 64; none for the rest.
inline constexpr std::array<std::uint64_t, 256> kByteBit = [] {
    std::array<std::uint64_t, 256> bits{};
    for (int c = 0; c < 64; ++c) bits[static_cast<std::size_t>(c)] = std::uint64_t{1} << c;
    return bits;
}();

// A bit per byte of the n (bytes from 64 up have none): a byte's bit from a table, no variable
// shift a byte, four bytes a step.
[[gnu::always_inline]] inline std::uint64_t ByteMask(const std::uint8_t* p, std::size_t n) {
    std::uint64_t mask = 0;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) mask |= kByteBit[p[i]] | kByteBit[p[i + 1]] | kByteBit[p[i + 2]] | kByteBit[p[i + 3]];
    for (; i < n; ++i) mask |= kByteBit[p[i]];
    return mask;
}

// The set bits, inline: without a popcount instruction in the target std::popcount is a call.
[[gnu::always_inline]] inline int CountBits(std::uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

// Sorts the list: a list of distinct bytes below 64 (a hand of cards) is written back from its
// byte mask in order, which is what the library's sort gives it; any other goes to the library.
inline void SortBytes(std::vector<std::uint8_t>& list) {
    const std::size_t n = list.size();
    if (n < 2) return;
    const std::uint64_t mask = ByteMask(list.data(), n);
    if (CountBits(mask) == static_cast<int>(n)) {
        std::uint8_t* p = list.data();
        for (std::uint64_t rest = mask; rest != 0; rest &= rest - 1) *p++ = static_cast<std::uint8_t>(std::countr_zero(rest));
        return;
    }
    std::sort(list.begin(), list.end());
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
