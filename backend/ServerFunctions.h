#pragma once
// The backend's server functions that the gateway runs, each with its argument record. A record
// travels as a JSON object whose keys are its field names as written here (the backend reads
// them by those names); `Event` asks the backend to record the call as a player event, `Entity`
// runs it under the signed-in player's entity key. "GetPlayerMedals2" takes the bare player id,
// "ReferPrize" a list of two texts and "CancelDeletePlayer" nothing, so they have no record.
#include <string>

#include <nlohmann/json.hpp>

struct ServerFunctions {
    struct DecideProfilePicture {
        static constexpr const char* Function = "DecideProfilePicture";
        static constexpr bool Event = true, Entity = false;
        std::string PlayFabId;
        std::string Decision;  // "Y" accept, "R" reject
        NLOHMANN_DEFINE_TYPE_INTRUSIVE(DecideProfilePicture, PlayFabId, Decision)
    };
    struct ConsumeVIP {
        static constexpr const char* Function = "ConsumeVIP";
        static constexpr bool Event = true, Entity = false;
        std::string ItemID;  // inventory item instance id
        int ItemIndex = 0;   // VIP level
        NLOHMANN_DEFINE_TYPE_INTRUSIVE(ConsumeVIP, ItemID, ItemIndex)
    };
    struct ConsumeCoinpack {
        static constexpr const char* Function = "ConsumeCoinpack";
        static constexpr bool Event = false, Entity = false;
        std::string ItemID;
        int Amount = 0;
        NLOHMANN_DEFINE_TYPE_INTRUSIVE(ConsumeCoinpack, ItemID, Amount)
    };
    struct PurchaseVIP {
        static constexpr const char* Function = "PurchaseVIP";
        static constexpr bool Event = true, Entity = false;
        int ItemIndex = 0;
        int Price = 0;
        NLOHMANN_DEFINE_TYPE_INTRUSIVE(PurchaseVIP, ItemIndex, Price)
    };
    struct CancelVIP {
        static constexpr const char* Function = "CancelVIP";
        static constexpr bool Event = true, Entity = false;
        int Refund = 0;
        NLOHMANN_DEFINE_TYPE_INTRUSIVE(CancelVIP, Refund)
    };
    struct SendFriendRequest {
        static constexpr const char* Function = "SendFriendRequest";
        static constexpr bool Event = true, Entity = false;
        std::string FriendPlayFabId;
        std::string Name;      // the sender's display name
        std::string Language;  // "English" or "Farsi"
        NLOHMANN_DEFINE_TYPE_INTRUSIVE(SendFriendRequest, FriendPlayFabId, Name, Language)
    };
    struct AcceptFriendRequest {
        static constexpr const char* Function = "AcceptFriendRequest";
        static constexpr bool Event = false, Entity = false;
        std::string FriendPlayFabId;
        NLOHMANN_DEFINE_TYPE_INTRUSIVE(AcceptFriendRequest, FriendPlayFabId)
    };
    struct DenyFriendRequest {
        static constexpr const char* Function = "DenyFriendRequest";
        static constexpr bool Event = true, Entity = false;
        std::string FriendPlayFabId;
        NLOHMANN_DEFINE_TYPE_INTRUSIVE(DenyFriendRequest, FriendPlayFabId)
    };
    struct BanRequest {
        static constexpr const char* Function = "BanRequest";
        static constexpr bool Event = false, Entity = false;
        std::string PlayerPlayFabId;
        NLOHMANN_DEFINE_TYPE_INTRUSIVE(BanRequest, PlayerPlayFabId)
    };
    struct DeletePlayer {
        static constexpr const char* Function = "DeletePlayer";
        static constexpr bool Event = true, Entity = false;
        std::string PlayFabID;
        NLOHMANN_DEFINE_TYPE_INTRUSIVE(DeletePlayer, PlayFabID)
    };
    struct TransferAccountRequest {
        static constexpr const char* Function = "TransferAccountRequest";
        static constexpr bool Event = true, Entity = false;
        std::string ID;  // the target player
        NLOHMANN_DEFINE_TYPE_INTRUSIVE(TransferAccountRequest, ID)
    };
    struct TransferAccount {
        static constexpr const char* Function = "TransferAccount";
        static constexpr bool Event = true, Entity = false;
        std::string ID;    // the source player
        std::string Name;  // the source's display name
        NLOHMANN_DEFINE_TYPE_INTRUSIVE(TransferAccount, ID, Name)
    };
    struct TransferGroup {
        static constexpr const char* Function = "TransferGroup";
        static constexpr bool Event = true, Entity = true;
        std::string ID;
        NLOHMANN_DEFINE_TYPE_INTRUSIVE(TransferGroup, ID)
    };
    struct TransferLeadership {
        static constexpr const char* Function = "TransferLeadership";
        static constexpr bool Event = true, Entity = true;
        std::string target;    // the new leader's title-player id
        std::string group_id;  // the own clan
        NLOHMANN_DEFINE_TYPE_INTRUSIVE(TransferLeadership, target, group_id)
    };

    // Functions without a record.
    static constexpr const char* GetPlayerMedals2 = "GetPlayerMedals2";  // the player id as a bare text
    static constexpr const char* ReferPrize = "ReferPrize";              // [referrer id, nickname]
    static constexpr const char* CancelDeletePlayer = "CancelDeletePlayer";
};
