#pragma once
// What the chat service asks of the game backend: who a session token belongs to and the facts
// that decide who may reach whom. Read-only; answers are taken as they stand at each request.
#include <optional>
#include <string>

namespace chat {

class Directory {
public:
    struct Identity {
        std::string PlayerId;
        std::string DisplayName;
    };

    virtual ~Directory() = default;
    // The player behind a live (unexpired) backend session token; nothing for any other text.
    virtual std::optional<Identity> Authenticate(const std::string& token) = 0;
    virtual bool Exists(const std::string& playerId) = 0;
    // `a` has banned `b`.
    virtual bool HasBanned(const std::string& a, const std::string& b) = 0;
    // A confirmed friendship between the two.
    virtual bool AreFriends(const std::string& a, const std::string& b) = 0;
    // The player's role id in the backend group ("admins", "officers", "members"); empty when the
    // player is not a member.
    virtual std::string GroupRole(const std::string& groupId, const std::string& playerId) = 0;
    virtual bool IsAdministrator(const std::string& playerId) = 0;
    // The player holds an unexpired chat mute.
    virtual bool IsChatMuted(const std::string& /*playerId*/) { return false; }
};

}  // namespace chat
