/*
 * Serves the user data, title data and time calls. A write to user data passes through two checks,
 * one over the values and one over the removals, before the first change is stored; all of it
 * applies to the caller's own record. Keys the service keeps are refused by name or prefix, with a
 * narrow exception for removal. Reads go through the player records and may name another player.
 */
#include "platform/backend/PlayerData.h"

#include <set>

#include "platform/backend/Error.h"
#include "platform/backend/ErrorCode.h"
#include "platform/backend/Sql.h"

namespace backend {

namespace {
constexpr std::size_t kMaxKeysPerWrite = 50;
constexpr std::size_t kMaxKeyLength = 100;
// Counted in bytes, as std::string::size does, not in characters.
constexpr std::size_t kMaxValueLength = 300000;

bool StartsWith(const std::string& s, const char* head) { return s.rfind(head, 0) == 0; }
}  // namespace

bool PlayerData::IsServerOwned(const std::string& key) {
    static const std::set<std::string> exact = {"VipExpiry", "VipIndex", "Debug", "Deleted", "TransferFrom",
                                                "TransferTo", "ReferralTo", "LastTransferAccount",
                                                "ProfilePictureAccepted", "ProfilePicture",
                                                "PreviousNameChange"};
    // The prefixes cover whole families, such as "TierHokm" and "RewardCoinShelem"; a new client
    // key starting with one of them would be refused too.
    return exact.count(key) || StartsWith(key, "Tier") || StartsWith(key, "Reward") || StartsWith(key, "Stat_");
}

bool PlayerData::ClientMayRemove(const std::string& key) { return key == "RewardXPShelem" || key == "RewardXPHokm"; }

void PlayerData::Register(HandlerTable& t) {
    t.Add("UpdateUserData", [this](Call& c) { return UpdateUserData(c); });
    t.Add("GetUserData", [this](Call& c) { return GetUserData(c); });
    t.Add("GetTitleData", [this](Call& c) { return Json{{"Data", records_.TitleData(c.body.value("Keys", Json()))}}; });
    // The false lets this call through without a session, unlike the ones above.
    t.Add("GetTime", [this](Call&) { return Json{{"Time", ServiceClock::Format(ctx_.Now())}}; }, false);
}

Json PlayerData::UpdateUserData(Call& c) {
    const Json data = c.body.value("Data", Json::object());
    const Json remove = c.body.value("KeysToRemove", Json::array());
    if (!data.is_object() || !remove.is_array()) throw ServiceError(ErrorCode::InvalidParams, "Data is an object, KeysToRemove a list");
    std::string permission = ArgTextOr(c.body, "Permission", "Private");
    if (permission != "Public" && permission != "Private")
        throw ServiceError(ErrorCode::InvalidParams, "Permission is Public or Private");
    bool isPublic = permission == "Public";
    // Both lists share one limit: 30 values and 21 removals make 51 and are refused.
    if (data.size() + remove.size() > kMaxKeysPerWrite) throw ServiceError(ErrorCode::InvalidParams, "too many keys in one write");

    // Check everything before storing anything.
    for (auto& [key, value] : data.items()) {
        if (key.empty() || key.size() > kMaxKeyLength) throw ServiceError(ErrorCode::InvalidParams, "bad key");
        // A null value means removal, so {"RewardXPHokm": null} passes while {"RewardXPHokm": "5"}
        // is refused.
        if (IsServerOwned(key) && !(value.is_null() && ClientMayRemove(key)))
            throw ServiceError(ErrorCode::NotAllowed, "the key " + key + " is kept by the service");
        if (!value.is_null() && !value.is_string()) throw ServiceError(ErrorCode::InvalidParams, "values are texts");
        if (value.is_string() && value.get_ref<const std::string&>().size() > kMaxValueLength)
            throw ServiceError(ErrorCode::InvalidParams, "the value of " + key + " is too long");
    }
    for (const auto& k : remove) {
        if (!k.is_string()) throw ServiceError(ErrorCode::InvalidParams, "KeysToRemove holds texts");
        std::string key = k.get<std::string>();
        if (IsServerOwned(key) && !ClientMayRemove(key))
            throw ServiceError(ErrorCode::NotAllowed, "the key " + key + " is kept by the service");
    }
    for (auto& [key, value] : data.items()) {
        if (value.is_null()) ctx_.RemoveUserValue(c.player, key);
        else ctx_.PutUserValue(c.player, key, value.get<std::string>(), isPublic);
    }
    // Runs after the writes, so a key named in both Data and KeysToRemove ends up removed.
    for (const auto& k : remove) ctx_.RemoveUserValue(c.player, k.get<std::string>());
    // Raised once per accepted request, however many keys it changed, and before the version is
    // read for the answer.
    ctx_.BumpDataVersion(c.player);
    return {{"DataVersion", ctx_.DataVersion(c.player)}};
}

Json PlayerData::GetUserData(Call& c) {
    std::string id = ArgTextOr(c.body, "PlayFabId", c.player);
    // An empty id means the caller, the same as leaving the field out.
    if (id.empty()) id = c.player;
    if (!ctx_.FindAccount(id)) throw ServiceError(ErrorCode::AccountNotFound, "no player with that id");
    return {{"PlayFabId", id},
            {"Data", records_.UserData(id, id != c.player, c.body.value("Keys", Json()))},
            {"DataVersion", ctx_.DataVersion(id)}};
}

}  // namespace backend
