#pragma once
// One property or call argument: null, bool, byte, short, int, long, float, double, text or bytes.
// The type travels with the value, so a byte sent is a byte received.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace net {

class Value {
public:
    enum class Type : std::uint8_t { Null, Bool, Byte, Short, Int, Long, Float, Double, String, Bytes };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v) : v_(v) {}
    Value(std::uint8_t v) : v_(v) {}
    Value(std::int16_t v) : v_(v) {}
    Value(std::int32_t v) : v_(v) {}
    Value(std::int64_t v) : v_(v) {}
    Value(float v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(const char* v) : v_(std::string(v ? v : "")) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(std::vector<std::uint8_t> v) : v_(std::move(v)) {}

    Type type() const { return static_cast<Type>(v_.index()); }
    bool IsNull() const { return type() == Type::Null; }
    static const char* TypeName(Type t);

    // Reads that never lose information: integers of any width convert when the value fits,
    // float and double read each other; everything else must match its type exactly.
    bool TryGet(bool& out) const;
    bool TryGet(std::uint8_t& out) const;
    bool TryGet(std::int16_t& out) const;
    bool TryGet(std::int32_t& out) const;
    bool TryGet(std::int64_t& out) const;
    bool TryGet(float& out) const;
    bool TryGet(double& out) const;
    bool TryGet(std::string& out) const;
    bool TryGet(std::vector<std::uint8_t>& out) const;

    template <class T>
    T As(T fallback = T{}) const {
        T out{};
        return TryGet(out) ? out : fallback;
    }
    bool AsBool(bool fallback = false) const { return As<bool>(fallback); }
    std::uint8_t AsByte(std::uint8_t fallback = 0) const { return As<std::uint8_t>(fallback); }
    std::int16_t AsShort(std::int16_t fallback = 0) const { return As<std::int16_t>(fallback); }
    int AsInt(int fallback = 0) const { return As<std::int32_t>(fallback); }
    std::int64_t AsLong(std::int64_t fallback = 0) const { return As<std::int64_t>(fallback); }
    float AsFloat(float fallback = 0) const { return As<float>(fallback); }
    double AsDouble(double fallback = 0) const { return As<double>(fallback); }
    std::string AsString(const std::string& fallback = {}) const { return As<std::string>(fallback); }
    std::vector<std::uint8_t> AsBytes() const { return As<std::vector<std::uint8_t>>(); }

    // For logs: the value as text ("null", "true", "90", "[1,2,3]"...).
    std::string ToString() const;

    bool operator==(const Value& o) const { return v_ == o.v_; }
    bool operator!=(const Value& o) const { return !(*this == o); }

private:
    std::variant<std::monostate, bool, std::uint8_t, std::int16_t, std::int32_t, std::int64_t, float, double,
                 std::string, std::vector<std::uint8_t>>
        v_;
};

}  // namespace net
