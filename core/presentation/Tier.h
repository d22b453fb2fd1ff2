#pragma once
// The nine monthly league tiers, best first. The number is the suffix of a league board's name.
#include <optional>
#include <string_view>

enum class Tier : int {
    Diamond = 0,
    Ruby = 1,
    Emerald = 2,
    Amethyst = 3,
    Turquoise = 4,
    Lapis = 5,
    Peridot = 6,
    Amber = 7,
    Hematite = 8,
};

inline constexpr int TierCount = 9;

// "Diamond" ... "Hematite"; "" outside the enumeration.
std::string_view TierName(Tier tier);
std::optional<Tier> TierFromName(std::string_view name);
