#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/Store.h"

namespace backend {

// One item of a catalogue version.
struct CatalogItem {
    std::string catalog = "ShopItems";
    std::string itemId;  // e.g. "CardBack4", "VIP1", "CoinPack2"
    std::string itemClass;
    std::string displayName;
    std::optional<std::int64_t> price;     // in "CN"; none: not for sale
    std::vector<std::string> bundle;       // a bundle's item ids
    std::optional<std::int64_t> uses;      // consumable: uses granted
    std::optional<std::int64_t> coins;     // a coin pack's coins
    std::optional<double> durationDays;    // a timed item (a mute)
    int position = 0;                      // order in the catalogue

    // From a row of sql::CatalogItems.
    static CatalogItem FromRow(const std::string& catalog, const StoreRow& row);
    // The coins a coin pack or award pays: its coins field, else its display name read as a number.
    std::optional<std::int64_t> PackCoins() const;
};

}  // namespace backend
