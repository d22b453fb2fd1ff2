#pragma once
// Flag emoji in clan names and chat texts become single private-use characters that the app's
// font draws as flags: a regional-indicator pair per region, the England, Scotland and Wales tag
// sequences and the pirate flag.
#include <string>
#include <utility>
#include <vector>

class CountryFlagMapper {
public:
    // Ordered: entries are replaced in this order, each on the result of the one before, so where
    // regional indicators of adjacent flags could pair up across their boundary the earlier entry
    // wins.
    static const std::vector<std::pair<std::string, std::string>>& FlagMap();
    // Every flag of the map replaced (ordinal, left to right, non-overlapping) by its glyph.
    static std::string FixFlags(const std::string& input);
};
