/*
 * Converts between tier values and names by using the value as an index into one table, so the
 * names must stay in enum order.
 */
#include "core/presentation/Tier.h"

#include <array>

namespace {
constexpr std::array<std::string_view, TierCount> kTierNames{
    "Diamond", "Ruby", "Emerald", "Amethyst", "Turquoise", "Lapis", "Peridot", "Amber", "Hematite"};
}

std::string_view TierName(Tier tier) {
    int i = static_cast<int>(tier);
    // Checked before indexing: 8 gives "Hematite", while -1 and 9 give an empty view.
    if (i < 0 || i >= TierCount) return {};
    return kTierNames[static_cast<std::size_t>(i)];
}

std::optional<Tier> TierFromName(std::string_view name) {
    for (std::size_t i = 0; i < kTierNames.size(); ++i)
        if (kTierNames[i] == name) return static_cast<Tier>(i);
    return std::nullopt;
}
