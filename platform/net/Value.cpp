/*
 * Reads and prints the variant inside a Value. Each TryGet probes the stored alternative and
 * leaves its output untouched when it returns false, so As can give the fallback instead. The
 * integer reads share one range-checked helper, while bool, text and bytes accept only their own
 * type.
 */
#include "platform/net/Value.h"

#include <limits>
#include <sstream>

namespace net {

namespace {
// Widening to 64 bits first lets one signed comparison serve every pair of widths: a stored int
// 200 reads as a byte, while 300 and -1 are refused.
template <class Storage, class To>
bool FitInteger(const Storage& v, To& out) {
    std::int64_t wide = 0;
    if (auto p = std::get_if<std::uint8_t>(&v)) wide = *p;
    else if (auto p = std::get_if<std::int16_t>(&v)) wide = *p;
    else if (auto p = std::get_if<std::int32_t>(&v)) wide = *p;
    else if (auto p = std::get_if<std::int64_t>(&v)) wide = *p;
    else return false;
    // Without this check the cast below would wrap, turning 300 into the byte 44.
    if (wide < static_cast<std::int64_t>(std::numeric_limits<To>::min()) ||
        wide > static_cast<std::int64_t>(std::numeric_limits<To>::max()))
        return false;
    out = static_cast<To>(wide);
    return true;
}
}  // namespace

const char* Value::TypeName(Type t) {
    switch (t) {
        case Type::Null: return "null";
        case Type::Bool: return "bool";
        case Type::Byte: return "byte";
        case Type::Short: return "short";
        case Type::Int: return "int";
        case Type::Long: return "long";
        case Type::Float: return "float";
        case Type::Double: return "double";
        case Type::String: return "string";
        case Type::Bytes: return "bytes";
    }
    // Reached only by a number cast to Type that matches no enumerator.
    return "?";
}

bool Value::TryGet(bool& out) const {
    if (auto p = std::get_if<bool>(&v_)) {
        out = *p;
        return true;
    }
    return false;
}
bool Value::TryGet(std::uint8_t& out) const { return FitInteger(v_, out); }
bool Value::TryGet(std::int16_t& out) const { return FitInteger(v_, out); }
bool Value::TryGet(std::int32_t& out) const { return FitInteger(v_, out); }
bool Value::TryGet(std::int64_t& out) const { return FitInteger(v_, out); }

bool Value::TryGet(float& out) const {
    if (auto p = std::get_if<float>(&v_)) out = *p;
    else if (auto p = std::get_if<double>(&v_)) out = static_cast<float>(*p);
    else return false;
    return true;
}

// Integers are not accepted: Value(3).AsDouble() gives the fallback 0, not 3.
bool Value::TryGet(double& out) const {
    if (auto p = std::get_if<double>(&v_)) out = *p;
    else if (auto p = std::get_if<float>(&v_)) out = *p;
    else return false;
    return true;
}

bool Value::TryGet(std::string& out) const {
    if (auto p = std::get_if<std::string>(&v_)) {
        out = *p;
        return true;
    }
    return false;
}

bool Value::TryGet(std::vector<std::uint8_t>& out) const {
    if (auto p = std::get_if<std::vector<std::uint8_t>>(&v_)) {
        out = *p;
        return true;
    }
    return false;
}

std::string Value::ToString() const {
    std::ostringstream s;
    // std::get throws on a mismatch, so the enumerators of Type must keep the order of the
    // variant's alternatives.
    switch (type()) {
        case Type::Null: return "null";
        case Type::Bool: return std::get<bool>(v_) ? "true" : "false";
        // The cast makes the stream print a number; a bare uint8_t of 65 would come out as "A".
        case Type::Byte: s << int(std::get<std::uint8_t>(v_)); break;
        case Type::Short: s << std::get<std::int16_t>(v_); break;
        case Type::Int: s << std::get<std::int32_t>(v_); break;
        case Type::Long: s << std::get<std::int64_t>(v_); break;
        // The stream's default precision is six significant digits, so 0.1234567 prints as
        // 0.123457.
        case Type::Float: s << std::get<float>(v_); break;
        case Type::Double: s << std::get<double>(v_); break;
        case Type::String: return std::get<std::string>(v_);
        case Type::Bytes: {
            s << '[';
            const auto& b = std::get<std::vector<std::uint8_t>>(v_);
            // The comma goes before each element but the first, so empty bytes print as "[]".
            for (std::size_t i = 0; i < b.size(); ++i) s << (i ? "," : "") << int(b[i]);
            s << ']';
            break;
        }
    }
    return s.str();
}

}  // namespace net
