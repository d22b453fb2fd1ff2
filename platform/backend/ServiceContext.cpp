/*
 * Wraps the shared SQL statements in small domain operations on accounts, user data, coins,
 * inventory and VIP. Apart from the references to store, clock and options it holds no state, so
 * each call reads or writes the store directly. The methods open no transaction of their own:
 * those that issue several statements rely on the caller's, such as the one ServiceCore::Handle
 * holds around a handler. Refusals leave as ServiceError, while plain lookups report absence with
 * an empty optional, zero or an empty list.
 */
#include "platform/backend/ServiceContext.h"

#include <sodium.h>

#include <sstream>

#include "platform/backend/Error.h"
#include "platform/backend/ErrorCode.h"
#include "platform/backend/Sql.h"

namespace backend {

namespace {
// Writes the high four bits of each byte first, so 0x4F becomes "4F" and n bytes give 2n
// characters.
std::string Hex(const unsigned char* bytes, std::size_t n) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}
}  // namespace

// Eight random bytes make the 16 characters. libsodium must be started first, which the
// ServiceCore constructor does before it builds any area.
std::string ServiceContext::NewId() {
    unsigned char b[8];
    randombytes_buf(b, sizeof b);
    return Hex(b, sizeof b);
}

std::string ServiceContext::NewToken() {
    unsigned char b[32];
    randombytes_buf(b, sizeof b);
    return Hex(b, sizeof b);
}

std::optional<Account> ServiceContext::FindAccount(const std::string& id) {
    auto row = store.QueryOne(sql::AccountById, {id});
    if (!row) return std::nullopt;
    return Account::FromRow(*row);
}

std::optional<Account> ServiceContext::FindAccountByTitleId(const std::string& titleId) {
    auto row = store.QueryOne(sql::AccountByTitleId, {titleId});
    if (!row) return std::nullopt;
    return Account::FromRow(*row);
}

// For callers that cannot go on without the account: the exception ends the handler, and
// ServiceCore::Handle turns it into the error reply.
Account ServiceContext::RequireAccount(const std::string& id) {
    auto a = FindAccount(id);
    if (!a) throw ServiceError(ErrorCode::PlayerNotFound, "no player with that id");
    return *a;
}

std::optional<std::string> ServiceContext::UserValue(const std::string& player, const std::string& key) {
    return store.QueryText(sql::UserDataValue, {player, key});
}

// Leaves the data version to the caller: BumpDataVersion is a separate step, so several values can
// be written under one bump.
void ServiceContext::PutUserValue(const std::string& player, const std::string& key, const std::string& value,
                                  bool isPublic) {
    store.Execute(sql::PutUserData, {player, key, value, std::int64_t(isPublic ? 1 : 0), Now()});
}

void ServiceContext::RemoveUserValue(const std::string& player, const std::string& key) {
    store.Execute(sql::DeleteUserData, {player, key});
}

void ServiceContext::BumpDataVersion(const std::string& player) { store.Execute(sql::BumpDataVersion, {player}); }

std::int64_t ServiceContext::DataVersion(const std::string& player) {
    return store.QueryInt(sql::DataVersion, {player}).value_or(0);
}

std::optional<std::string> ServiceContext::TitleValue(const std::string& key) {
    return store.QueryText(sql::TitleDataValue, {key});
}

// All or nothing: "10, 20 ,30" gives 10, 20 and 30, but "10,,20" or "10,x" gives an empty list,
// not the part read so far. stoll skips leading spaces itself, and the inner loop skips trailing
// ones. Callers cannot tell a missing key from a malformed one.
std::vector<std::int64_t> ServiceContext::TitleInts(const std::string& key) {
    std::vector<std::int64_t> out;
    auto v = TitleValue(key);
    if (!v) return out;
    std::stringstream ss(*v);
    std::string part;
    while (std::getline(ss, part, ',')) {
        try {
            std::size_t used = 0;
            long long n = std::stoll(part, &used);
            while (used < part.size() && part[used] == ' ') ++used;
            if (used != part.size()) return {};
            out.push_back(n);
        } catch (...) {
            return {};
        }
    }
    return out;
}

std::optional<std::string> ServiceContext::Setting(const std::string& key) { return store.QueryText(sql::GetSetting, {key}); }

void ServiceContext::PutSetting(const std::string& key, const std::string& value) {
    store.Execute(sql::PutSetting, {key, value});
}

std::int64_t ServiceContext::Balance(const std::string& player) {
    return store.QueryInt(sql::Balance, {player, std::string(kCoin)}).value_or(0);
}

std::int64_t ServiceContext::AddCoins(const std::string& player, std::int64_t amount) {
    // A negative grant would take coins without the funds check that SpendCoins makes, so it is
    // refused here.
    if (amount < 0) throw ServiceError(ErrorCode::InvalidParams, "negative grant");
    store.Execute(sql::AddBalance, {player, std::string(kCoin), amount});
    return Balance(player);
}

std::int64_t ServiceContext::SpendCoins(const std::string& player, std::int64_t amount) {
    if (amount < 0) throw ServiceError(ErrorCode::InvalidParams, "negative amount");
    // Spending nothing returns early, so a price of zero is never refused for lack of funds.
    if (amount == 0) return Balance(player);
    // Check and subtraction are one statement, with the amount passed once to subtract and once to
    // compare. Zero changed rows means the balance did not cover it, and no separate read can go
    // stale in between.
    if (store.Execute(sql::SubtractBalance, {amount, player, std::string(kCoin), amount}) == 0)
        throw ServiceError(ErrorCode::InsufficientFunds, "not enough coins");
    return Balance(player);
}

// The grant row is inserted before any coins move, and zero inserted rows means the reason is
// already taken. Row and coins are two statements, so they need the caller's transaction to stand
// or fall together. An amount of 0 still records the reason, which later calls then find used.
bool ServiceContext::GrantOnce(const std::string& player, const std::string& reason, std::int64_t amount) {
    if (store.Execute(sql::InsertGrant, {player, reason, amount, Now()}) == 0) return false;
    if (amount > 0) AddCoins(player, amount);
    return true;
}

std::optional<CatalogItem> ServiceContext::FindCatalogItem(const std::string& catalog, const std::string& itemId) {
    auto row = store.QueryOne(sql::CatalogItem, {catalog, itemId});
    if (!row) return std::nullopt;
    return CatalogItem::FromRow(catalog, *row);
}

std::string ServiceContext::AddInventoryItem(const std::string& player, const CatalogItem& item, std::int64_t unitPrice) {
    std::string instance = NewId();
    // Null stands for no limit: an item without a use count or duration stores null there. A
    // duration of 30 days puts the expiry 2592000 seconds after now.
    StoreValue uses = nullptr, expiration = nullptr;
    if (item.uses) uses = *item.uses;
    if (item.durationDays) expiration = Now() + *item.durationDays * 86400.0;
    store.Execute(sql::InsertInventory, {instance, player, item.itemId, item.itemClass, item.displayName, item.catalog, uses,
                                         expiration, Now(), unitPrice});
    return instance;
}

// An unreadable stored date gives the same empty result as a missing one, so IsVip treats both as
// no VIP.
std::optional<double> ServiceContext::VipExpiry(const std::string& player) {
    auto v = UserValue(player, "VipExpiry");
    if (!v) return std::nullopt;
    return ServiceClock::Parse(*v);
}

bool ServiceContext::IsVip(const std::string& player) {
    auto e = VipExpiry(player);
    // Strictly later: at the very second of expiry VIP has ended.
    return e && *e > Now();
}

// Missing, non-numeric or out-of-range text counts as level 0. stoi stops at the first character
// that is not a digit, so "12a" reads as 12.
int ServiceContext::Level(const std::string& player, const std::string& game) {
    auto v = UserValue(player, game + "_Level");
    if (!v) return 0;
    try {
        return std::stoi(*v);
    } catch (...) {
        return 0;
    }
}

int ServiceContext::MaxLevel(const std::string& player) { return std::max(Level(player, "Shelem"), Level(player, "Hokm")); }

}  // namespace backend
