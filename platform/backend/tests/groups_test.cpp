// Groups (clans): creation, applications, roles, removal, objects, seen from every side.
#include "platform/backend/Groups.h"
#include "platform/backend/tests/BackendFixture.h"

namespace backendtest {
namespace {

// Sets up one clan led by player 0 and plays its life through the apps of four players. Someone
// applies, a member with the right role accepts, and roles then decide who may promote, remove,
// write the clan's object or delete it. Each step is read back through the app of a player it
// concerns or of an onlooker, since the service must tell all of them the same story. Players are
// named in two ways: group calls take entity keys, while the operator's calls and the directory
// take player ids.
class GroupsTest : public BackendFixture {
protected:
    void SetUp() override {
        // The limit is lowered before the service is built from these options, so that three
        // members fill a group. The new service takes the place of any earlier one, so players
        // must be created after it.
        auto o = TestOptions();
        o.groupMemberLimit = 3;
        service = std::make_unique<backend::Service>(o);
        ids = Players(4);
        for (std::size_t i = 0; i < 4; ++i) entity.push_back({{"Id", C(i).EntityId()}, {"Type", "title_player_account"}});
        // Everyone can afford exactly one clan. Player 0 spends this at once on the next lines.
        for (const auto& id : ids) Admin().AddCoins(id, kCost);
        Json g = Ok(0, "CreateGroup", {{"GroupName", "Lions"}});
        group = g["Group"];
        // This role has to be created, while "admins" and "members" are there from the start.
        Ok(0, "CreateRole", {{"Group", group}, {"RoleId", "officers"}, {"RoleName", "Officer"}});
    }
    // App i's clan seen from app i: (group id, role), or empty.
    std::pair<std::string, std::string> Membership(std::size_t i) {
        Json gs = Ok(i, "ListMembership")["Groups"];
        if (gs.empty()) return {};
        return {gs[0]["Group"]["Id"], gs[0]["Roles"][0]["RoleId"]};
    }
    // Two viewers can be compared this way. An empty string means that the viewer sees no such
    // member.
    std::string RoleSeenBy(std::size_t viewer, std::size_t member) {
        Json roles = Ok(viewer, "ListGroupMembers", {{"Group", group}})["Members"];
        for (const auto& role : roles)
            for (const auto& m : role["Members"])
                if (m["Key"]["Id"] == entity[member]["Id"]) return role["RoleId"];
        return "";
    }
    // Joining takes two parties: the player applies and `by`, the admin unless told otherwise,
    // accepts.
    void Join(std::size_t i, std::size_t by = 0) {
        Ok(i, "ApplyToGroup", {{"Group", group}});
        Ok(by, "AcceptGroupApplication", {{"Group", group}, {"Entity", entity[i]}});
    }
    static constexpr long long kCost = backend::Groups::kCreationCost;
    std::vector<std::string> ids;
    std::vector<Json> entity;
    Json group;
};

TEST_F(GroupsTest, CreationIsChargedByTheServiceAndOnlyWhenTheGroupIsMade) {
    EXPECT_EQ(Coins(0), 0);  // the creation of the fixture's group took its coins
    // Refused creations take nothing: a taken name, a creator already in a group, too few coins.
    Fail(1, "CreateGroup", {{"GroupName", "lions"}}, Code::GroupNameNotAvailable);
    EXPECT_EQ(Coins(1), kCost);
    Join(2);
    Fail(2, "CreateGroup", {{"GroupName", "Tigers"}}, Code::AlreadyMember);
    EXPECT_EQ(Coins(2), kCost);
    // A negative amount takes a coin away, leaving player 3 one short of the price.
    Admin().AddCoins(ids[3], -1);
    Fail(3, "CreateGroup", {{"GroupName", "Tigers"}}, Code::InsufficientFunds);
    EXPECT_EQ(Coins(3), kCost - 1);
    EXPECT_TRUE(Membership(3).first.empty());
    // The refused creation left the name free.
    Json made = Ok(1, "CreateGroup", {{"GroupName", "Tigers"}});
    EXPECT_EQ(made["Price"], kCost);
    EXPECT_EQ(made["Balance"], 0);
    EXPECT_EQ(Coins(1), 0);
}

TEST_F(GroupsTest, CreationAndApplications) {
    EXPECT_EQ(Membership(0), (std::pair<std::string, std::string>{group["Id"], "admins"}));
    Fail(1, "CreateGroup", {{"GroupName", "LIONS"}}, Code::GroupNameNotAvailable);
    Fail(0, "CreateGroup", {{"GroupName", "Tigers"}}, Code::AlreadyMember);
    Fail(1, "ApplyToGroup", {{"Group", {{"Id", "0000000000000000"}, {"Type", "group"}}}}, Code::GroupNotFound);
    Fail(0, "ApplyToGroup", {{"Group", group}}, Code::AlreadyMember);

    Ok(1, "ApplyToGroup", {{"Group", group}});
    Json apps = Ok(0, "ListGroupApplications", {{"Group", group}})["Applications"];
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0]["Entity"]["Key"]["Id"], entity[1]["Id"]);
    // An application carries both identities: the entity key used in group calls and, in the
    // lineage, the player id.
    EXPECT_EQ(apps[0]["Entity"]["Lineage"]["master_player_account"]["Id"], ids[1]);
    // The applicant cannot look at the list he is on.
    Fail(1, "ListGroupApplications", {{"Group", group}}, Code::NotAllowed);
    Ok(0, "AcceptGroupApplication", {{"Group", group}, {"Entity", entity[1]}});
    // Accepting uses the application up, so it cannot be accepted twice.
    Fail(0, "AcceptGroupApplication", {{"Group", group}, {"Entity", entity[1]}}, Code::NoSuchApplication);
    EXPECT_EQ(Membership(1).second, "members");
    EXPECT_EQ(RoleSeenBy(0, 1), "members");
    EXPECT_EQ(RoleSeenBy(1, 0), "admins");

    // A plain member may not accept; nothing changes.
    Ok(2, "ApplyToGroup", {{"Group", group}});
    Fail(1, "AcceptGroupApplication", {{"Group", group}, {"Entity", entity[2]}}, Code::NotAllowed);
    EXPECT_TRUE(Membership(2).first.empty());
    Ok(0, "AcceptGroupApplication", {{"Group", group}, {"Entity", entity[2]}});
    // Three members fill the group.
    Ok(3, "ApplyToGroup", {{"Group", group}});
    // A full group still takes applications; the limit is applied on acceptance. The application
    // survives the refusal, which is why it can be removed next.
    Fail(0, "AcceptGroupApplication", {{"Group", group}, {"Entity", entity[3]}}, Code::OverLimit);
    Ok(0, "RemoveGroupApplication", {{"Group", group}, {"Entity", entity[3]}});
    Fail(0, "RemoveGroupApplication", {{"Group", group}, {"Entity", entity[3]}}, Code::NoSuchApplication);
    Ok(0, "BlockEntity", {{"Group", group}, {"Entity", entity[3]}});
    // Player 3 could apply a moment ago, so the block is what stops him now.
    Fail(3, "ApplyToGroup", {{"Group", group}}, Code::BlockedByGroup);

    // The directory, used inside the service, must agree with what the apps were told.
    auto m = service->directory().GroupOf(ids[2]);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->groupName, "Lions");
    EXPECT_EQ(service->directory().RoleIn(group["Id"], ids[0]), "admins");
}

TEST_F(GroupsTest, RolesFollowThePermissions) {
    Join(1);
    Join(2);
    // Uses Run, which hands back either a result or an error, because the same change is expected
    // to fail for one caller and succeed for another.
    auto promote = [&](std::size_t by, std::size_t who, const char* from, const char* to) {
        return Run(by, "ChangeMemberRole",
                   {{"Group", group}, {"Members", {entity[who]}}, {"OriginRoleId", from}, {"DestinationRoleId", to}});
    };
    // If the call succeeds by mistake, value_or supplies a blank Error, so the test reports a
    // wrong code instead of reading an empty optional.
    EXPECT_EQ(promote(1, 2, "members", "officers").error.value_or(Error{}).code, Code::NotAllowed);
    EXPECT_EQ(RoleSeenBy(0, 2), "members");
    ASSERT_TRUE(promote(0, 1, "members", "officers").result);
    EXPECT_EQ(RoleSeenBy(2, 1), "officers");
    // An officer promotes members to officers, but not himself to admin while there is one.
    ASSERT_TRUE(promote(1, 2, "members", "officers").result);
    EXPECT_EQ(promote(1, 1, "officers", "admins").error.value_or(Error{}).code, Code::NotAllowed);
    // An officer may raise a member but not lower another officer.
    EXPECT_EQ(promote(1, 2, "officers", "members").error.value_or(Error{}).code, Code::NotAllowed);
    // The stored object is the admin's to write; anyone reads it.
    Json meta = {{"Description", "We roar"}, {"MinimumLevel", 5}, {"Badge", 0}, {"Size", 0}};
    Fail(1, "SetObjects", {{"Entity", group}, {"Objects", {{{"ObjectName", "GroupMetaData"}, {"DataObject", meta}}}}},
         Code::NotAllowed);
    Ok(0, "SetObjects", {{"Entity", group}, {"Objects", {{{"ObjectName", "GroupMetaData"}, {"DataObject", meta}}}}});
    // Player 3 never joined and can still read the object.
    EXPECT_EQ(Ok(3, "GetObjects", {{"Entity", group}})["Objects"]["GroupMetaData"]["DataObject"]["Description"], "We roar");

    // The admin leaves: the group has no leader, and an officer may take the lead.
    Ok(0, "RemoveMembers", {{"Group", group}, {"Members", {entity[0]}}});
    EXPECT_TRUE(Membership(0).first.empty());
    // The same promotion that was refused above now succeeds, because no admin is left.
    ASSERT_TRUE(promote(1, 1, "officers", "admins").result);
    EXPECT_EQ(RoleSeenBy(2, 1), "admins");
}

TEST_F(GroupsTest, RemovalLeadershipAndDeletion) {
    Join(1);
    Join(2);
    Ok(0, "ChangeMemberRole", {{"Group", group}, {"Members", {entity[1]}}, {"OriginRoleId", "members"}, {"DestinationRoleId", "officers"}});
    // Removal works downwards: a member cannot remove an officer, nor an officer the admin, but an
    // officer can remove a member.
    Fail(2, "RemoveMembers", {{"Group", group}, {"Members", {entity[1]}}}, Code::NotAllowed);
    Fail(1, "RemoveMembers", {{"Group", group}, {"Members", {entity[0]}}}, Code::NotAllowed);
    EXPECT_EQ(RoleSeenBy(2, 0), "admins");
    Ok(1, "RemoveMembers", {{"Group", group}, {"Members", {entity[2]}}});
    EXPECT_TRUE(Membership(2).first.empty());
    EXPECT_EQ(RoleSeenBy(0, 2), "");

    // The function takes the target's entity id and the group's id as plain strings, not as the
    // key objects used by the group operations.
    auto handOver = [&](std::size_t by, std::size_t to) {
        return Run(by, "ExecuteFunction",
                   {{"FunctionName", "TransferLeadership"},
                    {"FunctionParameter", {{"target", entity[to]["Id"]}, {"group_id", group["Id"]}}}});
    };
    // An officer cannot seize the lead while the admin is still there.
    EXPECT_EQ(handOver(1, 1).error.value_or(Error{}).code, Code::NotAllowed);
    ASSERT_TRUE(handOver(0, 1).result);
    // The former leader stays in the clan as an officer, so there is one admin before and after.
    EXPECT_EQ(Membership(0).second, "officers");
    EXPECT_EQ(Membership(1).second, "admins");

    // The founder lost the right to delete along with the lead; having created the group does not
    // count.
    Fail(0, "DeleteGroup", {{"Group", group}}, Code::NotAllowed);
    Ok(1, "DeleteGroup", {{"Group", group}});
    EXPECT_TRUE(Membership(0).first.empty());
    EXPECT_TRUE(Membership(1).first.empty());
    // The group is gone, not merely emptied: asking for it reports that it does not exist.
    Fail(0, "ListGroupMembers", {{"Group", group}}, Code::GroupNotFound);
    // The name is free again.
    Ok(2, "CreateGroup", {{"GroupName", "lions"}});
}

}  // namespace
}  // namespace backendtest
