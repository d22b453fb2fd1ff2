/*
 * Runs player groups: founding, roles, stored objects, applications, membership and the handing
 * over of lead or account. A request usually passes the same stations: GroupOf and PlayerOf turn
 * the ids sent into a known group and account, Role or RequireRole checks what the caller may do,
 * and then the store is written. Entities arrive with title-player ids, while rows are kept under
 * account ids, so PlayerOf has to come before a lookup. Founding, accepting and moving an account
 * each ask InAnyGroup first, which keeps a player to one group.
 */
#include "platform/backend/Groups.h"

#include "platform/backend/Error.h"
#include "platform/backend/ErrorCode.h"
#include "platform/backend/Sql.h"

namespace backend {

namespace {
// Rights hang on these ids, not on the display names. A role made through CreateRole with the id
// "officers" thus carries the officers' rights.
const char* kAdmins = "admins";
const char* kOfficers = "officers";
const char* kMembers = "members";

// The rank that AddRole stores with a role: the three known ids come first, and any other role
// shares the last rank, 3.
int Position(const std::string& role) {
    if (role == kAdmins) return 0;
    if (role == kOfficers) return 1;
    if (role == kMembers) return 2;
    return 3;
}
// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// UTF-8 bytes become where char is signed.
std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

// The lambdas hold this object, so it must outlive the calls made through both tables.
void Groups::Register(HandlerTable& t, FunctionTable& fns) {
    t.Add("CreateGroup", [this](Call& c) { return CreateGroup(c); });
    t.Add("CreateRole", [this](Call& c) { return CreateRole(c); });
    t.Add("SetObjects", [this](Call& c) { return SetObjects(c); });
    t.Add("GetObjects", [this](Call& c) { return GetObjects(c); });
    t.Add("ApplyToGroup", [this](Call& c) { return ApplyToGroup(c); });
    t.Add("ListGroupApplications", [this](Call& c) { return ListGroupApplications(c); });
    t.Add("AcceptGroupApplication", [this](Call& c) { return AcceptGroupApplication(c); });
    t.Add("RemoveGroupApplication", [this](Call& c) { return RemoveGroupApplication(c); });
    t.Add("ChangeMemberRole", [this](Call& c) { return ChangeMemberRole(c); });
    t.Add("RemoveMembers", [this](Call& c) { return RemoveMembers(c); });
    t.Add("DeleteGroup", [this](Call& c) { return DeleteGroup(c); });
    t.Add("ListGroupMembers", [this](Call& c) { return ListGroupMembers(c); });
    t.Add("ListMembership", [this](Call& c) { return ListMembership(c); });
    t.Add("BlockEntity", [this](Call& c) { return BlockEntity(c); });
    fns.Add("TransferLeadership", [this](FunctionCall& f) { return TransferLeadership(f); });
    fns.Add("TransferGroup", [this](FunctionCall& f) { return TransferGroup(f); });
}

// Takes the group either as an entity object with "Id" or as plain text, which lets handlers and
// server functions share it. A missing or empty id is a malformed request; an id without a group
// is GroupNotFound, so callers go on with a group that exists.
std::string Groups::GroupOf(const Json& body, const char* key) {
    auto it = body.find(key);
    std::string id;
    if (it != body.end() && it->is_object()) id = it->value("Id", std::string());
    else if (it != body.end() && it->is_string()) id = it->get<std::string>();
    if (id.empty()) throw ServiceError(ErrorCode::InvalidParams, std::string(key) + " names no group");
    if (!ctx_.store.QueryOne(sql::GroupById, {id})) throw ServiceError(ErrorCode::GroupNotFound, "no such group");
    return id;
}

// Turns an entity into the account id under which members, applications and blocks are stored.
// Anything but an object becomes an empty id and goes through the same lookup.
std::string Groups::PlayerOf(const Json& entity) {
    std::string titleId = entity.is_object() ? entity.value("Id", std::string()) : std::string();
    auto a = ctx_.FindAccountByTitleId(titleId);
    if (!a) throw ServiceError(ErrorCode::PlayerNotFound, "no player with that title-player id");
    return a->id;
}

// Gives "" for a player who is not a member, so callers test membership with empty().
std::string Groups::Role(const std::string& group, const std::string& player) {
    return ctx_.store.QueryText(sql::MemberRole, {group, player}).value_or("");
}

// Admins pass, officers only when officersToo is set. Members, players outside the group and roles
// with other ids are refused.
void Groups::RequireRole(const std::string& group, const std::string& player, bool officersToo) {
    std::string role = Role(group, player);
    if (role == kAdmins || (officersToo && role == kOfficers)) return;
    throw ServiceError(ErrorCode::NotAllowed, "the caller's role may not change the group");
}

bool Groups::InAnyGroup(const std::string& player) { return !ctx_.store.Query(sql::MembershipsOf, {player}).empty(); }

// Does not look for an existing role; CreateRole and TransferLeadership check that before they
// call it.
void Groups::AddRole(const std::string& group, const std::string& id, const std::string& name) {
    ctx_.store.Execute(sql::InsertRole, {group, id, name, std::int64_t(Position(id))});
}

Json Groups::MemberJson(const std::string& player, const std::string& titleId) const {
    return {{"Key", {{"Id", titleId}, {"Type", "title_player_account"}}},
            {"Lineage", {{"master_player_account", {{"Id", player}, {"Type", "master_player_account"}}}}}};
}

// The order matters: the coins are spent after the name and membership checks, so a request
// refused by one of them costs nothing.
Json Groups::CreateGroup(Call& c) {
    std::string name = ArgText(c.body, "GroupName");
    std::size_t n = 0;
    // Counts characters rather than bytes by skipping UTF-8 continuation bytes, whose top bits are
    // 10. "Zoë" has 4 bytes, of which the last is skipped, so it counts 3 and is long enough.
    for (unsigned char ch : name) n += (ch & 0xC0) != 0x80;
    if (n < 3 || n > 40) throw ServiceError(ErrorCode::InvalidParams, "a group name has 3 to 40 characters");
    // The name is compared in lower case and stored both ways, so two names that differ only in
    // the case of ASCII letters collide.
    if (ctx_.store.QueryOne(sql::GroupByNameKey, {Lower(name)}))
        throw ServiceError(ErrorCode::GroupNameNotAvailable, "the group name is taken");
    if (InAnyGroup(c.player)) throw ServiceError(ErrorCode::AlreadyMember, "the player is in a group already");
    std::int64_t balance = ctx_.SpendCoins(c.player, kCreationCost);
    std::string id = ServiceContext::NewId();
    ctx_.store.Execute(sql::InsertGroup, {id, name, Lower(name), ctx_.Now()});
    // A new group has no officers role; it comes later through CreateRole or TransferLeadership.
    AddRole(id, kAdmins, "Administrators");
    AddRole(id, kMembers, "Members");
    ctx_.store.Execute(sql::InsertMember, {id, c.player, std::string(kAdmins), ctx_.Now()});
    return {{"Group", Key(id)},   {"GroupName", name},           {"AdminRoleId", kAdmins}, {"MemberRoleId", kMembers},
            {"ProfileVersion", 0}, {"Price", kCreationCost}, {"Balance", balance}};
}

Json Groups::CreateRole(Call& c) {
    std::string group = GroupOf(c.body);
    RequireRole(group, c.player, false);
    std::string id = ArgText(c.body, "RoleId");
    std::string name = ArgTextOr(c.body, "RoleName", id);
    // Unlike the group name, the id is measured in bytes.
    if (id.empty() || id.size() > 40) throw ServiceError(ErrorCode::InvalidParams, "bad role id");
    if (ctx_.store.QueryOne(sql::RoleOfGroup, {group, id})) throw ServiceError(ErrorCode::InvalidParams, "the role exists");
    AddRole(group, id, name);
    return {{"RoleId", id}, {"RoleName", name}};
}

Json Groups::SetObjects(Call& c) {
    std::string group = GroupOf(c.body, "Entity");
    RequireRole(group, c.player, false);
    const Json& objects = c.body.value("Objects", Json::array());
    if (!objects.is_array() || objects.size() > 5) throw ServiceError(ErrorCode::InvalidParams, "Objects is a list of at most 5");
    for (const auto& o : objects) {
        std::string name = ArgText(o, "ObjectName");
        auto data = o.find("DataObject");
        // A missing or null DataObject removes the stored object, so one request can both write
        // and delete.
        if (data == o.end() || data->is_null()) ctx_.store.Execute(sql::DeleteGroupObject, {group, name});
        else {
            std::string text = data->dump();
            if (text.size() > 4000) throw ServiceError(ErrorCode::InvalidParams, "the object is too large");
            ctx_.store.Execute(sql::PutGroupObject, {group, name, text});
        }
    }
    // The version rises once per request, however many objects it carried, and the new value is
    // read back for the answer.
    ctx_.store.Execute(sql::BumpGroupVersion, {group});
    return {{"ProfileVersion", ctx_.store.QueryInt(sql::GroupVersion, {group}).value_or(0)}};
}

Json Groups::GetObjects(Call& c) {
    std::string group = GroupOf(c.body, "Entity");
    Json objects = Json::object();
    for (const auto& r : ctx_.store.Query(sql::GroupObjects, {group})) {
        std::string name = Store::Text(r[0]);
        // The answer is a map keyed by object name, while SetObjects takes a list.
        objects[name] = {{"ObjectName", name}, {"DataObject", Json::parse(Store::Text(r[1]), nullptr, false)}};
    }
    return {{"Objects", std::move(objects)}, {"ProfileVersion", ctx_.store.QueryInt(sql::GroupVersion, {group}).value_or(0)}};
}

// Membership in another group is no obstacle to applying; AcceptGroupApplication checks that when
// it counts.
Json Groups::ApplyToGroup(Call& c) {
    std::string group = GroupOf(c.body);
    if (!Role(group, c.player).empty()) throw ServiceError(ErrorCode::AlreadyMember, "already a member");
    if (ctx_.store.QueryOne(sql::IsBlocked, {group, c.player})) throw ServiceError(ErrorCode::BlockedByGroup, "the group blocks this player");
    double expires = ctx_.Now() + ctx_.options.applicationSeconds;
    ctx_.store.Execute(sql::InsertApplication, {group, c.player, expires});
    auto a = ctx_.RequireAccount(c.player);
    return {{"Entity", MemberJson(a.id, a.titleId)}, {"Expires", ServiceClock::Format(expires)}};
}

Json Groups::ListGroupApplications(Call& c) {
    std::string group = GroupOf(c.body);
    // Any role will do here, as an empty role means the caller is outside the group.
    if (Role(group, c.player).empty()) throw ServiceError(ErrorCode::NotAllowed, "only members see the applications");
    Json list = Json::array();
    for (const auto& r : ctx_.store.Query(sql::ApplicationsOf, {group, ctx_.Now()})) {
        Json e = MemberJson(Store::Text(r[0]), Store::Text(r[1]));
        list.push_back({{"Entity", e}, {"Expires", ServiceClock::Format(Store::Real(r[2]))}});
    }
    return {{"Applications", std::move(list)}};
}

Json Groups::AcceptGroupApplication(Call& c) {
    std::string group = GroupOf(c.body);
    RequireRole(group, c.player, true);
    std::string applicant = PlayerOf(c.body.value("Entity", Json()));
    auto expires = ctx_.store.QueryOne(sql::ApplicationOf, {group, applicant});
    // An application that has run out is treated like none, and one expiring at this very moment
    // has run out.
    if (!expires || Store::Real((*expires)[0]) <= ctx_.Now())
        throw ServiceError(ErrorCode::NoSuchApplication, "no application of that player");
    // The applicant may have joined or founded another group since applying, so this is checked at
    // acceptance.
    if (InAnyGroup(applicant)) throw ServiceError(ErrorCode::AlreadyMember, "the applicant is in a group already");
    // With a limit of 50, a group of 49 takes one more and a group of 50 refuses.
    if (ctx_.store.QueryInt(sql::MemberCount, {group}).value_or(0) >= ctx_.options.groupMemberLimit)
        throw ServiceError(ErrorCode::OverLimit, "the group is full");
    ctx_.store.Execute(sql::DeleteApplication, {group, applicant});
    ctx_.store.Execute(sql::InsertMember, {group, applicant, std::string(kMembers), ctx_.Now()});
    return Json::object();
}

Json Groups::RemoveGroupApplication(Call& c) {
    std::string group = GroupOf(c.body);
    std::string applicant = PlayerOf(c.body.value("Entity", Json()));
    // Applicants may withdraw their own application; for anyone else's the caller must be officer
    // or admin.
    if (applicant != c.player) RequireRole(group, c.player, true);
    // The number of deleted rows tells whether there was an application. Its expiry is not looked
    // at, so an old one can still be cleared away.
    if (ctx_.store.Execute(sql::DeleteApplication, {group, applicant}) == 0)
        throw ServiceError(ErrorCode::NoSuchApplication, "no application of that player");
    return Json::object();
}

// Moves the listed members from one role to another. The origin role is part of the request and
// must match each member's present role, so a request based on an outdated list fails instead of
// changing the wrong rank.
Json Groups::ChangeMemberRole(Call& c) {
    std::string group = GroupOf(c.body);
    std::string from = ArgText(c.body, "OriginRoleId");
    std::string to = ArgText(c.body, "DestinationRoleId");
    const Json& members = c.body.value("Members", Json::array());
    if (!members.is_array() || members.empty()) throw ServiceError(ErrorCode::InvalidParams, "Members is a non-empty list");
    // The destination must exist beforehand, so making the first officer needs the officers role
    // to be created first.
    if (!ctx_.store.QueryOne(sql::RoleOfGroup, {group, to})) throw ServiceError(ErrorCode::InvalidParams, "the group has no role " + to);
    std::string mine = Role(group, c.player);
    bool allowed = mine == kAdmins;
    // Officers may raise members to officer. They may make an officer admin only while the group
    // has no admin, which can happen because RemoveMembers lets an admin leave without naming a
    // successor.
    if (mine == kOfficers) {
        bool promote = from == kMembers && to == kOfficers;
        bool leaderless = from == kOfficers && to == kAdmins && ctx_.store.QueryInt(sql::AdminCount, {group}).value_or(0) == 0;
        allowed = promote || leaderless;
    }
    if (!allowed) throw ServiceError(ErrorCode::NotAllowed, "the caller's role may not make that change");
    std::vector<std::string> targets;
    for (const auto& m : members) {
        std::string p = PlayerOf(m);
        if (Role(group, p) != from) throw ServiceError(ErrorCode::InvalidParams, "a member is not in the role " + from);
        targets.push_back(p);
    }
    // Writing starts after the whole list has passed, so one wrong entry leaves all roles as they
    // were.
    for (const auto& p : targets) ctx_.store.Execute(sql::SetMemberRole, {to, group, p});
    return Json::object();
}

// Serves both leaving and removing others. The list is checked in full before the first row is
// deleted, so a refusal removes nobody.
Json Groups::RemoveMembers(Call& c) {
    std::string group = GroupOf(c.body);
    const Json& members = c.body.value("Members", Json::array());
    if (!members.is_array() || members.empty()) throw ServiceError(ErrorCode::InvalidParams, "Members is a non-empty list");
    std::string mine = Role(group, c.player);
    std::vector<std::string> targets;
    for (const auto& m : members) {
        std::string p = PlayerOf(m);
        std::string theirs = Role(group, p);
        if (theirs.empty()) throw ServiceError(ErrorCode::InvalidParams, "not a member");
        // Everyone may remove themselves, admins anybody, officers only plain members. Holders of
        // other roles can therefore be removed just by an admin or by themselves.
        bool allowed = p == c.player || mine == kAdmins || (mine == kOfficers && theirs == kMembers);
        if (!allowed) throw ServiceError(ErrorCode::NotAllowed, "the caller's role may not remove that member");
        targets.push_back(p);
    }
    for (const auto& p : targets) ctx_.store.Execute(sql::DeleteMember, {group, p});
    return Json::object();
}

Json Groups::DeleteGroup(Call& c) {
    std::string group = GroupOf(c.body);
    std::string mine = Role(group, c.player);
    // The caller's own role has to be tested too: a count of 1 alone would let an outsider delete
    // a group with a single member.
    bool last = !mine.empty() && ctx_.store.QueryInt(sql::MemberCount, {group}).value_or(0) == 1;
    if (mine != kAdmins && !last) throw ServiceError(ErrorCode::NotAllowed, "only an admin or the last member deletes the group");
    for (const char* s : {sql::DeleteGroupRows1, sql::DeleteGroupRows2, sql::DeleteGroupRows3, sql::DeleteGroupRows4, sql::DeleteGroupRows5})
        ctx_.store.Execute(s, {group});
    ctx_.store.Execute(sql::DeleteGroup, {group});
    return Json::object();
}

Json Groups::ListGroupMembers(Call& c) {
    std::string group = GroupOf(c.body);
    Json roles = Json::array();
    // Members are read once and then dealt out to the roles, which saves a query per role. A role
    // without members still appears, with an empty list.
    auto members = ctx_.store.Query(sql::MembersOf, {group});
    for (const auto& r : ctx_.store.Query(sql::RolesOf, {group})) {
        std::string role = Store::Text(r[0]);
        Json list = Json::array();
        for (const auto& m : members)
            if (Store::Text(m[2]) == role) list.push_back(MemberJson(Store::Text(m[0]), Store::Text(m[1])));
        roles.push_back({{"RoleId", role}, {"RoleName", Store::Text(r[1])}, {"Members", std::move(list)}});
    }
    return {{"Members", std::move(roles)}};
}

Json Groups::ListMembership(Call& c) {
    std::string player = c.player;
    // Without an entity the caller's own groups are listed.
    if (auto it = c.body.find("Entity"); it != c.body.end() && it->is_object()) player = PlayerOf(*it);
    Json groups = Json::array();
    for (const auto& r : ctx_.store.Query(sql::MembershipsOf, {player})) {
        std::string group = Store::Text(r[0]), role = Store::Text(r[2]);
        // Falls back to the role id when the group has no row for that role.
        std::string roleName = ctx_.store.QueryText(sql::RoleOfGroup, {group, role}).value_or(role);
        // A member holds one role per group, so "Roles" is a list with a single object.
        groups.push_back({{"Group", Key(group)}, {"GroupName", Store::Text(r[1])}, {"Roles", {{{"RoleId", role}, {"RoleName", roleName}}}}});
    }
    return {{"Groups", std::move(groups)}};
}

Json Groups::BlockEntity(Call& c) {
    std::string group = GroupOf(c.body);
    RequireRole(group, c.player, false);
    std::string p = PlayerOf(c.body.value("Entity", Json()));
    if (p == c.player) throw ServiceError(ErrorCode::InvalidParams, "not oneself");
    // The pending application has to go as well: AcceptGroupApplication does not look at blocks,
    // so a leftover one could still bring the player in. New ones are refused by ApplyToGroup.
    ctx_.store.Execute(sql::DeleteApplication, {group, p});
    ctx_.store.Execute(sql::DeleteMember, {group, p});
    ctx_.store.Execute(sql::InsertBlock, {group, p});
    return Json::object();
}

Json Groups::TransferLeadership(FunctionCall& f) {
    std::string group = GroupOf(f.param, "group_id");
    // The function receives a bare id, so it is wrapped in the entity form that PlayerOf reads.
    std::string target = PlayerOf(Json{{"Id", ArgText(f.param, "target")}});
    if (Role(group, f.call.player) != kAdmins) throw ServiceError(ErrorCode::NotAllowed, "only the group's admin hands over the lead");
    if (Role(group, target).empty() || target == f.call.player) throw ScriptError("NotAMember", "the new leader is no other member");
    // CreateGroup makes no officers role, but the old leader is about to receive it.
    if (!ctx_.store.QueryOne(sql::RoleOfGroup, {group, std::string(kOfficers)})) AddRole(group, kOfficers, "Officer");
    // The new admin is set before the old one steps down, so between the two writes the group has
    // an admin and the officers' right to fill an empty lead does not arise.
    ctx_.store.Execute(sql::SetMemberRole, {std::string(kAdmins), group, target});
    ctx_.store.Execute(sql::SetMemberRole, {std::string(kOfficers), group, f.call.player});
    return "OK";
}

Json Groups::TransferGroup(FunctionCall& f) {
    std::string source = ArgText(f.param, "ID");
    const std::string& p = f.call.player;
    // Both accounts must name each other: the new one holds the source in "TransferFrom", the
    // source holds the new one in "TransferTo". A single entry is not enough, so neither account
    // can start the move alone.
    if (ctx_.UserValue(p, "TransferFrom").value_or("") != source || ctx_.UserValue(source, "TransferTo").value_or("") != p)
        throw ServiceError(ErrorCode::NotAllowed, "that account is not being moved to this one");
    // Moving the rows onto an account that already has a group would leave it in two.
    if (InAnyGroup(p)) throw ScriptError("AlreadyInClan", "the new account is in a clan already");
    ctx_.store.Execute(sql::MoveMemberships, {p, source});
    return "OK";
}

}  // namespace backend
