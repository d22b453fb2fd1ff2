#pragma once
// Reads a game record's byte form field by field. Reading past the end fails and keeps failing,
// so a decoder can read every field and test ok() once at the end.
#include <cstdint>
#include <vector>

class RecordReader {
public:
    explicit RecordReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    bool Byte(std::uint8_t& out) {
        if (!ok_ || pos_ >= bytes_.size()) return ok_ = false;
        out = bytes_[pos_++];
        return true;
    }
    bool Int32(std::int32_t& out) {
        if (!ok_ || bytes_.size() - pos_ < 4) return ok_ = false;
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(bytes_[pos_++]) << (8 * i);
        out = static_cast<std::int32_t>(u);
        return true;
    }
    bool List(std::vector<std::uint8_t>& out) {
        std::uint8_t n = 0;
        if (!Byte(n)) return false;
        if (bytes_.size() - pos_ < n) return ok_ = false;
        out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                   bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return true;
    }
    bool ok() const { return ok_; }
    std::size_t position() const { return pos_; }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};
