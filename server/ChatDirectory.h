#pragma once
// What the chat service asks, answered by the game backend's directory: a chat sign-in is a live
// backend session, and friends, bans, groups and administrators are the backend's.
#include "platform/backend/Directory.h"
#include "platform/chat/Directory.h"

namespace server {

class ChatDirectory final : public chat::Directory {
public:
    explicit ChatDirectory(backend::Directory& backend) : backend_(backend) {}

    std::optional<Identity> Authenticate(const std::string& token) override;
    bool Exists(const std::string& playerId) override;
    bool HasBanned(const std::string& a, const std::string& b) override;
    bool AreFriends(const std::string& a, const std::string& b) override;
    std::string GroupRole(const std::string& groupId, const std::string& playerId) override;
    bool IsAdministrator(const std::string& playerId) override;
    bool IsChatMuted(const std::string& playerId) override;

private:
    backend::Directory& backend_;
};

}  // namespace server
