// Progression: levels and XP of the running game, the pending trophies sent to the league, the
// league boards and prizes, the recent opponents, medals and the daily-reward record.
#include <algorithm>
#include <exception>
#include <sstream>
#include <stdexcept>

#include "backend/PlayFabGateway.h"
#include "core/constants/Constants.h"
#include "core/constants/Keys.h"
#include "core/crypto/AES.h"
#include "core/util/Utils.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"

namespace {
using Json = nlohmann::json;
using engine::Debug;

// Copies the rows out of the answer in their order. An answer without "Leaderboard" gives an empty
// list, so callers still report an empty board.
std::vector<Json> Entries(const Json& result) {
    std::vector<Json> out;
    for (const auto& e : result.value("Leaderboard", Json::array())) out.push_back(e);
    return out;
}

// Asks for up to count rows from the top of the board, with display names and statistics in each
// profile. The top board uses 3 rows and custom boards 100.
Json BoardRequest(const std::string& board, int count) {
    return Json{{"StatisticName", board},
                {"StartPosition", 0},
                {"MaxResultsCount", count},
                {"ProfileConstraints", {{"ShowDisplayName", true}, {"ShowStatistics", true}}}};
}
}  // namespace

int PlayFabGateway::GetXP() const { return Utils::IsItShelem() ? Data.ShelemXP : Data.HokmXP; }

int PlayFabGateway::GetMaxLevel() const { return std::max(Data.ShelemLevel, Data.HokmLevel); }

// Reads the level of the running game from another profile's answer. A missing entry, or one that
// is not an object, counts as level 0 and does not reach GetLongValue.
int PlayFabGateway::GetPlayerLevel(const Json& profile) {
    const Json data = profile.value("InfoResultPayload", Json::object()).value("UserData", Json::object());
    const std::string key = Utils::IsItShelem() ? "Shelem_Level" : "Hokm_Level";
    auto it = data.find(key);
    if (it == data.end() || !it->is_object()) return 0;
    return static_cast<int>(GetLongValue(data, key));
}

// RecentOpponents may hold the same id several times, and that repetition is what is counted here.
// GetTrophyFarm lowers its result as the count grows.
int PlayFabGateway::GetPlayFrequency(const std::string& playfab_id) const {
    return static_cast<int>(std::count(RecentOpponents.begin(), RecentOpponents.end(), playfab_id));
}

int PlayFabGateway::GetRewardXP() const { return Utils::IsItShelem() ? RewardXPShelem : RewardXPHokm; }

int PlayFabGateway::GetRewardCoin() const { return Utils::IsItShelem() ? RewardCoinShelem : RewardCoinHokm; }

// An unknown reset time counts as over, so UpdateLeaderBoards sends nothing until a board answer
// has set NextReset. With 23 hours left the season is over; with exactly 24 it is not.
bool PlayFabGateway::SeasonIsOver() const { return !NextReset || *NextReset - Now < std::chrono::hours(24); }

// Unlike SeasonIsOver, an unknown reset time gives false here. A reset time already passed gives
// true, since the difference is then negative.
bool PlayFabGateway::IsMaintainanceWindowLeaderBoard() const {
    return NextReset && *NextReset - Now < std::chrono::hours(4);
}

void PlayFabGateway::LogGameRewards() const {
    Debug::Log("Checking game rewards " + std::string(EarnRewards ? "True" : "False") + " " + std::to_string(NewXP) +
               " " + std::to_string(NewTrophy));
}

// ---- pending rewards ----

void PlayFabGateway::StorePending(const char* key, int value) {
    // A failure to encrypt or store is only logged. The counts in memory are unchanged and the
    // game goes on.
    try {
        engine::App::Current().prefs().SetString(key, AES::EncryptString(std::to_string(value)));
    } catch (const std::exception& e) {
        Debug::LogException(e);
    }
}

// Unsent trophies share one key with the new ones, so the sum is written: 5 new and 8 unsent store
// 13. This overwrites a value stored just before, so callers run it after their own write or
// delete. With nothing unsent the key is left alone.
void PlayFabGateway::KeepUnsentTrophies() {
    if (UnsentTrophy > 0) StorePending(Keys::TrophyEarn, NewTrophy + UnsentTrophy);
}

void PlayFabGateway::AddNewTrophy(int value, bool friendly) {
    NewTrophy += value;
    // A game that is not friendly adds 2 on top of the value, even when the value is 0. A value of
    // 3 counts as 5, or as 3 in a friendly game.
    if (!friendly) NewTrophy += 2;
    // Up to and including the threshold, the new trophies stay in memory here. Only above it are
    // they marked as earned and stored.
    if (NewTrophy > Constants::RELEASE_REWARDS_THRESHOLD) {
        EarnRewards = true;
        StorePending(Keys::TrophyEarn, NewTrophy);
    }
    KeepUnsentTrophies();
}

void PlayFabGateway::AddNewXP(int value, bool friendly) {
    NewXP += value;
    // The extra for a game that is not friendly is 1 XP, against 2 for trophies.
    if (!friendly) NewXP += 1;
    if (NewXP > Constants::RELEASE_REWARDS_THRESHOLD) {
        EarnRewards = true;
        StorePending(Keys::XPEarn, NewXP);
    }
}

void PlayFabGateway::ReleaseRewards() {
    if (NewXP > 0 || NewTrophy > 0) {
        Debug::Log("Releasing Rewards");
        // The VIP tenth is added only while EarnRewards is unset, and the next line sets it, so a
        // repeated release does not add it again. 57 XP becomes 62, and 9 XP gains nothing because
        // 9 / 10 is 0.
        if (!EarnRewards && VipStatus()) NewXP += NewXP / 10;
        EarnRewards = true;
    }
    // Both counts are written even when they are zero. The trophy count goes first because
    // KeepUnsentTrophies may replace it with the larger sum.
    StorePending(Keys::TrophyEarn, NewTrophy);
    StorePending(Keys::XPEarn, NewXP);
    KeepUnsentTrophies();
}

void PlayFabGateway::ResetTrophyAndXP() {
    // This has to be cleared before KeepUnsentTrophies below, which stores NewTrophy plus
    // UnsentTrophy. Otherwise the dropped trophies would be stored again.
    NewTrophy = 0;
    NewXP = 0;
    PenaltyRelieve = 0;
    auto& prefs = engine::App::Current().prefs();
    prefs.DeleteKey(Keys::XPEarn);
    prefs.DeleteKey(Keys::TrophyEarn);
    // Drops the pending rewards of the table being left, not trophies already earned and unsent.
    KeepUnsentTrophies();
}

bool PlayFabGateway::RestorePendingRewards() {
    auto& prefs = engine::App::Current().prefs();
    auto read = [&](const char* key, int& out) {
        // A missing key is not an error: the count keeps its value and the read counts as
        // successful.
        if (!prefs.HasKey(key)) return true;
        try {
            const std::string text = AES::DecryptString(prefs.GetString(key));
            std::size_t used = 0;
            const int value = std::stoi(text, &used);
            // stoi stops at the first character that is not a digit, so "12abc" would pass as 12.
            // It uses 2 of 5 characters, and the comparison turns that into a failure.
            if (used != text.size()) throw std::invalid_argument("not a whole number: " + text);
            out = value;
            return true;
        } catch (const std::exception& e) {
            Debug::LogException(e);
            return false;
        }
    };
    // Trophies are read first, and if that fails the XP is not read at all. If only the XP fails,
    // the result is false but NewTrophy already holds its restored value.
    return read(Keys::TrophyEarn, NewTrophy) && read(Keys::XPEarn, NewXP);
}

void PlayFabGateway::AddNewOpponent(const std::string& id) {
    // The player's own id and an empty id are left out, so they do not enter the list that
    // GetPlayFrequency counts.
    if (id.empty() || id == PlayFabID) return;
    NewOpponents.insert(id);
}

void PlayFabGateway::ResetNewTrophy() {
    NewTrophy = 0;
    // Trophies that failed to send are written back under the key instead of being deleted with
    // it.
    if (UnsentTrophy > 0) KeepUnsentTrophies();
    else engine::App::Current().prefs().DeleteKey(Keys::TrophyEarn);
}

void PlayFabGateway::UpdateLeaderBoards() {
    const std::string board = GetCurrentLeaderBoardName();
    // Earlier failed trophies go along with the new ones: 6 new and 4 unsent are sent as 10.
    const int sending = NewTrophy + UnsentTrophy;
    Debug::Log("Adding " + std::to_string(sending) + " Trophies to " + board +
               ". Season Over: " + (SeasonIsOver() ? "True" : "False"));
    // Returning before the counters are cleared keeps the trophies. Near the reset, or while its
    // time is unknown, they wait for a later call.
    if (SeasonIsOver() || sending <= 0) return;
    GoUpInLeaderboard = true;
    UpdateRecentOpponents();
    // Both counters are cleared before the request goes out, so a second call during the wait does
    // not send the same trophies again. The error callback puts the amount back into UnsentTrophy.
    NewTrophy = 0;
    UnsentTrophy = 0;
    Send(
        "UpdatePlayerStatistics", Json{{"Statistics", Json::array({{{"StatisticName", board}, {"Value", sending}}})}},
        [this](const Json&) {
            Debug::Log("LeaderBoards updated successfully");
            ResetNewTrophy();
        },
        [this, sending](const backend::Error& e) {
            // Kept apart so that the next game's release or a table's reset does not lose them.
            UnsentTrophy += sending;
            KeepUnsentTrophies();
            GenerateErrorReport(e, "Unable to update leaderboard. New Trophy:" + std::to_string(NewTrophy + UnsentTrophy));
        });
}

void PlayFabGateway::UpdateRecentOpponents() {
    if (NewOpponents.empty()) return;
    // New ids go to the back and the loop below removes from the front, so the oldest opponents
    // are forgotten first.
    for (const auto& id : NewOpponents) RecentOpponents.push_back(id);
    NewOpponents.clear();
    while (RecentOpponents.size() > static_cast<std::size_t>(MaxOpponentSize)) RecentOpponents.pop_front();
    std::string joined;
    // The comma comes before every id but the first, giving "a,b,c".
    for (const auto& id : RecentOpponents) joined += (joined.empty() ? "" : ",") + id;
    Debug::Log("Updating Recent Opponents");
    // The whole list is sent each time and not just the new ids. If this save fails, the next one
    // also carries these ids as long as they are still in the list.
    Send(
        "UpdateUserData", Json{{"Data", {{"RecentOpponents", joined}}}, {"Permission", "Private"}},
        [](const Json& r) {
            Debug::Log("Recent opponents updated successfully: " + std::to_string(r.value("DataVersion", 0)));
        },
        [this](const backend::Error& e) { SilentError(e); });
}

// ---- XP ----

void PlayFabGateway::DepositPlayerXP() {
    const int total = NewXP + PenaltyRelieve + GetRewardXP();
    // The total may be negative when penalties outweigh gains. Only an exact zero has nothing to
    // deposit.
    if (total == 0) return;
    // NewXP and the prize are cleared only when the answer arrives. A second deposit before that
    // would count the same XP twice.
    if (depositInFlight_) {
        Debug::LogWarning("An XP deposit is on its way; this one waits for the next");
        return;
    }
    Debug::Log("Adding XP:" + std::to_string(total));
    int level = GetLevel();
    int xp = GetXP() + total;
    int need = Utils::GetLevelExperience(level);
    // One deposit can pass several levels. If level 3 needs 100 and level 4 needs 150, 270 XP at
    // level 3 becomes 170 at level 4 and then 20 at level 5. The loop relies on a positive need
    // for each level.
    while (xp >= need) {
        ++level;
        xp -= need;
        need = Utils::GetLevelExperience(level);
    }
    // A loss can take the player back into the level below. At level 4 with 10 XP and a total of
    // -30, xp is -20; if level 3 needs 100, the result is level 3 with 80 XP.
    if (xp < 0) {
        // There is no level below 0, so a loss there ends at level 0 with 0 XP.
        if (level <= 0) {
            SetPlayerXPandLevelandDistribution(0, 0);
            return;
        }
        --level;
        xp += Utils::GetLevelExperience(level);
    }
    SetPlayerXPandLevelandDistribution(xp, level);
}

void PlayFabGateway::SetPlayerXPandLevelandDistribution(int xp, int level) {
    Debug::Log("Updating Player XP ...");
    // The game is read once and captured by the callbacks. If the player changes game before the
    // answer, the right fields are still cleared or restored.
    const bool shelem = Utils::IsItShelem();
    const std::string xpKey = shelem ? "Shelem_XP" : "Hokm_XP";
    const std::string levelKey = shelem ? "Shelem_Level" : "Hokm_Level";
    const std::string prizeKey = shelem ? "RewardXPShelem" : "RewardXPHokm";
    int& heldXP = shelem ? Data.ShelemXP : Data.HokmXP;
    int& heldLevel = shelem ? Data.ShelemLevel : Data.HokmLevel;
    const int oldXP = heldXP, oldLevel = heldLevel;
    // The new level shows at once, before the service has confirmed it. The old pair is kept for
    // the error callback to restore.
    heldXP = xp;
    heldLevel = level;
    // Set before Send, so that a callback clearing it cannot be overwritten afterwards.
    depositInFlight_ = true;
    // The prize key is removed in the same request that writes the XP containing it, so the stored
    // prize is not left to be deposited again. The public permission lets other players read the
    // level.
    Send(
        "UpdateUserData",
        Json{{"Data", {{xpKey, std::to_string(xp)}, {levelKey, std::to_string(level)}, {"ApplicationVersion", Utils::AppVersion()}}},
             {"KeysToRemove", Json::array({prizeKey, "NewName"})},
             {"Permission", "Public"}},
        [this, xp, level, shelem](const Json&) {
            depositInFlight_ = false;
            Debug::Log("XP updated successfully: level:" + std::to_string(level) + " xp:" + std::to_string(xp));
            NewXP = 0;
            // Only the running game's prize was deposited; the other game's stays to be claimed.
            (shelem ? RewardXPShelem : RewardXPHokm) = 0;
            engine::App::Current().prefs().DeleteKey(Keys::XPEarn);
        },
        [this, xpKey, xp, level, shelem, oldXP, oldLevel](const backend::Error& e) {
            depositInFlight_ = false;
            // The pending XP stays for the next deposit, so the level it was added to goes back.
            (shelem ? Data.ShelemXP : Data.HokmXP) = oldXP;
            (shelem ? Data.ShelemLevel : Data.HokmLevel) = oldLevel;
            GenerateErrorReport(e, "Unable to Set " + xpKey + " (" + std::to_string(xp) + ") and Level(" +
                                       std::to_string(level) + ").");
        });
    // Level and progress share one number, so the board sorts by level first. Level 7 with 30 of
    // 120 XP gives 700 + 25 = 725. As long as xp is below the need, the progress part stays at 99
    // or less and does not reach the next level's hundred.
    const int levelValue = level * 100 + xp * 100 / Utils::GetLevelExperience(level);
    Send(
        "UpdatePlayerStatistics",
        Json{{"Statistics", Json::array({{{"StatisticName", Utils::GetLevelBoardName()}, {"Value", levelValue}}})}},
        [levelValue](const Json&) {
            Debug::Log("XP LeaderBoards updated successfully. LevelXP:" + std::to_string(levelValue));
        },
        [this, levelValue](const backend::Error& e) {
            GenerateErrorReport(e, "Unable to update leaderboard. LevelXP:" + std::to_string(levelValue));
        });
}

// ---- boards ----

void PlayFabGateway::GetTopLeaderboard() {
    // The "0" stands where GetCurrentLeaderBoardName puts the tier number, so this reads the tier
    // with value 0 whatever the player's own tier is. The reset time goes to the listeners and
    // NextReset is not changed.
    const std::string board = Utils::GetLeaderBoardName() + "0";
    Send(
        "GetLeaderboard", BoardRequest(board, 3),
        [this, board](const Json& r) {
            Debug::Log("Got the " + board + " leaderboard. Reset:" + r.value("NextReset", std::string()));
            TopLeaderBoardCallback.Raise(Entries(r), ParseServiceTime(r.value("NextReset", Json())));
        },
        [this](const backend::Error& e) { GenerateErrorReport(e, "Unable to get topleaderboard"); });
}

void PlayFabGateway::GetCustomLeaderboard(
    const std::string& board_name, std::function<void(const std::vector<Json>&, std::optional<TimePoint>)> callback) {
    Send(
        "GetLeaderboard", BoardRequest(board_name, 100),
        [board_name, callback = std::move(callback)](const Json& r) {
            Debug::Log("Got the " + board_name + " leaderboard. Reset:" + r.value("NextReset", std::string()));
            // An empty callback is allowed. On an error the callback is not called, so a caller
            // waiting for rows gets nothing but the report.
            if (callback) callback(Entries(r), ParseServiceTime(r.value("NextReset", Json())));
        },
        [this](const backend::Error& e) { GenerateErrorReport(e, "Unable to get leaderboard"); });
}

// ---- prizes, medals, daily record ----

void PlayFabGateway::GiveCoinReward(int reward) {
    // The service pays the running game's prize from its own record; the figure shown is not sent.
    const bool shelem = Utils::IsItShelem();
    ExecuteFunction(
        "ClaimLeaguePrize", Json{{"Game", shelem ? "Shelem" : "Hokm"}}, true, false,
        [this, reward, shelem](const Json& answer) {
            if (!LogFunctionResult(answer)) return;
            const Json result = answer.value("FunctionResult", Json::object());
            (shelem ? RewardCoinShelem : RewardCoinHokm) = 0;
            // A refused grant also leaves the shown prize at zero, because it was cleared just
            // above. The type is checked first since value would throw on a null result.
            if (!result.is_object() || !result.value("Granted", false)) {
                Debug::LogWarning("No coin reward to claim (shown " + std::to_string(reward) + ")");
                return;
            }
            Debug::Log("Removed the coin reward successfully");
            const int coins = result.value("Coins", 0);
            // The service's balance wins when it is given. Without it the prize is added to the
            // held coins: 500 and a prize of 50 give 550.
            Data.Coin = result.value("Balance", Data.Coin + coins);
            FollowUpCoinDeposit.Raise(coins, true);
        },
        [this](const backend::Error& e) { GenerateErrorReport(e, "Unable to Remove the coin reward"); });
}

void PlayFabGateway::GetPlayerMedals(const std::string& player_id,
                                     std::function<void(const std::vector<int>&)> MedalCallback) {
    if (player_id.empty()) return;
    ExecuteFunction(
        ServerFunctions::GetPlayerMedals2, Json(player_id), false, false,
        [MedalCallback = std::move(MedalCallback)](const Json& answer) {
            // The function's own log lines are printed before the result is checked, so they can
            // be read when the function failed too.
            for (const auto& line : answer.value("Logs", Json::array()))
                if (line.is_object()) Debug::Log(line.value("Message", std::string()));
            if (!LogFunctionResult(answer)) return;
            const Json result = answer.value("FunctionResult", Json());
            // A text result is taken without the quotes that dump would add, since stoi would fail
            // on a leading quote. "3,0,5" gives 3, 0 and 5, and a bare number 7 is dumped as "7"
            // and gives one entry.
            const std::string text = result.is_string() ? result.get<std::string>() : result.dump();
            std::vector<int> medals;
            std::stringstream in(text);
            for (std::string part; std::getline(in, part, ',');) {
                try {
                    medals.push_back(std::stoi(part));
                } catch (const std::exception&) {
                    // One unreadable part drops the whole answer. Skipping it would shift the
                    // later counts to wrong positions, and the callback is not called.
                    Debug::LogError("A medal count is not a number: " + text);
                    return;
                }
            }
            if (MedalCallback) MedalCallback(medals);
        },
        [this](const backend::Error& e) { GenerateErrorReport(e, "Something went wrong"); });
}

void PlayFabGateway::UpdateLastReward(const std::string& LastRewardTime, int LastRewardValue) {
    Debug::Log("Updating Player Reward info ...");
    // The held record changes at once and is not put back if the save fails.
    Data.LastRewardTime = LastRewardTime;
    Data.LastRewardValue = LastRewardValue;
    Send(
        "UpdateUserData",
        Json{{"Data",
              {{"LastRewardTime", LastRewardTime},
               {"LastRewardValue", std::to_string(LastRewardValue)},
               {"System Info", Utils::GetSystemInfo()},
               {"ApplicationVersion", Utils::AppVersion()}}},
             {"KeysToRemove", Json::array({"NumberOfKicks", "RecentOpponents"})}},
        [this](const Json& r) {
            Debug::Log("Reward updated successfully: " + std::to_string(r.value("DataVersion", 0)));
            // The kick count is cleared only after the service has removed its own entry.
            NumberOfKicks = 0;
        },
        [this](const backend::Error& e) { OnOperationFailed(e); });
    // The held list is emptied as soon as the request is started, not on the answer.
    // GetPlayFrequency is then 0 for everyone, so GetTrophyFarm starts again from its highest
    // value.
    RecentOpponents.clear();
}
