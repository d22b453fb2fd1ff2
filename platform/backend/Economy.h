#pragma once
// Virtual currency "CN", the catalogue and the inventory. A client may spend its own coins (never
// below zero); adding coins is the service's, through server functions that compute the amount.
// A purchase is at the catalogue's price only, charge and grant in one transaction.
#include <string>

#include "platform/backend/Call.h"
#include "platform/backend/ServiceContext.h"

namespace backend {

class Economy {
public:
    explicit Economy(ServiceContext& ctx) : ctx_(ctx) {}
    void Register(HandlerTable& table);

    static Json CatalogItemJson(const CatalogItem& item);

private:
    Json Subtract(Call& c);
    Json GetCatalogItems(Call& c);
    Json PurchaseItem(Call& c);
    Json ConsumeItem(Call& c);

    ServiceContext& ctx_;
};

}  // namespace backend
