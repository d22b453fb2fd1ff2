// What the tables call of the gateway: level and tier, the league entry, the recent opponents,
// the coin wallet with its delta, bans and other players' pictures.
#include <algorithm>
#include <exception>

#include "backend/PlayFabGateway.h"
#include "core/constants/Keys.h"
#include "core/crypto/AES.h"
#include "core/presentation/ImageManager.h"
#include "core/services/ProfilePictureDownload.h"
#include "core/util/Utils.h"
#include "platform/backend/ErrorCode.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/ui/widgets/Image.h"

namespace {
using Json = nlohmann::json;
using engine::Debug;

// Copies the rows in the order of the answer. Without a "Leaderboard" entry the list is empty,
// which the callbacks receive as an empty board.
std::vector<Json> Entries(const Json& result) {
    std::vector<Json> out;
    for (const auto& e : result.value("Leaderboard", Json::array())) out.push_back(e);
    return out;
}
}  // namespace

// No expiry time means no VIP status, and it ends at the very moment of expiry because the
// comparison is strict.
bool PlayFabGateway::VipStatus() const { return VipExpiry && *VipExpiry > Now; }

int PlayFabGateway::GetLevel() const { return Utils::IsItShelem() ? Data.ShelemLevel : Data.HokmLevel; }

Tier PlayFabGateway::GetTier() const { return Utils::IsItShelem() ? TierShelem : TierHokm; }

// The board of the running game with the tier's number at the end, so a tier of value 2 adds "2".
// UpdateLeaderBoards sends trophies to the board named here.
std::string PlayFabGateway::GetCurrentLeaderBoardName() const {
    return Utils::GetLeaderBoardName() + std::to_string(static_cast<int>(GetTier()));
}

void PlayFabGateway::GetLeaderboard(Tier tier) {
    // Set before the request goes out, so it already names the tier asked for while the answer is
    // awaited.
    WorkingTier = tier;
    const std::string board = Utils::GetLeaderBoardName() + std::to_string(static_cast<int>(tier));
    Send(
        "GetLeaderboard",
        Json{{"StatisticName", board},
             {"StartPosition", 0},
             {"MaxResultsCount", 100},
             {"ProfileConstraints", {{"ShowDisplayName", true}, {"ShowStatistics", true}}}},
        [this, board](const Json& r) {
            // Board answers are where NextReset comes from, and SeasonIsOver and the maintenance
            // check depend on it. It is set before the callback, so listeners see the new time.
            NextReset = ParseServiceTime(r.value("NextReset", Json()));
            Debug::Log("Got the " + board + " leaderboard. Reset:" + r.value("NextReset", std::string()));
            LeaderBoardCallback.Raise(Entries(r), NextReset);
        },
        [this](const backend::Error& e) { GenerateErrorReport(e, "Unable to get leaderboard"); });
}

void PlayFabGateway::GetLeaderboardAroundMe() {
    WorkingTier = GetTier();
    // One row around the player is the player's own entry, so the answer gives rank and score
    // without loading the whole board.
    Send(
        "GetLeaderboardAroundPlayer",
        Json{{"StatisticName", GetCurrentLeaderBoardName()},
             {"MaxResultsCount", 1},
             {"ProfileConstraints", {{"ShowDisplayName", true}, {"ShowStatistics", true}}}},
        [this](const Json& r) {
            NextReset = ParseServiceTime(r.value("NextReset", Json()));
            const std::vector<Json> entries = Entries(r);
            // The board handler shows the device's own time, not the server clock.
            MyLeaderBoardCallback.Raise(entries, DeviceClock());
            // Rank and score change only when exactly one row came back. An empty answer keeps the
            // previous figures. Positions count from 0, so first place is 0. Listeners called
            // above run before these fields are updated.
            if (entries.size() == 1) {
                MyRank = entries[0].value("Position", 0);
                MyStat = entries[0].value("StatValue", 0);
            }
        },
        [this](const backend::Error& e) { GenerateErrorReport(e, "Unable to get leaderboard"); });
}

// Asks only while the reset time is unknown. Once an answer has set it, further calls send
// nothing.
void PlayFabGateway::RefreshNextReset() {
    if (!NextReset) GetLeaderboardAroundMe();
}

// The more often an opponent was met lately, the less the result: 2 for none or one meeting, 1 for
// two or three, and 0 from four on. An empty id and the player's own id give 0.
int PlayFabGateway::GetTrophyFarm(const std::string& id) const {
    if (id.empty() || id == PlayFabID) return 0;
    const auto seen = GetPlayFrequency(id);
    if (seen < 2) return 2;
    if (seen < 4) return 1;
    return 0;
}

// Applies a coin change together with an earlier one that could not be sent and was stored. A call
// with 0 therefore works as a retry: it sends the stored change, or does nothing when there is
// none.
void PlayFabGateway::AddCoin(int value) {
    auto& prefs = engine::App::Current().prefs();
    if (prefs.HasKey(Keys::Coin)) {
        const std::string stored = prefs.GetString(Keys::Coin);
        std::string text;
        try {
            text = AES::DecryptString(stored);
        } catch (const std::exception&) {
            text.clear();  // not our ciphertext
        }
        Debug::Log("A Coin has been found locally -> " + text);
        int delta = 0;
        bool readable = !text.empty();
        if (readable) {
            try {
                std::size_t used = 0;
                delta = std::stoi(text, &used);
                // The whole text has to be a number. "12x" converts to 12 but uses only 2 of 3
                // characters, so it counts as unreadable.
                readable = used == text.size();
            } catch (const std::exception&) {
                readable = false;
            }
        }
        // An unreadable record is deleted so that it does not fail again on each call. The new
        // value is still applied unless it is 0.
        if (!readable) {
            Debug::LogError("Can't decrypt player coin " + stored);
            prefs.DeleteKey(Keys::Coin);
            if (value == 0) return;
        } else {
            // Both changes become one request: a stored -30 and a new 50 send 20. A stored -50 and
            // a new 50 cancel out, so the key is deleted and nothing is sent.
            value += delta;
            if (value == 0) {
                prefs.DeleteKey(Keys::Coin);
                return;
            }
        }
    } else if (value == 0) {
        return;
    }

    // The wallet shows the change at once. The service's balance replaces the figure when the
    // answer arrives.
    Data.Coin += value;
    const bool spend = value < 0;
    Debug::Log(std::string(spend ? "Using Player Coin " : "Adding Player Coin ") + std::to_string(value));
    // The direction is in the name of the call and the amount is positive, so a value of -20
    // subtracts 20.
    Send(
        spend ? "SubtractUserVirtualCurrency" : "AddUserVirtualCurrency",
        Json{{"VirtualCurrency", "CN"}, {"Amount", spend ? -value : value}},
        [this](const Json& r) {
            const int balance = r.value("Balance", Data.Coin);
            Debug::Log("Coin updated successfully: " + std::to_string(balance));
            Data.Coin = balance;
            // The stored change is deleted only after the service has accepted the sum containing
            // it.
            engine::App::Current().prefs().DeleteKey(Keys::Coin);
        },
        [this, value](const backend::Error& e) {
            GenerateErrorReport(e, "Unable to Set Coin Currency");
            if (e.code == backend::ErrorCode::NotAllowed || e.code == backend::ErrorCode::InsufficientFunds) {
                // The backend will never take this change (it credits coins only through its
                // functions): kept as the delta it would swallow every later spend.
                Data.Coin -= value;
                Debug::LogWarning("The backend does not allow the coin change " + std::to_string(value) +
                                  "; it is dropped");
                return;
            }
            try {
                // Value already includes the earlier stored change, so overwriting loses nothing:
                // a stored -30 and a new -20 are kept as -50. The next AddCoin picks it up.
                engine::App::Current().prefs().SetString(Keys::Coin, AES::EncryptString(std::to_string(value)));
            } catch (const std::exception& ex) {
                Debug::LogException(ex);
            }
        });
}

// An id can have several tags, and one "confirmed" among them is enough. An id without an entry is
// not a friend.
bool PlayFabGateway::IsThisMyFriendById(const std::string& id) const {
    auto it = FriendsID.find(id);
    return it != FriendsID.end() && std::find(it->second.begin(), it->second.end(), "confirmed") != it->second.end();
}

bool PlayFabGateway::BeefWithThisPlayerById(const std::string& id) const {
    auto it = FriendsID.find(id);
    if (it == FriendsID.end()) return false;
    // Either direction of a ban counts: "ban" as well as "banned_by".
    return std::any_of(it->second.begin(), it->second.end(),
                       [](const std::string& t) { return t == "ban" || t == "banned_by"; });
}

void PlayFabGateway::DownloadProfilePicture(const std::string& id, ui::Image* image) {
    ImageManager& images = MyImageManager ? *MyImageManager : ImageManager::Default();
    // The image server is used whenever the title data names one. Only without it does the picture
    // come from the player data, where GetProfilePictureFromData also checks that it was accepted.
    if (auto server = TitleValue("ImageServerDownload")) {
        ProfilePictureDownload::Start(*server, id, image, &images);
        return;
    }
    GetProfilePictureFromData(id, image);
}
