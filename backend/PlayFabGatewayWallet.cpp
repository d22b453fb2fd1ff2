// The wallet: purchases with coins, bundles, item use, coin packs, VIP bought and cancelled, and
// the VIP questions. Grants, VIP prices and refunds are the service's; the client only shows them.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "backend/PlayFabGateway.h"
#include "core/constants/Constants.h"
#include "core/constants/Keys.h"
#include "core/presentation/AudioManger.h"
#include "core/util/Utils.h"
#include "platform/backend/ServiceClock.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"

namespace {
using Json = nlohmann::json;
using engine::Debug;

// Coin prices by VIP level, 0 to 3, used by GetVipCost when no other source gives one. The order
// has to follow the levels: level 1 costs 18000.
constexpr int kBuiltInVipCost[4] = {5000, 18000, 60000, 120000};

// Element `index` of a title-data list of four prices, or none when the list is not that.
std::optional<int> PriceFromList(const std::string& list, int index) {
    // For "5000,18000,60000,120000" and index 2 the answer is 60000. The whole list is parsed
    // before the index is used, so one bad part discards it and GetVipCost moves on to its next
    // source.
    std::vector<int> prices;
    std::stringstream in(list);
    for (std::string part; std::getline(in, part, ',');) {
        try {
            std::size_t used = 0;
            prices.push_back(std::stoi(part, &used));
            // std::stoi stops at the first character it cannot use, so "5000x" would pass as 5000;
            // comparing the used length with the part's length turns it down. A space before the
            // number is accepted, one after it is not.
            if (used != part.size()) return std::nullopt;
        } catch (const std::exception&) {
            // std::stoi throws for an empty part and for a number that does not fit an int; both
            // make the list unusable.
            return std::nullopt;
        }
    }
    if (prices.size() < 4 || index < 0 || index >= static_cast<int>(prices.size())) return std::nullopt;
    return prices[static_cast<std::size_t>(index)];
}
}  // namespace

// The argument must be a JSON object, because value() throws on other kinds; PurchaseItemWithCoin
// checks this before it calls. A missing text becomes an empty string, and a missing expiration is
// passed on as JSON null.
PlayFabGateway::ItemInstance PlayFabGateway::ReadItem(const Json& item) {
    ItemInstance i;
    i.ItemId = item.value("ItemId", std::string());
    i.ItemInstanceId = item.value("ItemInstanceId", std::string());
    i.ItemClass = item.value("ItemClass", std::string());
    i.DisplayName = item.value("DisplayName", std::string());
    i.Expiration = ParseServiceTime(item.value("Expiration", Json()));
    // Checked by type because value() would throw on a null count. An absent or null count leaves
    // the field at its default.
    if (auto uses = item.find("RemainingUses"); uses != item.end() && uses->is_number_integer())
        i.RemainingUses = uses->get<int>();
    return i;
}

// The wallet changes in the success handler, not when the request is sent, so a refused purchase
// leaves Items and Data.Coin as they were.
void PlayFabGateway::PurchaseItemWithCoin(const std::string& item, int price, const std::string& catalog) {
    Debug::Log("Purchasing " + item + " " + std::to_string(price) + " CN");
    Send(
        "PurchaseItem", Json{{"ItemId", item}, {"Price", price}, {"VirtualCurrency", "CN"}, {"CatalogVersion", catalog}},
        [this, item, price](const Json& r) {
            Debug::Log("Purchase successful " + item + " " + std::to_string(price) + " CN");
            for (const auto& granted : r.value("Items", Json::array()))
                if (granted.is_object()) Items.push_back(ReadItem(granted));
            // A balance in the answer wins over local arithmetic. Without one the price is taken
            // off here: 5000 coins and a price of 1200 leave 3800. Items and coins are both
            // updated before the event, so its listeners see the new wallet.
            Data.Coin = r.contains("Balance") ? r.value("Balance", Data.Coin - price) : Data.Coin - price;
            PurchaseItemCallback.Raise(item, price);
        },
        [this](const backend::Error& e) { OnOperationFailed(e); });
}

// Fetches the whole catalog and searches it on the client. The callback receives the bundled ids
// and the coin price; it is not called when no bundle matches or when the request fails.
void PlayFabGateway::GetBundleItems(const std::string& bundleId,
                                    std::function<void(const std::vector<std::string>&, int)> callback,
                                    const std::string& catalog) {
    Send(
        "GetCatalogItems", Json{{"CatalogVersion", catalog}},
        [bundleId, catalog, callback = std::move(callback)](const Json& r) {
            Debug::Log("Succesfully got catalog items of " + catalog);
            for (const auto& item : r.value("Catalog", Json::array())) {
                if (!item.is_object() || item.value("ItemId", std::string()) != bundleId) continue;
                // An ordinary item can carry the wanted id without a Bundle object, so that is
                // tested before its contents are read.
                const Json bundle = item.value("Bundle", Json());
                if (!bundle.is_object() || !bundle.contains("BundledItems")) continue;
                std::vector<std::string> ids;
                for (const auto& id : bundle.value("BundledItems", Json::array())) {
                    if (!id.is_string()) continue;
                    Debug::Log(id.get<std::string>());
                    ids.push_back(id.get<std::string>());
                }
                // A bundle without a coin price is reported with 0.
                const int price = item.value("VirtualCurrencyPrices", Json::object()).value("CN", 0);
                if (callback) callback(ids, price);
            }
        },
        [this](const backend::Error& e) { SilentError(e); });
}

// Takes the id of the owned instance, not the catalog id, and spends one use. The answer is only
// logged: Items keeps its old entry.
void PlayFabGateway::ConsumeItem(const std::string& ItemInstanceNumber) {
    Debug::Log("Consuming the item " + ItemInstanceNumber);
    Send(
        "ConsumeItem", Json{{"ItemInstanceId", ItemInstanceNumber}, {"ConsumeCount", 1}},
        [ItemInstanceNumber](const Json& r) {
            Debug::Log("Consumed " + ItemInstanceNumber + " successfully. Remaining: " +
                       std::to_string(r.value("RemainingUses", 0)));
        },
        [this](const backend::Error& e) { OnOperationFailed(e); });
}

void PlayFabGateway::ConsumeCoinpack(const std::string& ItemInstanceNumber, int amount) {
    Debug::Log("Adding " + std::to_string(amount) + " coins");
    ExecuteFunction(
        ServerFunctions::ConsumeCoinpack{ItemInstanceNumber, amount},
        [this, amount](const Json& answer) {
            // A function that reached the service but failed there is answered through this
            // handler, not the error one, so the result is tested before anything is read from it.
            if (!LogFunctionResult(answer)) return;
            const Json result = answer.value("FunctionResult", Json::object());
            // FunctionResult may be present but null, and value() would throw on it; hence the
            // object test at each level. Without an integer balance Data.Coin stays as it is.
            const Json coins = result.is_object() ? result.value("Coins", Json::object()) : Json::object();
            if (coins.is_object() && coins.contains("Balance") && coins["Balance"].is_number_integer())
                Data.Coin = coins["Balance"].get<int>();
            // The pack's coins are the service's; what the item said is only what was shown.
            const int paid = result.is_object() ? result.value("Amount", amount) : amount;
            ConsumeCoinpackCallback.Raise(paid);
        },
        [this](const backend::Error& e) { OnOperationFailed(e); });
}

void PlayFabGateway::PurchaseVIP(int index, int price) {
    Debug::Log("Granting VIP" + std::to_string(index) + " " + PlayFabID);
    ExecuteFunction(
        ServerFunctions::PurchaseVIP{index, price},
        [this, index, price](const Json& answer) {
            if (!LogFunctionResult(answer)) return;
            const Json result = answer.value("FunctionResult", Json::object());
            const int paid = result.is_object() ? result.value("Price", price) : price;
            // VIP purchases share the event of coin purchases; level 2 is announced as "VIP2". The
            // price is the one the service reports, or the requested one if it reports none.
            PurchaseItemCallback.Raise("VIP" + std::to_string(index), paid);
            // Nothing of the wallet or the membership is changed locally here; the player's own
            // record is requested again instead.
            GetPlayerInfo(PlayFabID);
        },
        [this](const backend::Error& e) { OnOperationFailed(e); });
}

void PlayFabGateway::RevokeVIP(int refund) {
    Debug::Log("Cancel VIP");
    ExecuteFunction(
        ServerFunctions::CancelVIP{refund},
        [this, refund](const Json& answer) {
            if (!LogFunctionResult(answer)) return;
            const Json result = answer.value("FunctionResult", Json::object());
            const int paid = result.is_object() ? result.value("Refund", refund) : refund;
            Debug::Log("Successfully revoked the VIP membership for " + std::to_string(paid));
            // The stored VIP entry is dropped only after the service has confirmed the
            // cancellation, and before the player's record is requested again.
            engine::App::Current().prefs().DeleteKey(Keys::VIP);
            GetPlayerInfo(PlayFabID);
            if (auto* audio = AudioManger::instance()) audio->PlayCoin();
        },
        [this](const backend::Error& e) { OnOperationFailed(e); });
}

// Works from the profile passed in, not from this gateway's own VipExpiry, so it can judge another
// player's profile too. A missing, empty or unreadable expiry counts as no VIP, and so does one
// equal to Now.
bool PlayFabGateway::IsPlayerVIP(const Json& profile) const {
    const Json data = profile.value("InfoResultPayload", Json::object()).value("UserData", Json::object());
    auto it = data.find("VipExpiry");
    if (it == data.end() || !it->is_object()) return false;
    const std::string text = it->value("Value", std::string());
    if (text.empty()) return false;
    try {
        return Utils::ToUtc(text) > Now;
    } catch (const std::exception&) {
        Debug::LogWarning("A VIP expiry that does not parse: " + text);
        return false;
    }
}

// Tries the sources from the most special to the most general: first-time sale for a new buyer,
// general sale, VipCost, built-in prices. An absent or malformed sale list falls through to the
// next source. A level outside 0 to 3 costs 0.
int PlayFabGateway::GetVipCost(int index) const {
    if (index < 0 || index > 3) {
        Debug::LogError("No VIP level " + std::to_string(index));
        return 0;
    }
    if (NewVipBuyer) {
        if (auto list = TitleValue("SaleRoyalFirstTime"))
            if (auto price = PriceFromList(*list, index)) return *price;
    }
    if (auto list = TitleValue("SaleRoyal"))
        if (auto price = PriceFromList(*list, index)) return *price;
    // A title-data "VipCost" shorter than four prices falls back to the built-in ones.
    if (VipCost.size() >= 4) return VipCost[static_cast<std::size_t>(index)];
    return kBuiltInVipCost[index];
}

int PlayFabGateway::VipRefundCoin() const {
    if (!VipExpiry) return 0;
    // An unknown level is treated as level 0, which keeps both the price lookup and the array
    // access in range.
    const int index = VipIndex >= 0 && VipIndex <= 3 ? VipIndex : 0;
    const double price = GetVipCost(index);
    const double duration = Constants::VipDurations[static_cast<std::size_t>(index)];
    // Days as a fraction, so that the refund shrinks continuously and not in whole-day steps.
    double left = std::chrono::duration<double, std::ratio<86400>>(*VipExpiry - Now).count();
    // Time beyond one period is not refunded. With a duration of 30 and a price of 5000, 40 days
    // left count as 29.99, which gives 2499 coins and, after rounding, 2500.
    if (left > duration) left = duration - 0.01;
    const int amount = static_cast<int>(left / duration * 0.5 * price);
    // Integer division moves the amount up to the next multiple of ten: 1243 becomes 1250. An
    // exact multiple moves up as well, so half a period left at a price of 5000 gives 1250 and
    // then 1260.
    return (amount + 10) / 10 * 10;
}

int PlayFabGateway::TimeLeft() const {
    if (!VipExpiry) return 0;
    // The cast drops the fraction: 47 hours left are 1 day, and 23 hours are 0, the same answer as
    // without a VIP.
    return static_cast<int>(std::chrono::duration<double, std::ratio<86400>>(*VipExpiry - Now).count());
}

// One matching login among the recorded locations is enough; an empty list answers false.
bool PlayFabGateway::IsLoginFromIR() const {
    return std::any_of(Locations.begin(), Locations.end(), [](const LoginLocation& l) { return l.CountryCode == "IR"; });
}

// ---- grants: the service decides whether and how much ----

void PlayFabGateway::ClaimWelcomeBonus(std::function<void(int)> paid, std::function<void()> failed) {
    Debug::Log("Claiming the welcome bonus");
    ExecuteFunction(
        "ClaimWelcomeBonus", Json::object(), true, false,
        [this, paid](const Json& answer) {
            if (!LogFunctionResult(answer)) return;
            const Json result = answer.value("FunctionResult", Json::object());
            if (!result.is_object()) return;
            Data.Coin = result.value("Balance", Data.Coin);
            // A bonus that was paid earlier still calls `paid`, with 0 coins, so the caller can
            // tell it from a request that failed.
            const int coins = result.value("Granted", false) ? result.value("Coins", 0) : 0;
            if (coins == 0) Debug::LogWarning("The welcome bonus was paid before");
            if (paid) paid(coins);
        },
        [this, failed](const backend::Error& e) {
            OnOperationFailed(e);
            if (failed) failed();
        });
}

void PlayFabGateway::ClaimDailyReward(std::function<void(int, int)> paid, std::function<void()> failed) {
    Debug::Log("Updating Player Reward info ...");
    ExecuteFunction(
        "ClaimDailyReward", Json::object(), true, false,
        [this, paid](const Json& answer) {
            if (!LogFunctionResult(answer)) return;
            const Json result = answer.value("FunctionResult", Json::object());
            if (!result.is_object()) return;
            Data.Coin = result.value("Balance", Data.Coin);
            const int day = result.value("Day", 0);
            if (!result.value("Granted", false)) {
                Debug::LogWarning("Today's reward was claimed before (day " + std::to_string(day) + ")");
                // A repeated claim reports its day with 0 coins and returns before the reward
                // record below is touched.
                if (paid) paid(day, 0);
                return;
            }
            // The service wrote the record and dropped the kick count and the recent opponents.
            const double seconds = std::chrono::duration<double>(Now.time_since_epoch()).count();
            // These fields repeat locally what the service has stored, so the gateway agrees with
            // it without another read. The time has to be written in the service's own text form.
            Data.LastRewardTime = backend::ServiceClock::FormatRoundTrip(seconds);
            Data.LastRewardValue = day;
            NumberOfKicks = 0;
            RecentOpponents.clear();
            Debug::Log("Reward updated successfully: day " + std::to_string(day));
            if (paid) paid(day, result.value("Coins", 0));
        },
        [this, failed](const backend::Error& e) {
            OnOperationFailed(e);
            if (failed) failed();
        });
}

void PlayFabGateway::SendReferral(const std::string& referrer, const std::string& name) {
    Debug::Log("Sending the referral of " + referrer);
    ExecuteFunction(
        ServerFunctions::ReferPrize, Json::array({referrer, name}), true, false,
        [this](const Json& answer) {
            // The result is kept rather than returned on, because listeners must also hear of a
            // refused claim: the event is raised with false then.
            const bool ok = LogFunctionResult(answer);
            const Json result = answer.value("FunctionResult", Json::object());
            if (ok && result.is_object()) Data.Coin = result.value("Balance", Data.Coin);
            // The service pays the bonus with the claim; a second claim is its script error.
            const bool paid = ok && result.is_object() && result.value("Coins", 0) > 0;
            ReferralCallback.Raise(paid);
        },
        [this](const backend::Error& e) { OnOperationFailed(e); });
}
