#pragma once
// The backend gateway: one long-lived component, made in the start scene and kept across scene
// loads, and the only road from the app to the game backend. It signs the player in, holds what
// the app knows of the signed-in player and of the title, keeps the server clock, and offers the
// backend operations. Screens reach it through instance() and listen on its callback fields.
//
// Every request hands one JSON body to the app's backend client with a result and an error
// handler; exactly one of them runs later on the main thread. Nothing waits, times out or is
// retried here except where an operation says so.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/constants/Callbacks.h"
#include "core/presentation/Tier.h"
#include "core/presentation/TranslateKey.h"
#include "backend/ServerFunctions.h"
#include "core/services/PlayFabOperation.h"
#include "platform/backend/Error.h"
#include "platform/engine/Component.h"

class Localization;
class ImageManager;
namespace web {
class WebRequest;
}

class PlayFabGateway : public engine::Component, public PlayFabOperation {
public:
    using Json = nlohmann::json;
    using TimePoint = Clock::time_point;

    // ---- delegates ----
    // true: the service took the recovery request; false: the request itself failed.
    using ResetPasswordCallBackFunc = engine::Event<bool>;
    using NameUpdateCallBackFunc = engine::Event<const std::string&>;
    // The combined profile of one player (the backend's info payload with its player id).
    using PlayerInfoFunc = engine::Event<const Json&>;
    using LeaderBoardCallbackFunc = engine::Event<const std::vector<Json>&, std::optional<TimePoint>>;
    using PlayerMedalsCallbackFunc = engine::Event<const std::vector<int>&>;
    using ReferralCallbackFunc = engine::Event<bool>;
    using FriendsCallbackFunc = engine::Event<const std::vector<Json>&>;
    using CatalogItemsFunc = engine::Event<const std::vector<std::string>&, int>;
    struct EntityKey {
        std::string Id;
        std::string Type;
    };
    using ListMembershipsFunc =
        engine::Event<const std::string&, const EntityKey&, const std::string&, const std::string&>;
    using ListGroupMembersFunc = engine::Event<const std::vector<Json>&>;
    using ListGroupApplicationsFunc = engine::Event<const std::vector<Json>&, bool>;

    struct LoginLocation {
        std::string CountryCode;
    };
    // One inventory item instance of the backend.
    struct ItemInstance {
        std::string ItemId;
        std::string ItemInstanceId;
        std::string ItemClass;
        std::string DisplayName;
        std::optional<TimePoint> Expiration;
        std::optional<int> RemainingUses;
    };

    // Per app: the live gateway, or null.
    static PlayFabGateway* Get();
    // The backend's times: seconds since 1970, and its texts ("yyyy-MM-ddTHH:mm:ssZ" and kin).
    static TimePoint FromServiceTime(double seconds);
    static std::optional<TimePoint> ParseServiceTime(const Json& value);

    // ---- scene references and settings ----
    Localization* Translator = nullptr;    // null: the app's translation asset
    ImageManager* MyImageManager = nullptr;  // null: the app's image asset
    // A fixed id for the custom-id sign-in; honoured by debug builds only.
    std::string CustomID;
    std::string TitleID;   // the backend title id (a provisioned setting)
    std::string api_key;   // the image server's key (a provisioned setting)
    static constexpr const char* ContentKeyRegion = "Region";
    static constexpr const char* PlayFabTimeFormat = "yyyy-MM-ddTHH:mm:ss";
    static constexpr int MaxOpponentSize = 30;
    // Region used when the title data names none.
    static constexpr const char* DefaultRegion = "eu";
#ifdef NDEBUG
    static constexpr bool CustomIdHonoured = false;
#else
    static constexpr bool CustomIdHonoured = true;
#endif

    // The device's UTC clock; tests set their own.
    std::function<TimePoint()> DeviceClock = [] { return Clock::now(); };

    // ---- sign-in state and identity ----
    std::string PlayFabID;
    std::string NickName;
    std::string PlayerEmail;
    std::string EntityType;  // EntityId and SessionTicket come with PlayFabOperation
    std::vector<LoginLocation> Locations;
    std::optional<TimePoint> TokenExpiry;
    bool Ready = false;
    bool NewlyCreated = false;
    std::optional<TimePoint> LastDataUpdate;
    std::string PhotonRegion;

    // ---- player data ----
    std::vector<ItemInstance> Items;
    bool FreeChangeName = false;
    bool FreeChangePicture = false;
    std::string Biography;
    std::optional<TimePoint> MuteExpiration;
    int NumberOfKicks = 0;
    std::optional<TimePoint> LastTransferAccount;
    Tier TierShelem = Tier::Hematite;
    Tier TierHokm = Tier::Hematite;
    int RewardCoinShelem = 0;
    int RewardCoinHokm = 0;
    int RewardXPShelem = 0;
    int RewardXPHokm = 0;
    std::deque<std::string> RecentOpponents;
    std::optional<TimePoint> VipExpiry;
    int VipIndex = 0;
    bool NewVipBuyer = true;
    std::vector<int> VipCost{5000, 18000, 60000, 120000};

    // ---- pending rewards: earned at tables, held until the lobby sends the trophies and the
    // rewards screen deposits the XP; mirrored as AES text once above the threshold or at a game's end ----
    int NewTrophy = 0;
    int NewXP = 0;
    // Set by the threshold or a game's end; while set, a release adds no VIP tenth.
    bool EarnRewards = false;
    // XP added to the next deposit; nothing in the app sets it.
    int PenaltyRelieve = 0;
    // Opponents met since the recent-opponents list was last updated.
    std::set<std::string> NewOpponents;

    // ---- progression and leagues ----
    Tier WorkingTier = Tier::Hematite;
    int MyRank = 0;
    int MyStat = 0;
    std::optional<TimePoint> NextReset;
    bool GoUpInLeaderboard = false;

    // ---- friends and bans ----
    std::optional<std::vector<Json>> Friends;
    std::map<std::string, std::vector<std::string>> FriendsName;
    std::map<std::string, std::vector<std::string>> FriendsID;
    int FriendPlusRequestCount = 0;
    int BanCount = 0;
    // Tag-less entries already dropped this run: each is dropped once, so a service that keeps
    // one cannot make every fetch drop and fetch again.
    std::set<std::string> DroppedFriendEntries;

    // ---- clan ----
    std::string MyGroup;
    std::string Role;
    std::optional<EntityKey> MyGroupEntity;
    std::vector<std::string> AppliedGroups;
    bool DemocraticGroup = false;
    // Own clan members by player id with their role id, from the last own member listing; none
    // until one arrived or after leaving.
    std::optional<std::map<std::string, std::string>> ClanMembers;

    // ---- account ----
    int NewNameUpperLimit = 5000;
    // Generated names tried before FindFirstNickName gives up.
    static constexpr int MaxGeneratedNameTries = 20;

    // ---- callback fields (ShowMessage comes with PlayFabOperation) ----
    VoidFunc LoginSuccessCallBack;
    StringFunc ShowPanel;
    VoidFunc DeleteRequest;
    ResetPasswordCallBackFunc ResetPasswordCallBack;
    NameUpdateCallBackFunc NameUpdateCallBack;
    PlayerInfoFunc MyInfoRefresh;
    StringFunc TitleDataCallBack;
    LeaderBoardCallbackFunc LeaderBoardCallback;
    LeaderBoardCallbackFunc TopLeaderBoardCallback;
    LeaderBoardCallbackFunc MyLeaderBoardCallback;
    IntBoolFunc FollowUpCoinDeposit;
    ReferralCallbackFunc ReferralCallback;
    VoidFunc PinFriendCallback;
    IntFunc ConsumeCoinpackCallback;
    StringIntFunc PurchaseItemCallback;
    IntBoolFunc ClanCreationCallback;
    StringIntFunc GroupMetadataCallback;
    TripleStringFunc MyMembershipCallback;
    ListGroupMembersFunc RefershMembersCallback;
    ListGroupApplicationsFunc GroupApplicationsCallback;
    VoidFunc ProfilePictureCallback;

    // ---- lifecycle ----
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationFocus(bool focus) override;
    void OnDestroy() override;
    void OnLowMemory();

    // ---- sign-in ----
    void LoginPlayFab();
    void LoginEmail(const std::string& email, const std::string& password);
    void LoginGuest();
    std::string GetDeviceID();
    void OnGuestLoginSuccess(const Json& result);
    void OnGuestLoginFailed(const backend::Error& error);

    // ---- player data, title data, clock ----
    // The combined-profile payload. Without one (a registration answers with none) the full
    // profile is fetched and loaded instead.
    void LoadPlayerData(const Json& payload);
    // A display name imposed by the backend ("NewName"): used at once and sent.
    void UpdateUserDisplayName(const std::string& name);
    void ConsumeVipItem();
    // 0 when the key is absent, else the value as a 64-bit integer (a malformed one is logged).
    static long long GetLongValue(const Json& userData, const std::string& field);
    void GetTitleData();
    void GetCurrentTime();
    void GetPlayerInfo(const std::string& playfab_id, std::function<void(const Json&)> callback = nullptr);
    void ResetLastUpdate() { LastDataUpdate.reset(); }
    // MuteExpiration minus Now; none without a known mute expiry.
    std::optional<Clock::duration> GetQuietDuration() const;

    // ---- error path ----
    void OnOperationFailed(const backend::Error& error);
    void SilentError(const backend::Error& error);
    void GenerateErrorReport(const backend::Error& error, const std::string& title);
    void AccountBanProcess(const backend::Error& error);

    // ---- what the tables call ----
    bool VipStatus() const override;
    int GetLevel() const override;
    Tier GetTier() const;
    std::string GetCurrentLeaderBoardName() const;
    void GetLeaderboard(Tier tier);
    void GetLeaderboardAroundMe() override;
    void RefreshNextReset() override;
    void AddNewTrophy(int value, bool friendly) override;
    void AddNewXP(int value, bool friendly) override;
    void ReleaseRewards() override;
    void ResetTrophyAndXP() override;
    void AddNewOpponent(const std::string& id) override;
    int GetTrophyFarm(const std::string& id) const override;
    void AddCoin(int value) override;
    bool BeefWithThisPlayerById(const std::string& id) const override;
    void DownloadProfilePicture(const std::string& id, ui::Image* image) override;

    // ---- progression and leagues ----
    int GetXP() const;
    int GetMaxLevel() const;
    // Another player's level of the running game from that player's combined profile.
    static int GetPlayerLevel(const Json& profile);
    int GetPlayFrequency(const std::string& playfab_id) const;
    int GetRewardXP() const;
    int GetRewardCoin() const;
    bool DidIWinAnyPrize() const { return GetRewardXP() > 0 || GetRewardCoin() > 0; }
    bool SeasonIsOver() const;
    bool IsMaintainanceWindowLeaderBoard() const;
    void LogGameRewards() const;
    void ResetNewTrophy();
    void UpdateLeaderBoards();
    void UpdateRecentOpponents();
    void DepositPlayerXP();
    void SetPlayerXPandLevelandDistribution(int xp, int level);
    void GetCurrentLeaderboard() { GetLeaderboard(GetTier()); }
    void GetTopLeaderboard();
    void GetCustomLeaderboard(const std::string& board_name,
                              std::function<void(const std::vector<Json>&, std::optional<TimePoint>)> callback);
    void GiveCoinReward(int reward);
    void GetPlayerMedals(const std::string& player_id, std::function<void(const std::vector<int>&)> MedalCallback);
    void UpdateLastReward(const std::string& LastRewardTime, int LastRewardValue);
    // Reads the stored pending rewards back; a copy that does not decrypt or parse is logged and
    // left for the next store. False when something was refused.
    bool RestorePendingRewards();
    // Trophies whose league update failed: kept apart from the next game's, stored with them and
    // sent again with the next update.
    int UnsentTrophy = 0;

    // ---- wallet, VIP and catalogue ----
    void PurchaseItemWithCoin(const std::string& item, int price, const std::string& catalog);
    void GetBundleItems(const std::string& bundleId, std::function<void(const std::vector<std::string>&, int)> callback,
                        const std::string& catalog);
    void ConsumeItem(const std::string& ItemInstanceNumber);
    void ConsumeCoinpack(const std::string& ItemInstanceNumber, int amount);
    void PurchaseVIP(int index, int price);
    void RevokeVIP(int refund);
    bool IsPlayerVIP(const Json& profile) const;
    int GetVipCost(int index) const;
    int VipRefundCoin() const;
    int TimeLeft() const;
    bool IsLoginFromIR() const;
    static ItemInstance ReadItem(const Json& item);
    // Grants the service computes and pays once per reason; `paid` gets the coins the service
    // added (0 when it had paid them before), `failed` runs when the request did not arrive.
    void ClaimWelcomeBonus(std::function<void(int coins)> paid, std::function<void()> failed = nullptr);
    void ClaimDailyReward(std::function<void(int day, int coins)> paid, std::function<void()> failed = nullptr);
    // "ReferPrize" for the referrer's id; the outcome through ReferralCallback.
    void SendReferral(const std::string& referrer, const std::string& name);

    // ---- what the chat hub asks ----
    bool HasJoinedClan() const override { return !MyGroup.empty(); }
    std::string GetMyGroupId() const override { return MyGroupEntity ? MyGroupEntity->Id : std::string(); }
    std::optional<std::string> GetClanMemberRole(const std::string& id) const override;
    bool IsThisMyFriendById(const std::string& id) const override;

    // ---- friends and bans (PlayFabGatewayFriends.cpp) ----
    int FriendLimit() const;
    bool IsThisMyFriendByName(const std::string& name) const;
    bool IsThisFriendPinned(const std::string& id) const;
    bool HateThisPlayerById(const std::string& id) const;
    bool HateThisPlayerByName(const std::string& name) const;
    bool BeefWithThisPlayerByName(const std::string& name) const;
    void GetFriends() override { GetFriends(nullptr); }
    void GetFriends(std::function<void(const std::vector<Json>&)> callback);
    void FirstFriendRetrivalCallback(const std::vector<Json>& friends);
    void SendFriendRequest(const std::string& friend_id, const std::string& friend_name);
    void AcceptFriendRequest(const std::string& friend_id);
    void RemoveFriendBan(const std::string& friend_id);
    void SendBanRequest(const std::string& player_id);
    void PinFriend(const std::string& friend_id, bool pin);

    // ---- clans (PlayFabGatewayClans.cpp) ----
    // The player a clan move is about: title-player id, player id, level and display name.
    struct ClanTarget {
        std::string EntityId;
        std::string PlayerId;
        int Level = 0;
        std::string Name;
    };
    bool IsAdmin() const;
    bool IsOfficer() const;
    bool IsMember() const;
    bool IsThisMyGroup(const std::string& group_id) const;
    void ResetMembership();
    void ListMyMembership();
    void RefreshMyMembership() override;
    // Another player's clan (title-player id); the callback may be null.
    void ListMembership(const std::string& player_id, ListMembershipsFunc* callback);
    // The same with an answer of the caller's own, so a caller that goes away leaves nothing behind.
    using MembershipAnswer =
        std::function<void(const std::string&, const EntityKey&, const std::string&, const std::string&)>;
    void ListMembership(const std::string& player_id, MembershipAnswer callback);
    void CreateGroup(const std::string& name, const std::string& description, int minimum_level,
                     std::function<void()> SuccessCallback);
    void UpdateGroupMetadata(const std::string& desc);
    void GetGroupMetadata();
    void GetOtherGroupMetadata(const EntityKey& group);
    void ApplyToGroupWithID(const std::string& group_id);
    void ApplyToGroup(const EntityKey& group);
    void ListGroupApplications(bool show_notifications) override;
    void AcceptGroupApplication(const ClanTarget& who);
    void RemoveGroupApplication(const std::string& player_id, bool notification);
    void ChangeRole(const ClanTarget& who, const std::string& current_role, bool promote);
    void TransferLeadership(const ClanTarget& who);
    void KickMember(const ClanTarget& who);
    void UpdateNumberOfKicks();
    void LeaveGroup();
    void DeleteMyGroup();
    void ListMyGroupMembers() override;
    void ListOtherGroupMembers(const EntityKey& group);
    // Another clan's members and description answered to the caller alone, so a clan's detail
    // view and the own-clan panel never fill each other's lists.
    using MembersAnswer = std::function<void(const std::vector<Json>&)>;
    void ListOtherGroupMembers(const EntityKey& group, MembersAnswer callback);
    void GetOtherGroupMetadata(const EntityKey& group, std::function<void(const std::string&, int)> callback);
    // The own clan's member count as the service holds it now; the answer does not come without a clan.
    void CountMyGroupMembers(std::function<void(int)> callback);
    void SendAnnouncement(char type, const std::string& player_id, int level, const std::string& name,
                          const std::string& text);

    // ---- account (PlayFabGatewayQuickMessages.cpp) ----
    void UpdateQuickMessages(const std::vector<std::string>& messages);

    // ---- account (PlayFabGatewayAccount.cpp) ----
    void UpdateNameInGame(const std::string& username, bool free);
    engine::Routine FindFirstNickName();
    // The service mails a code to the address; `done` tells whether it was sent. A test code (debug
    // builds' account screens only) asks a service that allows it for that code and no mail.
    void SendVerificationCode(const std::string& email, std::function<void(bool sent)> done,
                              const std::string& testCode = "");
    // The service checks the code; a right one lets RegisterEmail add this address to the guest.
    // attemptsLeft: tries left after a wrong code, 0 when no valid code is left (none sent,
    // expired, tries used up), -1 when the check itself failed (offline...).
    void CheckVerificationCode(const std::string& email, const std::string& code,
                               std::function<void(bool verified, int attemptsLeft)> done);
    void RegisterEmail(const std::string& email, const std::string& password, std::function<void()> RegisterEmailCallback);
    void AddOrUpdateContactEmail(const std::string& emailAddress);
    void ResetPassword(const std::string& email);
    // Ends a recovery: the code the service mailed to the address and the new password. `done`
    // gets whether the service changed the password; refusals are told through ShowMessage.
    void ResetPasswordWithCode(const std::string& email, const std::string& code, const std::string& password,
                               std::function<void(bool)> done);
    // `done` gets whether the service marked the account (the caller waits for it before it quits).
    void DeleteMyAccount(std::function<void(bool)> done = nullptr);
    // Clears the stored preferences and the kept e-mail sign-in; the guest id in secure storage stays.
    void ForgetDeviceAccount();
    void CancelDeleteRequest();
    int DaysLeftForTransferAccount() const;
    void SendTransferAccountRequest(const std::string& target_id);
    // `callback` gets whether the account was moved here; it runs on every outcome.
    void TransferAccount(const std::string& source_id, const std::string& name, std::function<void(bool)> callback);
    static std::string GetPlayerBio(const Json& profile);
    void UpdatePlayerBio(const std::string& value);
    void ResetQuickMessages();

    // ---- profile pictures (PlayFabGatewayPictures.cpp) ----
    int GetPictureCost() const;
    // The user-data change (charged by the service) and, with "ImageServerApi", the image server's copy.
    void UploadProfilePicture(const ui::TexturePtr& texture);
    void SetProfilePicture(const ui::TexturePtr& texture);
    void DeleteProfilePicture();
    void GetProfilePictureFromData(const std::string& playfab_id, ui::Image* tex);
    void DecideProfilePicture(const std::string& playfab_id, const std::string& decision);
    void UploadToCDN(const ui::TexturePtr& texture);
    void DeleteFromCDN(const std::string& playfab_id);

protected:
    using Result = std::function<void(const Json&)>;
    using Failure = std::function<void(const backend::Error&)>;
    // Hands one request to the app's backend client; the handlers do not run once the gateway
    // is gone.
    void Send(const std::string& op, Json body, Result onResult, Failure onError);

public:
    // Runs a server function with its argument record (ServerFunctions). The result handler
    // gets the answer {FunctionName, FunctionResult, Logs, Error?}; a request that fails reaches
    // onError.
    template <class Args>
    void ExecuteFunction(const Args& args, Result onResult, Failure onError) {
        ExecuteFunction(Args::Function, Json(args), Args::Event, Args::Entity, std::move(onResult), std::move(onError));
    }
    void ExecuteFunction(const std::string& function, Json argument, bool event, bool entity, Result onResult,
                         Failure onError);
    // Logs a function's answer: its result, or the message of every log line and then the script
    // error's code and message joined by ":". False for a script error.
    static bool LogFunctionResult(const Json& answer);

private:
    void OnLoginSuccess(const Json& result);
    void OnRegisterEmailFail(const backend::Error& error);
    // api_key, else the installation's setting; empty when neither is set.
    std::string ImageServerKey() const;
    void SendToImageServer(const std::shared_ptr<web::WebRequest>& request, const std::string& what);
    Json MyGroupKey() const;
    void ApplyMemberships(const Json& answer);
    void StoreGroupMetadata(const Json& group, const std::string& description, int minimum_level, Result onStored);
    void ReadGroupMetadata(const Json& group, std::function<void(const std::string&, int)> callback = nullptr);
    void ListGroupMembers(const Json& group, bool own, MembersAnswer callback = nullptr);
    void KeepOwnMembers(const std::vector<Json>& roles);
    void OnEmailLoginFailed(const std::string& email, const backend::Error& error);
    void LoadPayload(const Json& payload);
    // ID() and UserName() follow PlayFabID and NickName.
    void SyncStatics();
    // CustomID when this build honours it, else empty.
    std::string UsableCustomID() const;
    Localization& Words() const;
    std::string Text(TranslateKey key) const;
    // ShowMessage (as a failure), and ShowPanel too when the failure blocks play.
    void Notify(const std::string& text, bool panel);
    engine::Routine SignInAfterStart();
    void ApplyServerTime(const Json& answer);
    // The ban notice on the server clock as it stands.
    void ShowBan(const backend::Error& error);

    // Stores the pending trophies together with the unsent ones.
    void KeepUnsentTrophies();
    static void StorePending(const char* key, int value);
    // An XP write is on its way: a second deposit would count the same XP again.
    bool depositInFlight_ = false;

    mutable bool customIdRefused_ = false;
    bool serverTimeKnown_ = false;
};
