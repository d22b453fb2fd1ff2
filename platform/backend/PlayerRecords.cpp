/*
 * Turns store rows into the JSON records that clients receive about a player. Payload serves
 * combined requests: it tests the request's flags one by one and calls the other methods for the
 * sections wanted. Profile and AccountInfo apply self to their own fields, while Currency and
 * Inventory take no such argument and leave that decision to the caller. Rows are read by column
 * position, so a query's column order and the code here have to change together.
 */
#include "platform/backend/PlayerRecords.h"

#include <set>

#include "platform/backend/Sql.h"

namespace backend {

namespace {
// Only a real JSON true counts: a missing key, a number, the text "true" or an info that is no
// object all read as false.
bool Flag(const Json& info, const char* key) {
    auto it = info.is_object() ? info.find(key) : info.end();
    return it != info.end() && it->is_boolean() && it->get<bool>();
}
// Anything but an array, such as the default null, means no limit. An empty array therefore
// matches nothing, and entries that are not strings are skipped.
bool Wanted(const Json& keys, const std::string& key) {
    if (!keys.is_array()) return true;
    for (const auto& k : keys)
        if (k.is_string() && k.get<std::string>() == key) return true;
    return false;
}
// The length test comes first because the subtraction is unsigned and would wrap for a tail longer
// than s.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

// Matching is case-sensitive and by ending, so "MailApiKey" is secret while "ApiKeyHint" is not. A
// new secret needs one of these endings or an entry in the set.
bool PlayerRecords::IsSecretKey(const std::string& key) {
    static const std::set<std::string> secrets = {"EmailPassword", "ImageServerKey", "FeedbackKey", "FeedbackRelayKey"};
    return secrets.count(key) || EndsWith(key, "Password") || EndsWith(key, "Secret") || EndsWith(key, "ApiKey");
}

Json PlayerRecords::UserData(const std::string& player, bool publicOnly, const Json& keys) {
    Json out = Json::object();
    for (const auto& r : ctx_.store.Query(sql::UserDataOf, {player})) {
        bool isPublic = Store::Int(r[2]) != 0;
        // Private rows are dropped before the key filter, so a private key asked for by name is
        // simply absent from the result, with no error.
        if (publicOnly && !isPublic) continue;
        std::string key = Store::Text(r[0]);
        if (!Wanted(keys, key)) continue;
        out[key] = {{"Value", Store::Text(r[1])},
                    {"Permission", isPublic ? "Public" : "Private"},
                    {"LastUpdated", ServiceClock::Format(Store::Real(r[3]))}};
    }
    return out;
}

Json PlayerRecords::Statistics(const std::string& player, const Json& names) {
    Json out = Json::array();
    for (const auto& r : ctx_.store.Query(sql::StatisticsOf, {player})) {
        std::string name = Store::Text(r[0]);
        if (!Wanted(names, name)) continue;
        out.push_back({{"StatisticName", name}, {"Value", Store::Int(r[1])}, {"Version", Store::Int(r[2])}});
    }
    return out;
}

Json PlayerRecords::ItemJson(const StoreRow& r) {
    Json item{{"ItemInstanceId", Store::Text(r[0])},
              {"ItemId", Store::Text(r[1])},
              {"ItemClass", Store::Text(r[2])},
              {"DisplayName", Store::Text(r[3])},
              {"CatalogVersion", Store::Text(r[4])},
              {"PurchaseDate", ServiceClock::Format(Store::Real(r[7]))},
              {"UnitPrice", Store::Int(r[8])},
              {"UnitCurrency", kCoin}};
    // A null count or expiry leaves its field out; sending 0 would read as an item with no uses
    // left.
    if (!Store::IsNull(r[5])) item["RemainingUses"] = Store::Int(r[5]);
    if (!Store::IsNull(r[6])) item["Expiration"] = ServiceClock::Format(Store::Real(r[6]));
    return item;
}

Json PlayerRecords::Inventory(const std::string& player) {
    Json out = Json::array();
    for (const auto& r : ctx_.store.Query(sql::InventoryOf, {player})) out.push_back(ItemJson(r));
    return out;
}

Json PlayerRecords::Currency(const std::string& player) {
    Json out = Json::object();
    // The zero goes in first so that a player without a balance row still gets a coin entry; a
    // stored balance overwrites it.
    out[kCoin] = 0;
    for (const auto& r : ctx_.store.Query(sql::BalancesOf, {player})) out[Store::Text(r[0])] = Store::Int(r[1]);
    return out;
}

Json PlayerRecords::Profile(const Account& a, const Json& info, bool self) {
    Json p{{"PlayerId", a.id}, {"DisplayName", a.displayName}};
    if (self && Flag(info, "ContactEmails")) {
        // The owner who asks gets an empty array when no address is set, so the field itself is
        // still present.
        p["ContactEmailAddresses"] = Json::array();
        if (!a.contactEmail.empty()) p["ContactEmailAddresses"].push_back({{"EmailAddress", a.contactEmail}});
    }
    if (Flag(info, "BannedUntil") && a.bannedUntil) p["BannedUntil"] = ServiceClock::Format(*a.bannedUntil);
    if (Flag(info, "Locations")) {
        Json locations = Json::array();
        for (const auto& r : ctx_.store.Query(sql::LocationsOf, {a.id}))
            locations.push_back({{"CountryCode", Store::Text(r[0])}, {"LastLogin", ServiceClock::Format(Store::Real(r[1]))}});
        p["Locations"] = std::move(locations);
    }
    return p;
}

Json PlayerRecords::AccountInfo(const Account& a, bool self) {
    Json info{{"PlayFabId", a.id},
              {"Created", ServiceClock::Format(a.created)},
              {"TitleInfo",
               {{"DisplayName", a.displayName}, {"TitlePlayerAccount", {{"Id", a.titleId}, {"Type", "title_player_account"}}}}}};
    if (self) {
        info["Username"] = a.username;
        info["PrivateInfo"] = {{"Email", a.email}};
    }
    return info;
}

// The secret test does not depend on keys, so naming a secret key in the request does not bring it
// out.
Json PlayerRecords::TitleData(const Json& keys) {
    Json out = Json::object();
    for (const auto& r : ctx_.store.Query(sql::TitleData)) {
        std::string key = Store::Text(r[0]);
        if (IsSecretKey(key) || !Wanted(keys, key)) continue;
        out[key] = Store::Text(r[1]);
    }
    return out;
}

Json PlayerRecords::Payload(const Account& a, const Json& info, bool self) {
    Json p = Json::object();
    if (Flag(info, "Profile")) p["PlayerProfile"] = Profile(a, info, self);
    if (Flag(info, "AccountInfo")) p["AccountInfo"] = AccountInfo(a, self);
    if (Flag(info, "UserData")) {
        // For another player !self becomes publicOnly, which limits the section to public rows.
        p["UserData"] = UserData(a.id, !self);
        p["UserDataVersion"] = ctx_.DataVersion(a.id);
    }
    if (Flag(info, "Statistics")) p["PlayerStatistics"] = Statistics(a.id);
    // Coins and items are the owner's business.
    if (self && Flag(info, "Currency")) p["UserVirtualCurrency"] = Currency(a.id);
    if (self && Flag(info, "Inventory")) p["UserInventory"] = Inventory(a.id);
    if (Flag(info, "TitleData")) p["TitleData"] = TitleData();
    return p;
}

}  // namespace backend
