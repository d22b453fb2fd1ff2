#pragma once
// The chat service's directory read from the game backend's own facts.
#include <cstdint>
#include <functional>

#include "platform/backend/Directory.h"
#include "platform/chat/Directory.h"

namespace chat {

class BackendDirectory : public Directory {
public:
    explicit BackendDirectory(backend::Directory& facts) : facts_(facts) {}

    std::optional<Identity> Authenticate(const std::string& token) override;
    bool Exists(const std::string& playerId) override;
    bool HasBanned(const std::string& a, const std::string& b) override;
    bool AreFriends(const std::string& a, const std::string& b) override;
    std::string GroupRole(const std::string& groupId, const std::string& playerId) override;
    bool IsAdministrator(const std::string& playerId) override;
    bool IsChatMuted(const std::string& playerId) override;

    // The backend's clock in milliseconds, for ServiceOptions::clock: chat times and session
    // expiries are then read on one clock.
    std::function<std::int64_t()> Clock();

private:
    backend::Directory& facts_;
};

}  // namespace chat
