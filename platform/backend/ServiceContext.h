#pragma once
// What every area of the service logic shares: the store, the clock, the options, and the small
// domain rules several areas apply (ids, accounts, user data, coins, grants, VIP, levels).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/Account.h"
#include "platform/backend/CatalogItem.h"
#include "platform/backend/ServiceClock.h"
#include "platform/backend/ServiceOptions.h"
#include "platform/backend/Store.h"

namespace backend {

inline constexpr const char* kCoin = "CN";

class ServiceContext {
public:
    ServiceContext(Store& store, ServiceClock& clock, const ServiceOptions& options)
        : store(store), clock(clock), options(options) {}

    Store& store;
    ServiceClock& clock;
    const ServiceOptions& options;

    double Now() const { return clock.Now(); }
    // 16 upper-case hex characters from the system's random source.
    static std::string NewId();
    // 64 hex characters.
    static std::string NewToken();

    std::optional<Account> FindAccount(const std::string& id);
    std::optional<Account> FindAccountByTitleId(const std::string& titleId);
    // The account, or PlayerNotFound.
    Account RequireAccount(const std::string& id);

    // ---- user data ----
    std::optional<std::string> UserValue(const std::string& player, const std::string& key);
    void PutUserValue(const std::string& player, const std::string& key, const std::string& value, bool isPublic);
    void RemoveUserValue(const std::string& player, const std::string& key);
    void BumpDataVersion(const std::string& player);
    std::int64_t DataVersion(const std::string& player);

    // ---- title data and settings ----
    std::optional<std::string> TitleValue(const std::string& key);
    // The comma-separated integers of a title-data key; empty when absent or malformed.
    std::vector<std::int64_t> TitleInts(const std::string& key);
    std::optional<std::string> Setting(const std::string& key);
    void PutSetting(const std::string& key, const std::string& value);

    // ---- coins ----
    std::int64_t Balance(const std::string& player);
    // Adds coins decided by the service; returns the new balance.
    std::int64_t AddCoins(const std::string& player, std::int64_t amount);
    // Takes coins, or InsufficientFunds and nothing taken; returns the new balance.
    std::int64_t SpendCoins(const std::string& player, std::int64_t amount);
    // Pays `amount` once per (player, reason): false, and nothing paid, when that reason was paid before.
    bool GrantOnce(const std::string& player, const std::string& reason, std::int64_t amount);

    // ---- catalogue and inventory ----
    std::optional<CatalogItem> FindCatalogItem(const std::string& catalog, const std::string& itemId);
    // Puts one instance of the item into the player's inventory; returns its instance id.
    std::string AddInventoryItem(const std::string& player, const CatalogItem& item, std::int64_t unitPrice);

    // ---- VIP and levels ----
    std::optional<double> VipExpiry(const std::string& player);
    bool IsVip(const std::string& player);
    int Level(const std::string& player, const std::string& game);  // "Shelem" or "Hokm"
    int MaxLevel(const std::string& player);
};

}  // namespace backend
