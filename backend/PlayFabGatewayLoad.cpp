// The gateway's player data: the load of the combined profile, the title data, the server clock
// and the profile fetch.
#include <algorithm>
#include <charconv>
#include <exception>
#include <sstream>

#include "backend/PlayFabGateway.h"
#include "core/constants/Keys.h"
#include "core/presentation/Localization.h"
#include "core/util/Utils.h"
#include "platform/backend/ErrorCode.h"
#include "platform/backend/ServiceClock.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/web/Base64.h"
#include "platform/web/Texture.h"

namespace {

using Json = nlohmann::json;
using engine::Debug;

// Stands in for the last rename time when the player data has no "PreviousNameChange" entry.
constexpr const char* kDefaultNameChange = "2000-05-01T00:00:00.0000000";

// The text value of a user-data entry ({key: {Value, Permission, ...}}); none when absent.
std::optional<std::string> Entry(const Json& userData, const std::string& key) {
    // The result has two kinds of nothing: none when the key is absent, and an empty text when the
    // key exists but carries no text value. Has and the load steps rely on telling them apart.
    if (!userData.is_object()) return std::nullopt;
    auto it = userData.find(key);
    if (it == userData.end()) return std::nullopt;
    if (it->is_object()) {
        auto v = it->find("Value");
        if (v != it->end() && v->is_string()) return v->get<std::string>();
        return std::string();
    }
    if (it->is_string()) return it->get<std::string>();
    return std::string();
}

// Tests presence, not meaning: an entry whose value is "false" or empty still counts as there.
bool Has(const Json& userData, const std::string& key) { return Entry(userData, key).has_value(); }

// A whole number of the player data; a malformed one is reported and reads as the fallback.
long long Number(const std::string& key, const std::string& text, long long fallback = 0) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be consumed, so "12" gives 12 while "12a", " 12" and an empty text give
    // the fallback. A number too large for long long also fails here instead of wrapping.
    if (ec != std::errc() || p != end) {
        Debug::LogWarning("Player data \"" + key + "\" is not a whole number: " + text);
        return fallback;
    }
    return value;
}

// An absent entry gives the fallback silently; a malformed or oversized one gives it with a
// warning.
int IntEntry(const Json& userData, const std::string& key, int fallback = 0) {
    auto text = Entry(userData, key);
    if (!text) return fallback;
    const long long v = Number(key, *text, fallback);
    // Number works in long long, so a value such as 3000000000 parses well but does not fit an
    // int. Without this test the cast below would change it.
    if (v < INT32_MIN || v > INT32_MAX) {
        Debug::LogWarning("Player data \"" + key + "\" is out of range: " + *text);
        return fallback;
    }
    return static_cast<int>(v);
}

std::optional<Tier> TierEntry(const Json& userData, const std::string& key) {
    auto text = Entry(userData, key);
    if (!text) return std::nullopt;
    // The fallback of -1 sends a malformed number into the range test below, so it ends as none
    // instead of passing for tier 0.
    const long long v = Number(key, *text, -1);
    if (v < 0 || v >= TierCount) {
        Debug::LogWarning("Player data \"" + key + "\" is not a tier: " + *text);
        return std::nullopt;
    }
    return static_cast<Tier>(v);
}

// Utils::ToUtc for a player-data time; a text that is no time is reported and gives none.
std::optional<PlayFabGateway::TimePoint> TimeEntry(const std::string& key, const std::string& text) {
    try {
        return Utils::ToUtc(text);
    } catch (const std::exception& e) {
        Debug::LogWarning("Player data \"" + key + "\" is not a time: " + e.what());
        return std::nullopt;
    }
}

// Throws on text that is not Base64, on an empty result and on an image that does not decode, and
// never returns null. The caller must catch, as LoadPayload does.
ui::TexturePtr DecodePicture(const std::string& base64) {
    auto bytes = web::Base64::Decode(base64);
    if (!bytes || bytes->empty()) throw std::invalid_argument("the picture is not Base64 text");
    web::Texture decoded;
    if (!decoded.LoadImage(*bytes)) throw std::invalid_argument("the picture does not decode: " + decoded.error());
    auto t = std::make_shared<ui::Texture>();
    t->width = decoded.width();
    t->height = decoded.height();
    t->rgba = decoded.pixels();
    return t;
}

}  // namespace

// An absent field reads as 0 without a warning, a malformed one as 0 with a warning, so the caller
// cannot tell either from a stored 0.
long long PlayFabGateway::GetLongValue(const Json& userData, const std::string& field) {
    auto text = Entry(userData, field);
    if (!text) return 0;
    return Number(field, *text);
}

void PlayFabGateway::LoadPlayerData(const Json& payload) {
    if (!payload.is_object() || payload.empty()) {
        // A load without a payload (a registration answers with none) would read every entry as
        // missing: fetch the full profile instead, which loads it.
        if (PlayFabID.empty()) {
            Debug::LogWarning("No player data to load and no player signed in");
            return;
        }
        Debug::Log("No player data came with the answer; fetching the profile of " + PlayFabID);
        // The answer goes from GetPlayerInfo straight to LoadPayload, not back through this
        // method, so a profile that comes back empty ends in a warning and not in an endless
        // fetch.
        GetPlayerInfo(PlayFabID);
        return;
    }
    LoadPayload(payload);
}

// Some values are gathered in the locals data and stats and replace the old ones together near the
// end; the others are written to the gateway as they are read. Many of those change only when
// their entry is present, so a repeated load keeps the earlier value of a missing one. The
// inventory has to be read first, because ConsumeVipItem searches it at the end.
void PlayFabGateway::LoadPayload(const Json& payload) {
    const Json userData = payload.value("UserData", Json::object());

    // 2. Inventory and the chat mute.
    Items.clear();
    for (const auto& item : payload.value("UserInventory", Json::array())) {
        if (!item.is_object()) continue;
        ItemInstance i;
        i.ItemId = item.value("ItemId", std::string());
        i.ItemInstanceId = item.value("ItemInstanceId", std::string());
        i.ItemClass = item.value("ItemClass", std::string());
        i.DisplayName = item.value("DisplayName", std::string());
        // A missing "Expiration" is passed on as a null Json, and the parsed result is optional,
        // so an item may have no expiry.
        i.Expiration = ParseServiceTime(item.value("Expiration", Json()));
        if (auto uses = item.find("RemainingUses"); uses != item.end() && uses->is_number_integer())
            i.RemainingUses = uses->get<int>();
        // The mute takes its end from the item. If that item has no expiry, MuteExpiration is
        // empty and GetQuietDuration answers none although Mute is set.
        if (i.ItemClass == "Mute") {
            Mute = true;
            MuteExpiration = i.Expiration;
        }
        Items.push_back(std::move(i));
    }

    // 3, 4.
    if (Has(userData, "Debug")) DebugMode = true;
    PlayFabData data;
    const Json currency = payload.value("UserVirtualCurrency", Json::object());
    if (auto cn = currency.find("CN"); cn != currency.end() && cn->is_number_integer()) data.Coin = cn->get<int>();

    // 5.
    std::string loaded = "Player data of " + PlayFabID + ":";
    for (const auto& [key, value] : userData.items()) {
        // The picture is Base64 image text and would flood the log line.
        if (key == "ProfilePicture") continue;
        loaded += "\n" + key + " = " + Entry(userData, key).value_or("");
    }
    loaded += "\nCoins: " + std::to_string(data.Coin);
    Debug::Log(loaded);

    // 6.
    if (auto imposed = Entry(userData, "NewName")) {
        // An imposed name wins over the one in the profile: this call sets NickName, syncs and
        // sends the name to the service. The profile branch is then skipped, so Locations also
        // stay as they were on this load.
        UpdateUserDisplayName(*imposed);
    } else if (auto profile = payload.find("PlayerProfile"); profile != payload.end() && profile->is_object()) {
        NickName = profile->value("DisplayName", std::string());
        Locations.clear();
        for (const auto& l : profile->value("Locations", Json::array()))
            if (l.is_object()) Locations.push_back({l.value("CountryCode", std::string())});
        SyncStatics();
    }

    // 7 to 12. The service charges for a rename once it keeps the time of one, so the free
    // change follows that entry on every load, whoever made the change.
    if (auto change = Entry(userData, "PreviousNameChange")) {
        data.PreviousNameChange = *change;
        FreeChangeName = false;
    } else {
        data.PreviousNameChange = kDefaultNameChange;
        FreeChangeName = true;
    }
    data.LastRewardTime = Entry(userData, "LastRewardTime").value_or("");
    data.LastRewardValue = IntEntry(userData, "LastRewardValue");
    // The XP entry decides for both values: a level without XP beside it is not read. The Hokm
    // pair works the same way.
    if (Has(userData, "Shelem_XP")) {
        data.ShelemXP = IntEntry(userData, "Shelem_XP");
        data.ShelemLevel = IntEntry(userData, "Shelem_Level");
    }
    if (Has(userData, "Hokm_XP")) {
        data.HokmXP = IntEntry(userData, "Hokm_XP");
        data.HokmLevel = IntEntry(userData, "Hokm_Level");
    }
    // Missing XP alone does not make a player new; there must also be no coins. A player with 50
    // coins and no XP entry is therefore not marked as newly created.
    if (!Has(userData, "Hokm_XP") && !Has(userData, "Shelem_XP")) {
        Debug::Log("XP and Level not found in Player Data");
        if (data.Coin == 0) NewlyCreated = true;
    }
    if (Has(userData, "RewardXPShelem")) RewardXPShelem = IntEntry(userData, "RewardXPShelem");
    if (Has(userData, "RewardXPHokm")) RewardXPHokm = IntEntry(userData, "RewardXPHokm");
    if (Has(userData, "RewardCoinShelem")) RewardCoinShelem = IntEntry(userData, "RewardCoinShelem");
    if (Has(userData, "RewardCoinHokm")) RewardCoinHokm = IntEntry(userData, "RewardCoinHokm");
    data.ReferralTo = Has(userData, "ReferralTo");

    // 13.
    if (auto accepted = Entry(userData, "ProfilePictureAccepted")) {
        // The entry has three outcomes: "Y" loads the picture, any other value loads nothing, and
        // an absent entry grants the free picture change.
        if (*accepted == "Y") {
            if (auto picture = Entry(userData, "ProfilePicture")) {
                // Decoding throws before the assignment happens, so a bad picture leaves the
                // current ProfilePicture in place and the rest of the load still runs.
                try {
                    ProfilePicture = DecodePicture(*picture);
                } catch (const std::exception& e) {
                    Debug::LogError(std::string("The profile picture could not be loaded: ") + e.what());
                }
            }
        }
    } else {
        FreeChangePicture = true;
    }

    // 14, 15.
    if (auto t = TierEntry(userData, "TierShelem")) TierShelem = *t;
    // A missing or invalid tier leaves the current one as it is.
    if (auto t = TierEntry(userData, "TierHokm")) TierHokm = *t;
    if (Has(userData, "TransferTo")) ShowPanel.Raise(Words().Translate("MobileTransferMode"));

    // 16, 17, 18.
    Stats stats;
    // These counters start from a fresh Stats on each load, so a missing entry resets its counter
    // to 0 instead of keeping the old figure.
    stats.DoublePlus = GetLongValue(userData, "Stat_DoublePlus");
    stats.Plus = GetLongValue(userData, "Stat_Plus");
    stats.Minus = GetLongValue(userData, "Stat_Minus");
    stats.DoubleMinus = GetLongValue(userData, "Stat_DoubleMinus");
    stats.PlusMinus = GetLongValue(userData, "Stat_PlusMinus");
    stats.NoAction = GetLongValue(userData, "Stat_NoAction");
    if (Has(userData, "NumberOfKicks")) NumberOfKicks = IntEntry(userData, "NumberOfKicks");
    data.TransferFrom = Entry(userData, "TransferFrom").value_or("");
    if (auto recent = Entry(userData, "RecentOpponents")) {
        RecentOpponents.clear();
        std::string joined;
        std::stringstream in(*recent);
        // The text is split at commas: "A,B" gives two ids, and an empty text gives none, which
        // leaves the list cleared.
        for (std::string id; std::getline(in, id, ',');) {
            RecentOpponents.push_back(id);
            joined += (joined.empty() ? "" : ", ") + id;
        }
        Debug::Log("RecentOpponents -> " + joined);
    }

    // 19.
    Data = data;
    // Data and PlayerStat are replaced whole, and before Ready is set, so code that waits for
    // Ready does not meet half-filled values.
    PlayerStat = stats;
    Ready = true;

    // 20, 21.
    VipExpiry.reset();
    if (Has(userData, "VipExpiry")) {
        NewVipBuyer = false;
        // An expiry is kept only when both entries exist; otherwise VipExpiry stays empty after
        // the reset above. An expiry text that cannot be read also leaves it empty, while VipIndex
        // is still taken.
        if (Has(userData, "VipIndex")) {
            VipExpiry = TimeEntry("VipExpiry", *Entry(userData, "VipExpiry"));
            VipIndex = IntEntry(userData, "VipIndex");
        }
    } else {
        // With no VIP entry on the service, the VIP key stored on the device is removed so that it
        // does not outlive the account's data.
        engine::App::Current().prefs().DeleteKey(Keys::VIP);
    }
    // Works on the Items filled earlier in this same load.
    ConsumeVipItem();

    // 22, 23, 24.
    if (auto last = Entry(userData, "LastTransferAccount")) {
        // An unreadable time keeps the earlier LastTransferAccount instead of clearing it.
        if (auto t = TimeEntry("LastTransferAccount", *last)) LastTransferAccount = t;
    }
    if (Has(userData, "Deleted")) DeleteRequest.Raise();
    if (auto bio = Entry(userData, "Biography")) Biography = *bio;
}

// The new name is in force locally at once, before the service answers; a failed request is
// reported but does not restore the old name.
void PlayFabGateway::UpdateUserDisplayName(const std::string& name) {
    NickName = name;
    SyncStatics();
    Send(
        "UpdateDisplayName", Json{{"DisplayName", name}},
        [name](const Json&) { Debug::Log("Display Name Updated to " + name + "!"); },
        [this, name](const backend::Error& e) { GenerateErrorReport(e, "Unable to update Display Name " + name); });
}

void PlayFabGateway::ConsumeVipItem() {
    // Only the first VIP item is consumed per load; further ones wait for a later load.
    auto item = std::find_if(Items.begin(), Items.end(), [](const ItemInstance& i) { return i.ItemClass == "VIP"; });
    if (item == Items.end()) return;
    // The level is the digit after "VIP" in the item id.
    const char digit = item->ItemId.size() > 3 ? item->ItemId[3] : '?';
    // "VIP2" gives level 2. An id of three characters or fewer yields '?', which this test turns
    // away, so the subtraction below always gives 0 to 9.
    if (digit < '0' || digit > '9') {
        Debug::LogWarning("A VIP item without a level: " + item->ItemId);
        return;
    }
    ExecuteFunction(
        ServerFunctions::ConsumeVIP{item->ItemInstanceId, digit - '0'}, [](const Json& r) { LogFunctionResult(r); },
        [this](const backend::Error& e) { SilentError(e); });
}

// Sends no request for the title data: it reads what ContentData already holds, announces the
// login and then asks for the server's time.
void PlayFabGateway::GetTitleData() {
    Debug::Log("Got the title data!");
    // Makes sure there is a map to refer to; an empty one leads to the default region and an
    // unchanged VipCost.
    if (!ContentData) ContentData.emplace();
    const TitleData& title = *ContentData;
    if (auto v = title.find(Utils::GetGameVersionKey()); v != title.end()) TitleDataCallBack.Raise(v->second);
    if (auto region = title.find(ContentKeyRegion); region != title.end() && !region->second.empty()) {
        PhotonRegion = region->second;
    } else {
        // A configuration error of the title; the player can still play in the built-in region.
        Debug::LogWarning(std::string("The title data names no \"") + ContentKeyRegion + "\"; using the region \"" +
                          DefaultRegion + "\"");
        PhotonRegion = DefaultRegion;
    }
    // Must follow the choice of region, so that listeners find PhotonRegion set. The prices and
    // the server time are not in yet at this point.
    LoginSuccessCallBack.Raise();
    if (auto cost = title.find("VipCost"); cost != title.end()) {
        std::vector<int> prices;
        std::stringstream in(cost->second);
        bool ok = true;
        for (std::string part; std::getline(in, part, ',');) {
            int v = 0;
            auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
            // Each part must be a whole number to its last character. "10,20" gives two prices,
            // while "10,x" or "10, 20" with its space stops the parsing.
            if (ec != std::errc() || p != part.data() + part.size()) {
                ok = false;
                break;
            }
            prices.push_back(v);
        }
        // The list is taken whole or not at all; one bad part leaves the previous VipCost in
        // place.
        if (ok && !prices.empty()) VipCost = std::move(prices);
        else Debug::LogWarning("The title data \"VipCost\" is not a list of prices: " + cost->second);
    }
    GetCurrentTime();
}

void PlayFabGateway::GetCurrentTime() {
    Send(
        "GetTime", Json::object(),
        [this](const Json& r) { ApplyServerTime(r); }, [this](const backend::Error& e) { SilentError(e); });
}

void PlayFabGateway::ApplyServerTime(const Json& answer) {
    auto t = ParseServiceTime(answer.value("Time", Json()));
    // An unreadable answer leaves both Now and serverTimeKnown_ untouched, so a clock that was
    // read earlier stays in use.
    if (!t) {
        Debug::LogWarning("The backend's time could not be read: " + answer.dump());
        return;
    }
    Now = *t;
    serverTimeKnown_ = true;
    Debug::Log("Got the Time: " + answer.value("Time", std::string()));
}

void PlayFabGateway::GetPlayerInfo(const std::string& playfab_id, std::function<void(const Json&)> callback) {
    Json info{{"Profile", true},    {"ContactEmails", false}, {"Locations", true}, {"Statistics", true},
              {"Currency", true},   {"AccountInfo", true},    {"UserData", true},  {"Inventory", true},
              {"TitleData", false}};
    Send(
        "GetPlayerInfo", Json{{"PlayFabId", playfab_id}, {"InfoRequest", std::move(info)}},
        [this, playfab_id, callback = std::move(callback)](const Json& result) {
            Debug::Log("Account info successfully retrieved: " + playfab_id);
            // Only the signed-in player's own profile may change the gateway's state; another
            // player's goes to the callback alone. The payload is loaded before MyInfoRefresh is
            // raised, so listeners see the new values.
            if (playfab_id == PlayFabID) {
                const Json payload = result.value("InfoResultPayload", Json::object());
                if (payload.is_object() && !payload.empty()) LoadPayload(payload);
                else Debug::LogWarning("The profile of " + playfab_id + " came without player data");
                MyInfoRefresh.Raise(result);
            }
            if (callback) callback(result);
            // Stamped with the gateway's Now, which ApplyServerTime sets from the service, not
            // with the device clock.
            LastDataUpdate = Now;
        },
        [this, playfab_id](const backend::Error& e) {
            // A ban gets its own handling first and is then reported like any other failure.
            if (e.code == backend::ErrorCode::AccountBanned) AccountBanProcess(e);
            GenerateErrorReport(e, "Unable to get account info " + playfab_id);
        });
}

std::optional<PlayFabOperation::Clock::duration> PlayFabGateway::GetQuietDuration() const {
    if (!MuteExpiration) return std::nullopt;
    // Negative once the mute's end lies before Now, so the caller has to test the sign.
    return *MuteExpiration - Now;
}
