#pragma once
// The records the service hands out about a player (user data, statistics, inventory, coins,
// profile, account info, title data) and the combined sign-in payload built from them. Another
// player's view holds public data only.
#include <string>

#include "platform/backend/Account.h"
#include "platform/backend/Call.h"
#include "platform/backend/ServiceContext.h"

namespace backend {

class PlayerRecords {
public:
    explicit PlayerRecords(ServiceContext& ctx) : ctx_(ctx) {}

    // {key: {Value, Permission, LastUpdated}}; `keys` (an array) limits it when not null.
    Json UserData(const std::string& player, bool publicOnly, const Json& keys = nullptr);
    // [{StatisticName, Value, Version}]
    Json Statistics(const std::string& player, const Json& names = nullptr);
    // [item instance]
    Json Inventory(const std::string& player);
    // {"CN": balance}
    Json Currency(const std::string& player);
    // {PlayerId, DisplayName, ContactEmailAddresses?, BannedUntil?, Locations?}
    Json Profile(const Account& account, const Json& info, bool self);
    Json AccountInfo(const Account& account, bool self);
    // Title data without the service's secrets; `keys` limits it when not null.
    Json TitleData(const Json& keys = nullptr);
    // The combined payload asked for by an info request's flags.
    Json Payload(const Account& account, const Json& info, bool self);

    static Json ItemJson(const StoreRow& inventoryRow);
    // Keys that are secrets of the service and never leave it as title data.
    static bool IsSecretKey(const std::string& key);

private:
    ServiceContext& ctx_;
};

}  // namespace backend
