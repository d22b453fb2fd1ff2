/*
 * Answers the chat service's questions from maps and sets that the setters fill in. Every public
 * method takes the same mutex for its whole body, so setters and queries may come from different
 * threads, but two calls in a row are not one atomic step. Nothing checks that an id was added
 * first: friendships, bans and roles can be stored for unknown players.
 */
#include "platform/chat/MemoryDirectory.h"

namespace chat {

// Puts the smaller id first so that a friendship has one key whichever way it is asked: (bob, amy)
// and (amy, bob) both become (amy, bob). It takes no lock, so callers may hold the mutex.
std::pair<std::string, std::string> MemoryDirectory::Pair(const std::string& a, const std::string& b) {
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

std::string MemoryDirectory::AddPlayer(const std::string& id, const std::string& displayName) {
    std::lock_guard<std::mutex> lock(mutex_);
    names_[id] = displayName.empty() ? id : displayName;
    // The counter makes each token unique: adding p7 first gives session-1-p7, adding it again
    // gives session-2-p7. Both then authenticate, and the later display name applies to both.
    std::string token = "session-" + std::to_string(++nextToken_) + "-" + id;
    tokens_[token] = id;
    return token;
}

void MemoryDirectory::ExpireSessions(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only tokens go; the player still exists and keeps friends, bans and roles.
    std::erase_if(tokens_, [&](const auto& t) { return t.second == id; });
}

void MemoryDirectory::SetFriends(const std::string& a, const std::string& b, bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (on) friends_.insert(Pair(a, b));
    else friends_.erase(Pair(a, b));
}

void MemoryDirectory::SetBanned(const std::string& a, const std::string& b, bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Bans are directed, so the pair is stored as given: a banning b says nothing about b banning
    // a.
    if (on) bans_.insert({a, b});
    else bans_.erase({a, b});
}

void MemoryDirectory::SetGroupRole(const std::string& groupId, const std::string& playerId, const std::string& role) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (role.empty()) roles_.erase({groupId, playerId});
    else roles_[{groupId, playerId}] = role;
}

void MemoryDirectory::SetAdministrator(const std::string& id, bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (on) admins_.insert(id);
    else admins_.erase(id);
}

void MemoryDirectory::SetChatMuted(const std::string& id, bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (on) muted_.insert(id);
    else muted_.erase(id);
}

std::optional<Directory::Identity> MemoryDirectory::Authenticate(const std::string& token) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = tokens_.find(token);
    if (it == tokens_.end()) return std::nullopt;
    return Identity{it->second, names_[it->second]};
}

bool MemoryDirectory::Exists(const std::string& playerId) {
    std::lock_guard<std::mutex> lock(mutex_);
    return names_.count(playerId) > 0;
}

bool MemoryDirectory::HasBanned(const std::string& a, const std::string& b) {
    std::lock_guard<std::mutex> lock(mutex_);
    return bans_.count({a, b}) > 0;
}

bool MemoryDirectory::AreFriends(const std::string& a, const std::string& b) {
    std::lock_guard<std::mutex> lock(mutex_);
    return friends_.count(Pair(a, b)) > 0;
}

std::string MemoryDirectory::GroupRole(const std::string& groupId, const std::string& playerId) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = roles_.find({groupId, playerId});
    // No entry reads as an empty role, matching the setter, which erases instead of storing an
    // empty one.
    return it == roles_.end() ? std::string() : it->second;
}

bool MemoryDirectory::IsAdministrator(const std::string& playerId) {
    std::lock_guard<std::mutex> lock(mutex_);
    return admins_.count(playerId) > 0;
}

bool MemoryDirectory::IsChatMuted(const std::string& playerId) {
    std::lock_guard<std::mutex> lock(mutex_);
    return muted_.count(playerId) > 0;
}

}  // namespace chat
