/*
 * Collects one message in a growing buffer, each call adding to its end, until Take hands the
 * bytes over. Nothing but Val records a type, so the order of calls is the format.
 */
#pragma once
// Little-endian binary writer for the wire format of the networking service.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/Hashtable.h"
#include "platform/net/Value.h"

namespace net {

class ByteWriter {
public:
    void U8(std::uint8_t v) { buf_.push_back(v); }
    void Bool(bool v) { U8(v ? 1 : 0); }
    // The unsigned cast keeps the bit pattern: -2 becomes 0xFFFE and is written FE FF.
    void I16(std::int16_t v) { Raw(static_cast<std::uint16_t>(v), 2); }
    void I32(std::int32_t v) { Raw(static_cast<std::uint32_t>(v), 4); }
    void U32(std::uint32_t v) { Raw(v, 4); }
    void I64(std::int64_t v) { Raw(static_cast<std::uint64_t>(v), 8); }
    void F32(float v);
    void F64(double v);
    void Str(const std::string& v);
    void Bytes(const std::vector<std::uint8_t>& v);
    void Val(const Value& v);
    void Table(const Hashtable& t);

    const std::vector<std::uint8_t>& data() const { return buf_; }
    // Moves the buffer out, so call it once the message is complete.
    std::vector<std::uint8_t> Take() { return std::move(buf_); }

private:
    void Raw(std::uint64_t v, int bytes);
    std::vector<std::uint8_t> buf_;
};

}  // namespace net
