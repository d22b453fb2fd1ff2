/*
 * Builds the starting catalogue in memory and writes it to the store one row per item. The
 * cosmetic items come from price lists, while the VIP, coin pack and mute entries are appended by
 * hand. One running position numbers the whole list, so the order of the blocks below is the
 * stored order.
 */
#include "platform/backend/DefaultCatalog.h"

#include "platform/backend/FriendTags.h"
#include "platform/backend/Sql.h"
#include "platform/backend/Store.h"

namespace backend {

std::vector<CatalogItem> DefaultCatalog::Items() {
    // The index in a price list becomes part of the item id, so BackGround3 costs 6000. Inserting
    // a price in the middle would move the later ids to other prices; append instead.
    static const std::vector<std::int64_t> backgrounds = {0, 2000, 4000, 6000, 9000, 13000, 18000, 24000, 30000, 37000};
    static const std::vector<std::int64_t> cardBacks = {0,     1000,  1500,  2000,  2500,  3000,  4000,  5000,  6000,
                                                        7000,  8000,  10000, 12000, 14000, 16000, 18000, 18000, 20000,
                                                        20000, 20000, 25000, 25000, 28000, 30000, 30000, 30000};
    static const std::vector<std::int64_t> cardFronts = {0, 5000, 7000, 17000, 23000, 28000, 32000, 37000, 45000, 50000, 60000, 60000};
    static const std::int64_t packs[] = {5000, 15000, 40000, 100000, 250000};
    std::vector<CatalogItem> items;
    int position = 0;
    // Captures position by reference, so numbering continues across classes: 10 backgrounds take 0
    // to 9, and CardBack0 gets 10.
    auto add = [&](const std::string& cls, const std::vector<std::int64_t>& prices) {
        for (std::size_t i = 0; i < prices.size(); ++i) {
            CatalogItem item;
            item.itemId = cls + std::to_string(i);
            item.itemClass = cls;
            item.displayName = item.itemId;
            item.price = prices[i];
            item.position = position++;
            items.push_back(item);
        }
    };
    add("BackGround", backgrounds);
    add("CardBack", cardBacks);
    add("CardFront", cardFronts);
    // No price is set here, and PurchaseItem refuses an item without one.
    for (int i = 0; i < 4; ++i)
        items.push_back({.itemId = "VIP" + std::to_string(i), .itemClass = "VIP", .displayName = "VIP" + std::to_string(i),
                         .position = position++});
    for (int i = 0; i < 5; ++i)
        items.push_back({.itemId = "CoinPack" + std::to_string(i + 1), .itemClass = "Shop", .displayName = std::to_string(packs[i]),
                         .coins = packs[i], .position = position++});
    items.push_back({.itemId = "Mute1", .itemClass = "Mute", .displayName = "Mute", .durationDays = 1.0, .position = position++});
    return items;
}

void DefaultCatalog::Seed(Store& store) {
    // The explicit return type is needed because the two returns differ in type. An unset optional
    // becomes SQL NULL, which keeps "no price" distinct from the price 0 of a free default.
    auto opt = [](const auto& o) -> StoreValue {
        if (!o) return nullptr;
        return *o;
    };
    for (const auto& i : Items()) {
        StoreValue bundle = nullptr;
        if (!i.bundle.empty()) bundle = FriendTags::Join(i.bundle);
        store.Execute(sql::PutCatalogItem, {i.catalog, i.itemId, i.itemClass, i.displayName, opt(i.price), bundle, opt(i.uses),
                                            opt(i.coins), opt(i.durationDays), std::int64_t(i.position)});
    }
}

}  // namespace backend
