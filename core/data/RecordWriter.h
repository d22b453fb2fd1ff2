#pragma once
// Appends the fields of a game record's byte form: unsigned bytes, little-endian signed 32-bit
// totals, and lists as a count byte followed by the card bytes.
#include <cstdint>
#include <vector>

class RecordWriter {
public:
    void Byte(std::uint8_t b) { bytes_.push_back(b); }
    void Int32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<std::uint8_t>(u >> shift));
    }
    // The count keeps only the low 8 bits of the length, as the format has it.
    void List(const std::vector<std::uint8_t>& cards) {
        bytes_.push_back(static_cast<std::uint8_t>(cards.size() & 0xFF));
        const std::size_t n = cards.size() & 0xFF;
        bytes_.insert(bytes_.end(), cards.begin(), cards.begin() + static_cast<std::ptrdiff_t>(n));
    }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};
