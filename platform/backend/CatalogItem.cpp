#include "platform/backend/CatalogItem.h"

#include "platform/backend/FriendTags.h"

namespace backend {

CatalogItem CatalogItem::FromRow(const std::string& catalog, const StoreRow& r) {
    CatalogItem i;
    i.catalog = catalog;
    i.itemId = Store::Text(r[0]);
    i.itemClass = Store::Text(r[1]);
    i.displayName = Store::Text(r[2]);
    if (!Store::IsNull(r[3])) i.price = Store::Int(r[3]);
    if (!Store::IsNull(r[4])) i.bundle = FriendTags::Split(Store::Text(r[4]));
    if (!Store::IsNull(r[5])) i.uses = Store::Int(r[5]);
    if (!Store::IsNull(r[6])) i.coins = Store::Int(r[6]);
    if (!Store::IsNull(r[7])) i.durationDays = Store::Real(r[7]);
    return i;
}

std::optional<std::int64_t> CatalogItem::PackCoins() const {
    if (coins) return coins;
    try {
        std::size_t used = 0;
        long long n = std::stoll(displayName, &used);
        if (used == displayName.size() && n > 0) return n;
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace backend
