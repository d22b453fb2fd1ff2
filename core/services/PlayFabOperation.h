#pragma once
// The backend gateway as the rest of the app sees it: what the gateway knows of the signed-in
// player and the operations the tables call. The real gateway (backend/PlayFabGateway) fills it
// in; until one is created, instance() is null and callers skip every gateway step.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/engine/Event.h"
#include "platform/ui/graphics/Texture.h"

namespace ui {
class Image;
}

// The progression and wallet record; a load replaces it whole.
struct PlayFabData {
    int ShelemXP = 0;  // XP held within the current level
    int ShelemLevel = 0;
    int HokmXP = 0;
    int HokmLevel = 0;
    int Coin = 0;  // the virtual currency "CN", as last loaded or changed
    // Round-trip time text of the last paid name change; 2000-05-01T00:00:00.0000000 when never.
    std::string PreviousNameChange;
    std::string LastRewardTime;  // "" when the daily reward was never recorded
    int LastRewardValue = 0;
    bool ReferralTo = false;   // a referral was already claimed
    std::string TransferFrom;  // backend id of the account being moved here, "" when none
};

// Round-outcome counters of the local player, kept in memory.
struct Stats {
    std::int64_t DoublePlus = 0;
    std::int64_t Plus = 0;
    std::int64_t Minus = 0;
    std::int64_t DoubleMinus = 0;
    std::int64_t PlusMinus = 0;
    std::int64_t NoAction = 0;
};

// Gateway messages: text and whether the request succeeded.
using ErrorCallBack = engine::Event<const std::string&, bool>;

class PlayFabOperation {
public:
    using TitleData = std::map<std::string, std::string>;
    using Clock = std::chrono::system_clock;
    // The own picture: nothing, a sprite of the image asset, or a decoded texture.
    using OwnPicture = std::variant<std::monostate, std::string, ui::TexturePtr>;

    PlayFabOperation() = default;
    PlayFabOperation(const PlayFabOperation&) = delete;
    PlayFabOperation& operator=(const PlayFabOperation&) = delete;
    // A gateway that goes away stops being the instance.
    virtual ~PlayFabOperation();

    // Per app: the live gateway, or null when none exists (a table opened without the start scene).
    static PlayFabOperation*& instance();
    // Per app: the signed-in player's backend id ("" before sign-in) and display name.
    static std::string& ID();
    static std::string& UserName();

    // Title data from the sign-in result; empty until a sign-in has succeeded.
    std::optional<TitleData> ContentData;
    // The player's user data holds "Debug": errors are mailed even without a recipient.
    bool DebugMode = false;
    PlayFabData Data;
    Stats PlayerStat;
    OwnPicture ProfilePicture;
    // The player holds a chat-mute item.
    bool Mute = false;
    // The backend session token of the last sign-in; the chat service signs the player in with it.
    std::string SessionTicket;
    // The signed-in player's title-player entity id ("" before sign-in).
    std::string EntityId;
    // A table scene runs.
    bool InGame = false;
    // The server clock: the backend's time once known, advanced by the unscaled frame time; chat
    // and presence times are compared with it.
    Clock::time_point Now = Clock::now();
    ErrorCallBack ShowMessage;

    // VIP expiry known and after the gateway's clock; false before the player data has loaded.
    virtual bool VipStatus() const = 0;
    // Level in the game that is running.
    virtual int GetLevel() const = 0;
    virtual void GetLeaderboardAroundMe() = 0;
    virtual void RefreshNextReset() = 0;
    virtual void AddNewTrophy(int value, bool friendly) = 0;
    virtual void AddNewXP(int value, bool friendly) = 0;
    virtual void ReleaseRewards() = 0;
    virtual void ResetTrophyAndXP() = 0;
    virtual void AddNewOpponent(const std::string& id) = 0;
    virtual int GetTrophyFarm(const std::string& id) const = 0;
    virtual void AddCoin(int value) = 0;
    virtual bool BeefWithThisPlayerById(const std::string& id) const = 0;
    // Answers later through the image asset (UpdateTexture / SetDefaultPicture).
    virtual void DownloadProfilePicture(const std::string& id, ui::Image* image) = 0;

    // ---- what the chat hub asks; the defaults stand for "nothing known" ----
    virtual bool HasJoinedClan() const { return false; }
    // The own clan's backend group id; empty when in no clan.
    virtual std::string GetMyGroupId() const { return {}; }
    // A player's role id in the own clan as last listed ("" when not a member); nothing while
    // no member list is known.
    virtual std::optional<std::string> GetClanMemberRole(const std::string& /*id*/) const { return std::nullopt; }
    // A confirmed friend of the player.
    virtual bool IsThisMyFriendById(const std::string& /*id*/) const { return false; }
    // Reloads asked for by other clients' notices.
    virtual void ListMyGroupMembers() {}
    virtual void ListGroupApplications(bool /*notify*/) {}
    virtual void RefreshMyMembership() {}
    virtual void GetFriends() {}

    // Title data value under key, when sign-in has delivered title data holding it.
    std::optional<std::string> TitleValue(const std::string& key) const;
};
