// Clans across three apps on one service: creation with its charge, applications, roles, handover,
// leaving and deletion, each read back from the players' own memberships; the service's role
// rules refuse what a plain member or an officer may not do.
#include <gtest/gtest.h>

#include "backend/tests/GatewayRig.h"

namespace gatewaytest {
namespace {

class ClansTest : public GatewayRig {
protected:
    Player& Member(const std::string& id, const std::string& name, int level, long long coins = 0) {
        const std::string pid = Admin().CreateAccount({.customId = id, .displayName = name});
        for (const char* key : {"Shelem_XP", "Shelem_Level", "Hokm_XP", "Hokm_Level"})
            Admin().SetUserData(pid, key, std::string(key).find("XP") != std::string::npos ? "0" : std::to_string(level),
                                true);
        if (coins) Admin().AddCoins(pid, coins);
        Player& p = AddApp(id);
        p.app->device().uniqueIdentifier = id;
        MakeGateway(p);
        EXPECT_TRUE(RunUntil([&] { return p.gateway->Ready; })) << id;
        Settle();
        return p;
    }
    template <class F>
    void On(Player& p, F f) {
        {
            engine::App::Scope s(*p.app);
            f(*p.gateway);
        }
        Settle();
    }
    // "clan/role" as the service tells the player now.
    std::string Refreshed(Player& p) {
        On(p, [](PlayFabGateway& g) { g.RefreshMyMembership(); });
        return p.gateway->MyGroup + "/" + p.gateway->Role;
    }
    static PlayFabGateway::ClanTarget Target(Player& p) {
        return {p.gateway->EntityId, p.gateway->PlayFabID, 10, p.gateway->NickName};
    }
    const std::pair<std::string, bool>& Last(Player& p) {
        static const std::pair<std::string, bool> none{"<none>", false};
        return p.messages.empty() ? none : p.messages.back();
    }
    std::string Say(const char* phrase) { return words.Translate(phrase); }
};

TEST_F(ClansTest, CreatedAppliedAcceptedPromotedHandedOverAndDeleted) {
    Player& l = Member("leo", "Leo", 20, 6000);
    Player& a = Member("ann", "Ann", 10);
    Player& o = Member("oli", "Oli", 16, 6000);

    std::vector<int> charges;
    l.gateway->ClanCreationCallback.Add([&](int coins, bool) { charges.push_back(coins); });
    On(l, [](PlayFabGateway& g) { g.CreateGroup("Lions", "We play", 7, nullptr); });
    ASSERT_EQ(l.gateway->MyGroup, "Lions");
    EXPECT_TRUE(l.gateway->IsAdmin());
    EXPECT_EQ(charges, std::vector<int>{5000});
    EXPECT_EQ(l.gateway->Data.Coin, 1000);  // the service's balance after its charge
    EXPECT_EQ(Admin().Balance(l.gateway->PlayFabID), 1000);
    EXPECT_EQ(Last(l), std::make_pair(Say("ClanCreated"), true));
    EXPECT_EQ(Refreshed(l), "Lions/admins");
    const std::string group = l.gateway->GetMyGroupId();

    // A taken name shows the name-taken message and charges nothing.
    On(o, [](PlayFabGateway& g) { g.CreateGroup("lions", "", 5, nullptr); });
    EXPECT_EQ(Last(o), std::make_pair(words.Translate(TranslateKey::ErrorNicknameTaken), false));
    EXPECT_EQ(Admin().Balance(o.gateway->PlayFabID), 6000);
    EXPECT_FALSE(o.gateway->HasJoinedClan());

    std::pair<std::string, int> meta{"<none>", -1};
    l.gateway->GroupMetadataCallback.Add([&](const std::string& d, int m) { meta = {d, m}; });
    On(l, [](PlayFabGateway& g) { g.GetGroupMetadata(); });
    EXPECT_EQ(meta, std::make_pair(std::string("We play"), 7));
    On(l, [](PlayFabGateway& g) { g.UpdateGroupMetadata("Every night"); });
    On(l, [](PlayFabGateway& g) { g.GetGroupMetadata(); });
    EXPECT_EQ(meta, std::make_pair(std::string("Every night"), 7));  // the edit keeps the minimum level

    On(a, [&](PlayFabGateway& g) { g.ApplyToGroupWithID("0000000000000000"); });
    EXPECT_EQ(Last(a), std::make_pair(Say("ClanWrongID"), false));
    On(a, [&](PlayFabGateway& g) { g.ApplyToGroupWithID(group); });
    EXPECT_EQ(Last(a), std::make_pair(Say("ClanRequestSuccessful"), true));
    On(o, [&](PlayFabGateway& g) { g.ApplyToGroupWithID(group); });

    std::vector<Json> applications;
    l.gateway->GroupApplicationsCallback.Add([&](const std::vector<Json>& list, bool) { applications = list; });
    On(l, [](PlayFabGateway& g) { g.ListGroupApplications(false); });
    EXPECT_EQ(applications.size(), 2u);

    On(l, [&](PlayFabGateway& g) { g.AcceptGroupApplication(Target(a)); });
    EXPECT_EQ(Last(l), std::make_pair(Say("ClanSuccessfullyAccepted"), true));
    EXPECT_EQ(Refreshed(a), "Lions/members");
    On(l, [&](PlayFabGateway& g) { g.AcceptGroupApplication(Target(a)); });  // decided already
    EXPECT_EQ(Last(l), std::make_pair(Say("ClanApplicationDecided"), true));
    On(a, [&](PlayFabGateway& g) { g.ApplyToGroupWithID(group); });
    EXPECT_EQ(Last(a), std::make_pair(Say("ClanAlreadyMember"), true));

    // A plain member may neither accept, kick nor promote: the service refuses and nothing moves.
    On(a, [&](PlayFabGateway& g) { g.AcceptGroupApplication(Target(o)); });
    On(a, [&](PlayFabGateway& g) { g.KickMember(Target(l)); });
    On(a, [&](PlayFabGateway& g) { g.ChangeRole(Target(a), "members", true); });
    EXPECT_FALSE(Last(a).second);
    EXPECT_EQ(Refreshed(l), "Lions/admins");
    EXPECT_EQ(Refreshed(a), "Lions/members");
    EXPECT_EQ(Refreshed(o), "/");

    On(l, [&](PlayFabGateway& g) { g.ChangeRole(Target(a), "members", true); });
    EXPECT_EQ(Refreshed(a), "Lions/officers");

    // The own member listing tells who holds which role and whether the clan has a leader.
    std::vector<Json> listed;
    a.gateway->RefershMembersCallback.Add([&](const std::vector<Json>& roles) { listed = roles; });
    On(a, [](PlayFabGateway& g) {
        g.DemocraticGroup = true;  // stale: the clan has a leader
        g.ListMyGroupMembers();
    });
    EXPECT_FALSE(listed.empty());
    EXPECT_FALSE(a.gateway->DemocraticGroup);
    EXPECT_EQ(a.gateway->GetClanMemberRole(l.gateway->PlayFabID), std::optional<std::string>("admins"));
    EXPECT_EQ(a.gateway->GetClanMemberRole(a.gateway->PlayFabID), std::optional<std::string>("officers"));
    EXPECT_EQ(a.gateway->GetClanMemberRole(o.gateway->PlayFabID), std::optional<std::string>(""));

    // While the clan has a leader an officer is not made leader: nothing is sent; and a stale
    // flag that lets the request through is refused by the service.
    const int changes = a.Sent("ChangeMemberRole");
    On(a, [&](PlayFabGateway& g) { g.ChangeRole(Target(a), "officers", true); });
    EXPECT_EQ(a.Sent("ChangeMemberRole"), changes);
    On(a, [&](PlayFabGateway& g) {
        g.DemocraticGroup = true;
        g.ChangeRole(Target(a), "officers", true);
    });
    EXPECT_EQ(a.Sent("ChangeMemberRole"), changes + 1);
    EXPECT_EQ(Refreshed(a), "Lions/officers");

    // An officer accepts; a member is not demoted (nothing sent).
    On(a, [&](PlayFabGateway& g) { g.AcceptGroupApplication(Target(o)); });
    EXPECT_EQ(Refreshed(o), "Lions/members");
    const int before = l.Sent("ChangeMemberRole");
    On(l, [&](PlayFabGateway& g) { g.ChangeRole(Target(o), "members", false); });
    EXPECT_EQ(l.Sent("ChangeMemberRole"), before);

    // Only the leader hands over the clan; an officer's try changes no role.
    On(a, [&](PlayFabGateway& g) { g.TransferLeadership(Target(a)); });
    EXPECT_EQ(a.gateway->Role, "officers");
    EXPECT_EQ(Refreshed(l), "Lions/admins");
    On(l, [&](PlayFabGateway& g) { g.TransferLeadership(Target(a)); });
    EXPECT_EQ(l.gateway->Role, "officers");
    EXPECT_EQ(Refreshed(a), "Lions/admins");
    EXPECT_EQ(Refreshed(l), "Lions/officers");

    // The new leader kicks; the kick is counted.
    On(a, [&](PlayFabGateway& g) { g.KickMember(Target(o)); });
    EXPECT_EQ(a.gateway->NumberOfKicks, 1);
    EXPECT_EQ(Refreshed(o), "/");

    std::vector<std::string> moves;
    l.gateway->MyMembershipCallback.Add(
        [&](const std::string& old, const std::string& now, const std::string& id) { moves.push_back(old + ">" + now + ":" + id); });
    On(l, [](PlayFabGateway& g) { g.LeaveGroup(); });
    EXPECT_FALSE(l.gateway->HasJoinedClan());
    EXPECT_EQ(Last(l), std::make_pair(Say("ClanLeaveSuccessful"), true));
    EXPECT_EQ(Refreshed(l), "/");
    EXPECT_EQ(moves.back(), ">:");
    On(a, [](PlayFabGateway& g) { g.DeleteMyGroup(); });
    EXPECT_EQ(Refreshed(a), "/");
    On(o, [&](PlayFabGateway& g) { g.ApplyToGroupWithID(group); });
    EXPECT_EQ(Last(o), std::make_pair(Say("ClanWrongID"), false));
}

TEST_F(ClansTest, LevelAndCoinsAreCheckedBeforeAnythingIsCreated) {
    Player& y = Member("young", "Young", 14, 9000);
    Player& k = Member("kid", "Kid", 4);
    Player& p = Member("poor", "Poor", 30, 4999);

    On(y, [](PlayFabGateway& g) { g.CreateGroup("Cubs", "", 5, nullptr); });
    EXPECT_EQ(y.Sent("CreateGroup"), 0);
    EXPECT_EQ(Last(y).second, false);
    EXPECT_NE(Last(y).first.find("15"), std::string::npos);

    On(k, [](PlayFabGateway& g) { g.ApplyToGroupWithID("0000000000000000"); });
    EXPECT_EQ(k.Sent("ApplyToGroup"), 0);
    EXPECT_NE(Last(k).first.find("5"), std::string::npos);

    // Short of coins: the service refuses, nothing is created and nothing is charged.
    std::vector<int> charges;
    p.gateway->ClanCreationCallback.Add([&](int coins, bool) { charges.push_back(coins); });
    On(p, [](PlayFabGateway& g) { g.CreateGroup("Cubs", "", 5, nullptr); });
    EXPECT_EQ(p.Sent("CreateGroup"), 1);
    EXPECT_TRUE(charges.empty());
    EXPECT_FALSE(p.gateway->HasJoinedClan());
    EXPECT_EQ(Admin().Balance(p.gateway->PlayFabID), 4999);
    EXPECT_EQ(Refreshed(p), "/");
    EXPECT_FALSE(Last(p).second);
}

}  // namespace
}  // namespace gatewaytest
