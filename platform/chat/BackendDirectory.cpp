#include "platform/chat/BackendDirectory.h"

#include <cmath>

namespace chat {

std::optional<Directory::Identity> BackendDirectory::Authenticate(const std::string& token) {
    if (token.empty()) return std::nullopt;
    auto session = facts_.VerifyToken(token);
    if (!session || session->playerId.empty()) return std::nullopt;
    return Identity{session->playerId, facts_.DisplayName(session->playerId).value_or(std::string())};
}

bool BackendDirectory::Exists(const std::string& playerId) { return facts_.Exists(playerId); }

bool BackendDirectory::HasBanned(const std::string& a, const std::string& b) { return facts_.HasBanned(a, b); }

bool BackendDirectory::AreFriends(const std::string& a, const std::string& b) { return facts_.AreFriends(a, b); }

std::string BackendDirectory::GroupRole(const std::string& groupId, const std::string& playerId) {
    return facts_.RoleIn(groupId, playerId);
}

bool BackendDirectory::IsAdministrator(const std::string& playerId) { return facts_.IsAdministrator(playerId); }

bool BackendDirectory::IsChatMuted(const std::string& playerId) { return facts_.IsChatMuted(playerId); }

std::function<std::int64_t()> BackendDirectory::Clock() {
    return [this] { return static_cast<std::int64_t>(std::llround(facts_.Now() * 1000.0)); };
}

}  // namespace chat
