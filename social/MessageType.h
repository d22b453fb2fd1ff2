#pragma once
// Codes of the control traffic between clients: communication messages on "Global" and the
// "Action" of action whispers.
namespace social {

struct MessageType {
    static constexpr const char* RefreshMembers = "0";
    static constexpr const char* RefreshApplications = "1";
    static constexpr const char* RefreshMyMembership = "2";
    static constexpr const char* FriendNotification = "3";
    static constexpr const char* AddPrivateChat = "4";  // never sent; does nothing
    static constexpr const char* InviteToGame = "5";
    static constexpr const char* RejectInvite = "6";
    static constexpr const char* RefreshFriends = "7";
};

struct Roles {
    static constexpr const char* ADMIN_ID = "admins";
    static constexpr const char* OFFICER_ID = "officers";
    static constexpr const char* MEMBER_ID = "members";
};

}  // namespace social
