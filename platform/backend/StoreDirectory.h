/*
 * Fits the service context and the account logic to the Directory interface, so that code knowing
 * only the interface can ask about tokens, names, friends, groups and roles.
 */
#pragma once
#include "platform/backend/Directory.h"
#include "platform/backend/ServiceContext.h"

namespace backend {

class Accounts;

// The directory answered straight from the service's store. Not locked: the owner serialises.
class StoreDirectory final : public Directory {
public:
    StoreDirectory(ServiceContext& ctx, Accounts& accounts) : ctx_(ctx), accounts_(accounts) {}

    std::optional<Session> VerifyToken(const std::string& token) override;
    // Rests on the account lookup alone, without looking at any flag of the account found.
    bool Exists(const std::string& playerId) override { return ctx_.FindAccount(playerId).has_value(); }
    std::optional<std::string> DisplayName(const std::string& playerId) override;
    bool HasBanned(const std::string& who, const std::string& whom) override;
    std::vector<std::string> ConfirmedFriends(const std::string& playerId) override;
    bool AreFriends(const std::string& a, const std::string& b) override;
    std::optional<Membership> GroupOf(const std::string& playerId) override;
    std::string RoleIn(const std::string& groupId, const std::string& playerId) override;
    bool IsModerator(const std::string& playerId) override;
    bool IsAdministrator(const std::string& playerId) override;
    bool IsChatMuted(const std::string& playerId) override;
    // The same clock decides whether a mute is active, so callers comparing times should use it
    // and not the system's.
    double Now() override { return ctx_.Now(); }

private:
    // Both are borrowed references, so the context and the accounts must outlive this object.
    ServiceContext& ctx_;
    Accounts& accounts_;
};

}  // namespace backend
