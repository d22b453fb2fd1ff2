#pragma once
// A directory held in memory: the stand-in for the backend in tests and tools.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "platform/chat/Directory.h"

namespace chat {

class MemoryDirectory : public Directory {
public:
    // Adds a player and returns the token that authenticates it.
    std::string AddPlayer(const std::string& id, const std::string& displayName = {});
    // Ends every session of the player: its tokens stop authenticating.
    void ExpireSessions(const std::string& id);
    void SetFriends(const std::string& a, const std::string& b, bool on = true);
    void SetBanned(const std::string& a, const std::string& b, bool on = true);
    // An empty role removes the player from the group.
    void SetGroupRole(const std::string& groupId, const std::string& playerId, const std::string& role);
    void SetAdministrator(const std::string& id, bool on = true);
    void SetChatMuted(const std::string& id, bool on = true);

    std::optional<Identity> Authenticate(const std::string& token) override;
    bool Exists(const std::string& playerId) override;
    bool HasBanned(const std::string& a, const std::string& b) override;
    bool AreFriends(const std::string& a, const std::string& b) override;
    std::string GroupRole(const std::string& groupId, const std::string& playerId) override;
    bool IsAdministrator(const std::string& playerId) override;
    bool IsChatMuted(const std::string& playerId) override;

private:
    static std::pair<std::string, std::string> Pair(const std::string& a, const std::string& b);
    mutable std::mutex mutex_;
    std::map<std::string, std::string> names_;   // id -> display name
    std::map<std::string, std::string> tokens_;  // token -> id
    std::set<std::pair<std::string, std::string>> friends_, bans_;
    std::map<std::pair<std::string, std::string>, std::string> roles_;  // (group, player) -> role
    std::set<std::string> admins_, muted_;
    int nextToken_ = 0;
};

}  // namespace chat
