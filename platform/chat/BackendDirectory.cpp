#include "platform/chat/BackendDirectory.h"

#include <algorithm>
#include <cmath>

namespace chat {

std::optional<Directory::Identity> BackendDirectory::Authenticate(const std::string& token) {
    if (token.empty()) return std::nullopt;
    auto session = facts_.VerifyToken(token);
    if (!session || session->playerId.empty()) return std::nullopt;
    return Identity{session->playerId, facts_.DisplayName(session->playerId).value_or(std::string())};
}

bool BackendDirectory::Exists(const std::string& playerId) { return facts_.DisplayName(playerId).has_value(); }

bool BackendDirectory::HasBanned(const std::string& a, const std::string& b) { return facts_.HasBanned(a, b); }

bool BackendDirectory::AreFriends(const std::string& a, const std::string& b) {
    auto friends = facts_.ConfirmedFriends(a);
    return std::find(friends.begin(), friends.end(), b) != friends.end();
}

std::string BackendDirectory::GroupRole(const std::string& groupId, const std::string& playerId) {
    return facts_.RoleIn(groupId, playerId);
}

bool BackendDirectory::IsAdministrator(const std::string& playerId) { return facts_.IsAdministrator(playerId); }

std::function<std::int64_t()> BackendDirectory::Clock() {
    return [this] { return static_cast<std::int64_t>(std::llround(facts_.Now() * 1000.0)); };
}

}  // namespace chat
