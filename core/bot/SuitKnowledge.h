#pragma once
// What a bot has learnt of each seat's suits this round: the seat has played the suit, it failed
// to follow it, or nothing is known. A fixed table by seat and suit (NoSuits included, as a led
// suit can be none).
#include <array>
#include <cstdint>
#include <optional>

#include "core/cards/CardEnums.h"

class SuitKnowledge {
public:
    SuitKnowledge() { Clear(); }

    // A seat outside 0..3 or a suit outside Spades..NoSuits is ignored.
    void Set(int seat, Suits suit, bool has) {
        if (const int i = Index(seat, suit); i >= 0) known_[i] = has ? 1 : 0;
    }
    // Nothing when not known (or for a seat or suit out of range).
    std::optional<bool> Get(int seat, Suits suit) const {
        const int i = Index(seat, suit);
        if (i < 0 || known_[i] < 0) return std::nullopt;
        return known_[i] == 1;
    }
    // Known to hold the suit; known not to.
    bool Has(int seat, Suits suit) const {
        const int i = Index(seat, suit);
        return i >= 0 && known_[i] == 1;
    }
    bool Lacks(int seat, Suits suit) const {
        const int i = Index(seat, suit);
        return i >= 0 && known_[i] == 0;
    }
    // A bit per suit (Spades..NoSuits) the seat is known to lack; none for a seat out of range.
    unsigned LackedSuits(int seat) const {
        if (seat < 0 || seat >= 4) return 0;
        const std::int8_t* k = &known_[static_cast<std::size_t>(seat * kSuits)];
        static_assert(kSuits == 5);
        return unsigned{k[0] == 0} | unsigned{k[1] == 0} << 1 | unsigned{k[2] == 0} << 2 | unsigned{k[3] == 0} << 3 |
               unsigned{k[4] == 0} << 4;
    }
    void Clear() { known_.fill(-1); }
    bool Empty() const {
        for (std::int8_t k : known_)
            if (k >= 0) return false;
        return true;
    }

private:
    static constexpr int kSuits = kLastSuit + 1;
    static int Index(int seat, Suits suit) {
        const int s = static_cast<int>(suit);
        if (seat < 0 || seat >= 4 || s < 0 || s >= kSuits) return -1;
        return seat * kSuits + s;
    }
    std::array<std::int8_t, 4 * kSuits> known_{};
};
