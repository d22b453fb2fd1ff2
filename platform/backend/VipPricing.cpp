/*
 * Computes prices, refunds and membership periods from title data, the catalogue and two stored
 * player values, "VipExpiry" and "VipIndex". Grant writes both values; Price looks only at whether
 * an expiry was ever stored, while Refund needs one still ahead.
 */
#include "platform/backend/VipPricing.h"

#include <algorithm>

namespace backend {

std::int64_t VipPricing::Price(const std::string& player, int index) {
    // An index outside the range gets the nearest level's built-in price: -1 gives 5000 and 7
    // gives 120000.
    if (index < 0 || index > 3) return kBuiltIn[std::clamp(index, 0, 3)];
    auto i = static_cast<std::size_t>(index);
    if (!ctx_.UserValue(player, "VipExpiry")) {
        auto first = ctx_.TitleInts("SaleRoyalFirstTime");
        if (first.size() >= 4) return first[i];
    }
    auto sale = ctx_.TitleInts("SaleRoyal");
    if (sale.size() >= 4) return sale[i];
    auto cost = ctx_.TitleInts("VipCost");
    if (cost.size() >= 4) return cost[i];
    if (auto item = ctx_.FindCatalogItem("ShopItems", "VIP" + std::to_string(index)); item && item->price) return *item->price;
    return kBuiltIn[i];
}

int VipPricing::Index(const std::string& player) {
    auto v = ctx_.UserValue(player, "VipIndex");
    if (!v) return 0;
    try {
        return std::stoi(*v);
    } catch (...) {
        return 0;
    }
}

std::int64_t VipPricing::Refund(const std::string& player) {
    auto expiry = ctx_.VipExpiry(player);
    double now = ctx_.Now();
    if (!expiry || *expiry <= now) return 0;
    int index = Index(player);
    std::int64_t price = Price(player, index);
    double duration = kDays[std::clamp(index, 0, 3)];
    double left = (*expiry - now) / 86400.0;
    // Extended memberships can have more than one period left. The cap keeps the refund under half
    // of one period's price.
    if (left > duration) left = duration - 0.01;
    auto amount = static_cast<std::int64_t>(left / duration * 0.5 * static_cast<double>(price));
    // With 15 of 30 days left at 18000, the amount is 0.5 * 0.5 * 18000 = 4500, and this line
    // returns 4510.
    return (amount + 10) / 10 * 10;
}

void VipPricing::Grant(const std::string& player, int index) {
    double now = ctx_.Now();
    auto expiry = ctx_.VipExpiry(player);
    // A running membership is extended from its end; a lapsed or missing one starts now. The index
    // must be 0 to 3, since it picks the duration unclamped.
    double base = expiry && *expiry > now ? *expiry : now;
    ctx_.PutUserValue(player, "VipExpiry", ServiceClock::Format(base + kDays[index] * 86400.0), true);
    ctx_.PutUserValue(player, "VipIndex", std::to_string(index), true);
    ctx_.BumpDataVersion(player);
}

}  // namespace backend
