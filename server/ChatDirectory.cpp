/*
 * Passes the chat service's questions straight to the backend's directory and keeps no state or
 * cache, so each answer is the backend's at the moment of asking. Only the sign-in does more than
 * forward: it joins two lookups into one identity.
 */
#include "server/ChatDirectory.h"

namespace server {

// A missing display name becomes an empty string rather than a refusal; only the token decides the
// sign-in.
std::optional<chat::Directory::Identity> ChatDirectory::Authenticate(const std::string& token) {
    auto session = backend_.VerifyToken(token);
    if (!session) return std::nullopt;
    return Identity{session->playerId, backend_.DisplayName(session->playerId).value_or("")};
}

bool ChatDirectory::Exists(const std::string& playerId) { return backend_.Exists(playerId); }

bool ChatDirectory::HasBanned(const std::string& a, const std::string& b) { return backend_.HasBanned(a, b); }

bool ChatDirectory::AreFriends(const std::string& a, const std::string& b) { return backend_.AreFriends(a, b); }

std::string ChatDirectory::GroupRole(const std::string& groupId, const std::string& playerId) {
    return backend_.RoleIn(groupId, playerId);
}

bool ChatDirectory::IsAdministrator(const std::string& playerId) { return backend_.IsAdministrator(playerId); }

bool ChatDirectory::IsChatMuted(const std::string& playerId) { return backend_.IsChatMuted(playerId); }

}  // namespace server
