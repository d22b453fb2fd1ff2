/*
 * Builds the reply to "GetVipOffer" by asking VipPricing, so the screen shows figures from the
 * same code that computes refunds.
 */
#include "platform/backend/VipOffer.h"

#include "platform/backend/VipPricing.h"

namespace backend {

void VipOffer::Register(FunctionTable& functions, ServiceContext& ctx) {
    // The handler keeps a reference to the context, which must therefore outlive the function
    // table.
    functions.Add("GetVipOffer", [&ctx](FunctionCall& f) { return Offer(ctx, f.call.player); });
}

Json VipOffer::Offer(ServiceContext& ctx, const std::string& player) {
    VipPricing vip(ctx);
    Json prices = Json::array();
    for (int i = 0; i < 4; ++i) prices.push_back(vip.Price(player, i));
    const bool member = ctx.IsVip(player);
    // NewVipBuyer repeats the test Price makes for the first-purchase list: a lapsed member still
    // has a stored "VipExpiry" and is not new.
    return {{"Prices", std::move(prices)},
            {"Refund", member ? vip.Refund(player) : 0},
            {"Vip", member},
            {"VipIndex", vip.Index(player)},
            {"NewVipBuyer", !ctx.UserValue(player, "VipExpiry").has_value()}};
}

}  // namespace backend
