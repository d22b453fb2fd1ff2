#pragma once
// VIP prices and the cancel refund, as the service computes them: the first-purchase list
// "SaleRoyalFirstTime" for a player who never had VIP, else the sale list "SaleRoyal", else the
// title data "VipCost", else the catalogue's "VIP0".."VIP3" items, else the built-in prices. A list
// shorter than four is not used.
#include <cstdint>
#include <string>

#include "platform/backend/ServiceContext.h"

namespace backend {

class VipPricing {
public:
    explicit VipPricing(ServiceContext& ctx) : ctx_(ctx) {}

    static constexpr int kDays[4] = {7, 30, 120, 365};
    static constexpr std::int64_t kBuiltIn[4] = {5000, 18000, 60000, 120000};

    std::int64_t Price(const std::string& player, int index);
    // The refund of cancelling now: half the unused share of today's price of the level held,
    // rounded down to ten, plus ten; 0 when the player is not VIP.
    std::int64_t Refund(const std::string& player);
    // Makes the player VIP at `index` for its duration, from the running membership's end when
    // there is one.
    void Grant(const std::string& player, int index);
    int Index(const std::string& player);

private:
    ServiceContext& ctx_;
};

}  // namespace backend
