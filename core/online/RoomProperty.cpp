/*
 * Reads typed values out of property tables that other members may have filled, so nothing about
 * their presence, type or range is assumed. Each public reader goes through ReadAs and then
 * applies its own range check; a value that fails comes back as nothing, leaving the caller to
 * choose the default.
 */
#include "core/online/RoomProperty.h"

#include "platform/engine/Log.h"

namespace {

// A missing or null property is normal and returns nothing silently; only a value of the wrong
// type is logged.
template <class T>
std::optional<T> ReadAs(const net::Hashtable& props, const std::string& key, const char* what) {
    if (!props.Contains(key)) return std::nullopt;
    const net::Value& v = props.Get(key);
    if (v.IsNull()) return std::nullopt;
    T out{};
    if (!v.TryGet(out)) {
        engine::Debug::LogError("Property \"" + key + "\" is not " + what + ": " + v.ToString());
        return std::nullopt;
    }
    return out;
}

}  // namespace

std::optional<int> RoomProperty::ReadIndex(const net::Hashtable& props, const std::string& key, std::size_t tableSize) {
    auto v = ReadAs<int>(props, key, "an integer");
    if (!v) return std::nullopt;
    // The negative test must come first, as -1 cast to an unsigned size would become a huge
    // number. A table size of 0 refuses every index.
    if (*v < 0 || static_cast<std::size_t>(*v) >= tableSize) {
        engine::Debug::LogError("Property \"" + key + "\" out of range: " + std::to_string(*v));
        return std::nullopt;
    }
    return v;
}

std::optional<int> RoomProperty::ReadSeat(const net::Hashtable& props, const std::string& key) {
    auto v = ReadAs<int>(props, key, "an integer");
    if (!v || *v < 0) return std::nullopt;  // a negative value marks no real seat
    if (*v > 3) {
        engine::Debug::LogError("Property \"" + key + "\" is no seat: " + std::to_string(*v));
        return std::nullopt;
    }
    return v;
}

std::optional<int> RoomProperty::ReadLevel(const net::Hashtable& props, const std::string& key) {
    auto v = ReadAs<int>(props, key, "an integer");
    if (!v) return std::nullopt;
    // There is no upper bound here, so a caller storing the level in a smaller type must limit it.
    if (*v < 0) {
        engine::Debug::LogError("Property \"" + key + "\" out of range: " + std::to_string(*v));
        return std::nullopt;
    }
    return v;
}

std::optional<bool> RoomProperty::ReadBool(const net::Hashtable& props, const std::string& key) {
    return ReadAs<bool>(props, key, "a bool");
}

std::optional<std::string> RoomProperty::ReadString(const net::Hashtable& props, const std::string& key) {
    return ReadAs<std::string>(props, key, "a text");
}
