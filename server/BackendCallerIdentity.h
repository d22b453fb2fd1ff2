#pragma once
// The image server's callers, known by the game backend's sessions; its moderators may delete
// another player's picture.
#include "platform/backend/Directory.h"
#include "server/CallerIdentity.h"

namespace server {

class BackendCallerIdentity final : public CallerIdentity {
public:
    explicit BackendCallerIdentity(backend::Directory& backend) : backend_(backend) {}
    std::optional<Caller> Identify(const std::string& sessionToken) override {
        if (sessionToken.empty()) return std::nullopt;
        auto session = backend_.VerifyToken(sessionToken);
        if (!session) return std::nullopt;
        return Caller{session->playerId, backend_.IsModerator(session->playerId)};
    }

private:
    backend::Directory& backend_;
};

}  // namespace server
