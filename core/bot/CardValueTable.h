#pragma once
// Values a bot gives single cards for one decision, by card byte: a fixed table with a mark per
// card, read and written like a map of card to value (a new entry starts at 0).
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

class CardValueTable {
public:
    // A byte is always inside the table: the marks are read without bitset's range check.
    int& operator[](std::uint8_t card) {
        if (!set_[card]) {
            set_[card] = true;
            values_[card] = 0;
        }
        return values_[card];
    }
    std::size_t count(std::uint8_t card) const { return set_[card] ? 1 : 0; }
    int at(std::uint8_t card) const {
        if (!set_[card]) throw std::out_of_range("no value for this card");
        return values_[card];
    }
    // The value, or null when the card has none.
    const int* find(std::uint8_t card) const { return set_[card] ? &values_[card] : nullptr; }
    void clear() { set_.reset(); }
    bool empty() const { return set_.none(); }

private:
    std::array<int, 256> values_{};
    std::bitset<256> set_;
};
