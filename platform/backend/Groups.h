#pragma once
// Groups (clans): a name, roles ("admins", "officers", "members"), members with one role each,
// applications, blocks and stored objects ("GroupMetaData"). Permissions are the service's:
// admins may do everything; officers may accept and reject applications, remove plain members
// and promote members to officers (and an officer to admin while the group has no admin); any
// member may leave; nobody else changes the group. Creating a group costs coins, taken in the
// same transaction. Members are addressed by their title-player id.
#include <cstdint>
#include <string>

#include "platform/backend/Call.h"
#include "platform/backend/ServiceContext.h"

namespace backend {

class Groups {
public:
    explicit Groups(ServiceContext& ctx) : ctx_(ctx) {}
    void Register(HandlerTable& table, FunctionTable& functions);

    // Coins a new group costs its creator, taken with the creation.
    static constexpr std::int64_t kCreationCost = 5000;

private:
    std::string GroupOf(const Json& body, const char* key = "Group");
    std::string PlayerOf(const Json& entity);
    std::string Role(const std::string& group, const std::string& player);
    void RequireRole(const std::string& group, const std::string& player, bool officersToo);
    bool InAnyGroup(const std::string& player);
    void AddRole(const std::string& group, const std::string& id, const std::string& name);
    Json Key(const std::string& group) const { return {{"Id", group}, {"Type", "group"}}; }
    Json MemberJson(const std::string& player, const std::string& titleId) const;

    Json CreateGroup(Call& c);
    Json CreateRole(Call& c);
    Json SetObjects(Call& c);
    Json GetObjects(Call& c);
    Json ApplyToGroup(Call& c);
    Json ListGroupApplications(Call& c);
    Json AcceptGroupApplication(Call& c);
    Json RemoveGroupApplication(Call& c);
    Json ChangeMemberRole(Call& c);
    Json RemoveMembers(Call& c);
    Json DeleteGroup(Call& c);
    Json ListGroupMembers(Call& c);
    Json ListMembership(Call& c);
    Json BlockEntity(Call& c);
    Json TransferLeadership(FunctionCall& f);
    Json TransferGroup(FunctionCall& f);

    ServiceContext& ctx_;
};

}  // namespace backend
