#pragma once
// What other services (chat, image server) may ask the backend: read-only facts, each answered
// from the backend's own records and clock. Thread-safe on the in-process service.
#include <optional>
#include <string>
#include <vector>

namespace backend {

class Directory {
public:
    struct Session {
        std::string playerId;
        double expires = 0;  // service time, seconds since 1970
    };
    struct Membership {
        std::string groupId;
        std::string groupName;
        std::string roleId;  // "admins", "officers" or "members"
    };

    virtual ~Directory() = default;
    // The player a session token belongs to, while it has not expired and the account is usable
    // (not banned, not deleted).
    virtual std::optional<Session> VerifyToken(const std::string& token) = 0;
    virtual bool Exists(const std::string& playerId) = 0;
    virtual std::optional<std::string> DisplayName(const std::string& playerId) = 0;
    // `who` has banned `whom` (the "ban" tag on who's entry for whom).
    virtual bool HasBanned(const std::string& who, const std::string& whom) = 0;
    virtual std::vector<std::string> ConfirmedFriends(const std::string& playerId) = 0;
    virtual bool AreFriends(const std::string& a, const std::string& b) = 0;
    // The player's clan, when in one.
    virtual std::optional<Membership> GroupOf(const std::string& playerId) = 0;
    // The player's role in that group; empty when not a member.
    virtual std::string RoleIn(const std::string& groupId, const std::string& playerId) = 0;
    virtual bool IsModerator(const std::string& playerId) = 0;
    virtual bool IsAdministrator(const std::string& playerId) = 0;
    // The player holds an unexpired item of class "Mute".
    virtual bool IsChatMuted(const std::string& playerId) = 0;
    // The service's clock.
    virtual double Now() = 0;
};

}  // namespace backend
