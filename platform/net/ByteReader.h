#pragma once
// Reader for what ByteWriter wrote. Every read is bounds-checked: a short or malformed frame
// raises DecodeError instead of reading past its end.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/net/Hashtable.h"
#include "platform/net/Value.h"

namespace net {

struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ByteReader {
public:
    explicit ByteReader(const std::vector<std::uint8_t>& data) : data_(data) {}

    std::uint8_t U8();
    bool Bool();
    std::int16_t I16() { return static_cast<std::int16_t>(Raw(2)); }
    std::int32_t I32() { return static_cast<std::int32_t>(Raw(4)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Raw(4)); }
    std::int64_t I64() { return static_cast<std::int64_t>(Raw(8)); }
    float F32();
    double F64();
    std::string Str();
    std::vector<std::uint8_t> Bytes();
    Value Val();
    Hashtable Table();

    std::size_t remaining() const { return data_.size() - pos_; }
    bool AtEnd() const { return pos_ == data_.size(); }
    // A count of items that each take at least minBytes: refuses counts the frame cannot hold.
    std::uint32_t Count(std::size_t minBytes = 1);

private:
    std::uint64_t Raw(int bytes);
    void Need(std::size_t n) const;
    const std::vector<std::uint8_t>& data_;
    std::size_t pos_ = 0;
};

}  // namespace net
