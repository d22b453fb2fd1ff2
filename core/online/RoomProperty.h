#pragma once
// Checked reads of room and player properties. They come from other clients, so a value of the
// wrong type or outside its table is logged and read as absent instead of indexing anything.
#include <cstddef>
#include <optional>
#include <string>

#include "platform/net/Hashtable.h"

struct RoomProperty {
    // An integer 0..tableSize-1 under key; nothing (logged when present) otherwise.
    static std::optional<int> ReadIndex(const net::Hashtable& props, const std::string& key, std::size_t tableSize);
    // A seat number 0..3 under key ("Position", "ReserveSpot"); a negative value is no seat.
    static std::optional<int> ReadSeat(const net::Hashtable& props, const std::string& key);
    // A player level (an integer of 0 or more) under key.
    static std::optional<int> ReadLevel(const net::Hashtable& props, const std::string& key);
    static std::optional<bool> ReadBool(const net::Hashtable& props, const std::string& key);
    static std::optional<std::string> ReadString(const net::Hashtable& props, const std::string& key);
};
