/*
 * Handles the coin, catalogue and inventory requests, each acting on the player named in the call
 * rather than on one named in the body. Handlers check their arguments first and change the store
 * last, and a refusal is thrown as a ServiceError, which rolls the request's transaction back.
 * Coins leave a balance through SpendCoins, and purchased items enter the inventory through
 * AddInventoryItem.
 */
#include "platform/backend/Economy.h"

#include "platform/backend/Error.h"
#include "platform/backend/ErrorCode.h"
#include "platform/backend/PlayerRecords.h"
#include "platform/backend/Sql.h"

namespace backend {

namespace {
// A request that leaves the currency out passes, since the default is the coin itself.
void CheckCurrency(const Call& c) {
    if (ArgTextOr(c.body, "VirtualCurrency", kCoin) != kCoin) throw ServiceError(ErrorCode::InvalidParams, "the only currency is CN");
}
}  // namespace

// The handlers capture this, so the Economy object must outlive the table it registers in.
void Economy::Register(HandlerTable& t) {
    t.Add("SubtractUserVirtualCurrency", [this](Call& c) { return Subtract(c); });
    // Registered only to refuse, so a client gets NotAllowed for this name whatever it sends.
    t.Add("AddUserVirtualCurrency", [](Call&) -> Json {
        throw ServiceError(ErrorCode::NotAllowed, "coins are granted by the service's functions, not by the client");
    });
    t.Add("GetCatalogItems", [this](Call& c) { return GetCatalogItems(c); });
    t.Add("PurchaseItem", [this](Call& c) { return PurchaseItem(c); });
    t.Add("ConsumeItem", [this](Call& c) { return ConsumeItem(c); });
    t.Add("GetUserInventory", [this](Call& c) {
        PlayerRecords r(ctx_);
        return Json{{"Inventory", r.Inventory(c.player)}, {"VirtualCurrency", r.Currency(c.player)}};
    });
}

Json Economy::Subtract(Call& c) {
    CheckCurrency(c);
    long long amount = ArgInt(c.body, "Amount");
    // A negative amount would turn the subtraction into a grant, so zero and below are refused
    // before the balance is touched.
    if (amount <= 0) throw ServiceError(ErrorCode::InvalidParams, "the amount to subtract is positive");
    std::int64_t balance = ctx_.SpendCoins(c.player, amount);
    return {{"PlayFabId", c.player}, {"VirtualCurrency", kCoin}, {"BalanceChange", -amount}, {"Balance", balance}};
}

Json Economy::CatalogItemJson(const CatalogItem& i) {
    Json j{{"ItemId", i.itemId}, {"ItemClass", i.itemClass}, {"DisplayName", i.displayName}, {"CatalogVersion", i.catalog},
           {"VirtualCurrencyPrices", Json::object()}};
    if (i.price) j["VirtualCurrencyPrices"][kCoin] = *i.price;
    if (!i.bundle.empty()) j["Bundle"] = {{"BundledItems", i.bundle}};
    if (i.uses) j["Consumable"] = {{"UsageCount", *i.uses}};
    // Without a use count, Consumable does not exist yet; indexing the null value creates it as an
    // object, so a purely timed item carries just UsagePeriodDays.
    if (i.durationDays) j["Consumable"]["UsagePeriodDays"] = *i.durationDays;
    if (auto coins = i.PackCoins(); coins && (i.itemClass == "Shop" || i.itemClass == "Award")) j["Coins"] = *coins;
    return j;
}

Json Economy::GetCatalogItems(Call& c) {
    std::string catalog = ArgTextOr(c.body, "CatalogVersion", "ShopItems");
    Json items = Json::array();
    for (const auto& r : ctx_.store.Query(sql::CatalogItems, {catalog})) items.push_back(CatalogItemJson(CatalogItem::FromRow(catalog, r)));
    return {{"Catalog", std::move(items)}};
}

Json Economy::PurchaseItem(Call& c) {
    CheckCurrency(c);
    std::string catalog = ArgTextOr(c.body, "CatalogVersion", "ShopItems");
    std::string itemId = ArgText(c.body, "ItemId");
    long long price = ArgInt(c.body, "Price");
    auto item = ctx_.FindCatalogItem(catalog, itemId);
    if (!item) throw ServiceError(ErrorCode::ItemNotFound, "no item " + itemId + " in catalogue " + catalog);
    if (!item->price) throw ServiceError(ErrorCode::ItemNotFound, itemId + " is not for sale");
    // The client states the price it showed the player. If the catalogue has changed since, the
    // purchase fails instead of charging a different amount.
    if (price != *item->price)
        throw ServiceError(ErrorCode::WrongPrice, itemId + " costs " + std::to_string(*item->price) + " CN, not " + std::to_string(price));
    // The grants are worked out in full before any coin is spent. A plain item grants itself; a
    // bundle grants its parts but not itself. Parts are looked up in the same catalogue and only
    // one level deep, so a part that is a bundle is not opened.
    std::vector<CatalogItem> grants;
    if (item->bundle.empty()) grants.push_back(*item);
    for (const auto& id : item->bundle) {
        auto part = ctx_.FindCatalogItem(catalog, id);
        if (!part) throw ServiceError(ErrorCode::ItemNotFound, "bundle " + itemId + " holds the unknown item " + id);
        grants.push_back(*part);
    }
    std::int64_t balance = ctx_.SpendCoins(c.player, price);
    Json items = Json::array();
    for (std::size_t k = 0; k < grants.size(); ++k) {
        // The first grant carries the whole price and the rest 0, so the recorded prices add up to
        // what was paid: a three-part bundle at 900 is recorded as 900, 0, 0.
        std::string instance = ctx_.AddInventoryItem(c.player, grants[k], k == 0 ? price : 0);
        items.push_back(PlayerRecords::ItemJson(*ctx_.store.QueryOne(sql::InventoryItem, {c.player, instance})));
    }
    return {{"Items", std::move(items)}, {"Balance", balance}};
}

Json Economy::ConsumeItem(Call& c) {
    std::string instance = ArgText(c.body, "ItemInstanceId");
    long long count = ArgIntOr(c.body, "ConsumeCount", 1);
    if (count <= 0) throw ServiceError(ErrorCode::InvalidParams, "the count is positive");
    // The lookup includes the player, so another player's instance is reported as not found. The
    // delete and update below go by instance id alone and rely on this check.
    auto row = ctx_.store.QueryOne(sql::InventoryItem, {c.player, instance});
    if (!row) throw ServiceError(ErrorCode::ItemNotFound, "no such item in the inventory");
    // Column 5 holds the remaining uses; NULL marks an item that is not counted in uses.
    if (Store::IsNull((*row)[5])) throw ServiceError(ErrorCode::InvalidParams, "the item is not consumable");
    long long left = Store::Int((*row)[5]) - count;
    if (left < 0) throw ServiceError(ErrorCode::InvalidParams, "the item has fewer uses left");
    // The last use removes the row instead of leaving it at zero. With 3 uses, consuming 2 stores
    // 1, and consuming 3 deletes the item and answers 0.
    if (left == 0) ctx_.store.Execute(sql::DeleteInventoryItem, {instance});
    else ctx_.store.Execute(sql::SetRemainingUses, {std::int64_t(left), instance});
    return {{"ItemInstanceId", instance}, {"RemainingUses", left}};
}

}  // namespace backend
