/*
 * Appends values to the buffer in the layout ByteReader expects. Numbers go out through Raw,
 * lowest byte first, and variable-length data follows a 32-bit count, so the reader knows its
 * extent before touching it.
 */
#include "platform/net/ByteWriter.h"

#include <cstring>

namespace net {

void ByteWriter::Raw(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) buf_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ByteWriter::F32(float v) {
    std::uint32_t bits;
    // Copies the bit pattern, so no rounding takes place and the reader gets the same float back.
    std::memcpy(&bits, &v, 4);
    U32(bits);
}

void ByteWriter::F64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    Raw(bits, 8);
}

void ByteWriter::Str(const std::string& v) {
    U32(static_cast<std::uint32_t>(v.size()));
    buf_.insert(buf_.end(), v.begin(), v.end());
}

void ByteWriter::Bytes(const std::vector<std::uint8_t>& v) {
    U32(static_cast<std::uint32_t>(v.size()));
    buf_.insert(buf_.end(), v.begin(), v.end());
}

void ByteWriter::Val(const Value& v) {
    // The type byte goes first because the reader picks its branch by it; a Null value is this
    // byte alone.
    U8(static_cast<std::uint8_t>(v.type()));
    switch (v.type()) {
        case Value::Type::Null: break;
        case Value::Type::Bool: Bool(v.AsBool()); break;
        case Value::Type::Byte: U8(v.AsByte()); break;
        case Value::Type::Short: I16(v.AsShort()); break;
        case Value::Type::Int: I32(v.AsInt()); break;
        case Value::Type::Long: I64(v.AsLong()); break;
        case Value::Type::Float: F32(v.AsFloat()); break;
        case Value::Type::Double: F64(v.AsDouble()); break;
        case Value::Type::String: Str(v.AsString()); break;
        case Value::Type::Bytes: Bytes(v.AsBytes()); break;
    }
}

void ByteWriter::Table(const Hashtable& t) {
    U32(static_cast<std::uint32_t>(t.size()));
    // Entries go out in the table's own iteration order, key before value.
    for (const auto& [k, v] : t) {
        Str(k);
        Val(v);
    }
}

}  // namespace net
