#pragma once
// "GetVipOffer": what the VIP screen shows, as the service will charge and refund it: today's
// price of each level for the caller and the refund a cancellation would pay now.
#include "platform/backend/Call.h"
#include "platform/backend/ServiceContext.h"

namespace backend {

class VipOffer {
public:
    static void Register(FunctionTable& functions, ServiceContext& ctx);
    // {Prices [4], Refund, Vip, VipIndex, NewVipBuyer}
    static Json Offer(ServiceContext& ctx, const std::string& player);
};

}  // namespace backend
