/*
 * Turns a received frame back into typed values by moving one cursor forward over bytes the reader
 * does not own. Fixed-size reads go through Raw, while strings, byte arrays and tables first read
 * a count and test it against what is left. Calls must follow the order of the writes, since only
 * Val finds a type byte to go by.
 */
#include "platform/net/ByteReader.h"

#include <cstring>

namespace net {

void ByteReader::Need(std::size_t n) const {
    // Subtracting keeps the test from wrapping for a huge n, which pos_ + n could do; pos_ never
    // passes the size.
    if (n > data_.size() - pos_)
        throw DecodeError("frame too short: need " + std::to_string(n) + " bytes at " + std::to_string(pos_) +
                          " of " + std::to_string(data_.size()));
}

std::uint64_t ByteReader::Raw(int bytes) {
    Need(static_cast<std::size_t>(bytes));
    std::uint64_t v = 0;
    // The lowest byte comes first: 34 12 in hex gives 0x1234.
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(data_[pos_ + i]) << (8 * i);
    pos_ += static_cast<std::size_t>(bytes);
    return v;
}

std::uint8_t ByteReader::U8() { return static_cast<std::uint8_t>(Raw(1)); }

bool ByteReader::Bool() {
    std::uint8_t b = U8();
    if (b > 1) throw DecodeError("bad bool " + std::to_string(b));
    return b == 1;
}

float ByteReader::F32() {
    std::uint32_t bits = U32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

double ByteReader::F64() {
    std::uint64_t bits = Raw(8);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

std::uint32_t ByteReader::Count(std::size_t minBytes) {
    std::uint32_t n = U32();
    // With 20 bytes left and minBytes 5, a count of 4 passes and 5 throws, before a caller
    // allocates or loops on it.
    if (minBytes > 0 && n > remaining() / minBytes) throw DecodeError("count " + std::to_string(n) + " exceeds frame");
    return n;
}

std::string ByteReader::Str() {
    std::uint32_t n = Count(1);
    std::string s(reinterpret_cast<const char*>(data_.data() + pos_), n);
    pos_ += n;
    return s;
}

std::vector<std::uint8_t> ByteReader::Bytes() {
    std::uint32_t n = Count(1);
    std::vector<std::uint8_t> b(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                data_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
    pos_ += n;
    return b;
}

Value ByteReader::Val() {
    auto t = static_cast<Value::Type>(U8());
    switch (t) {
        case Value::Type::Null: return Value();
        case Value::Type::Bool: return Value(Bool());
        case Value::Type::Byte: return Value(U8());
        case Value::Type::Short: return Value(I16());
        case Value::Type::Int: return Value(I32());
        case Value::Type::Long: return Value(I64());
        case Value::Type::Float: return Value(F32());
        case Value::Type::Double: return Value(F64());
        case Value::Type::String: return Value(Str());
        case Value::Type::Bytes: return Value(Bytes());
    }
    throw DecodeError("unknown value type " + std::to_string(static_cast<int>(t)));
}

Hashtable ByteReader::Table() {
    std::uint32_t n = Count(5);  // a key length and a value type at least
    Hashtable t;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::string k = Str();
        // A key that occurs twice keeps its last value.
        t[k] = Val();
    }
    return t;
}

}  // namespace net
