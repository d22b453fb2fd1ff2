#pragma once
// Who sent a request to the image server: the player behind the backend session token it carries
// (header "X-Session-Token"). The backend's directory answers it; a server without one refuses
// every upload and delete.
#include <optional>
#include <string>

namespace server {

class CallerIdentity {
public:
    struct Caller {
        std::string playerId;
        bool moderator = false;  // may delete another player's picture (a rejected one)
    };
    virtual ~CallerIdentity() = default;
    // Nothing for a token that is not a live session.
    virtual std::optional<Caller> Identify(const std::string& sessionToken) = 0;
};

}  // namespace server
