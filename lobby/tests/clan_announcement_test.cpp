// Clan announcements from the gateway's clan operations reach the other members through the live
// chat hub on the local chat service, in the clan line format, and reach nobody outside the clan.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lobby/tests/LobbyRig.h"
#include "social/RizaDuzi.h"

namespace {

class ClanAnnouncementTest : public lobbytest::LobbyRig {
protected:
    std::map<std::size_t, std::vector<std::string>> heard;

    void Listen(std::size_t i) {
        In(i, [&] {
            social::RizaDuzi::Instance()->PublicMessageReceived.Add(
                [this, i](const chat::ChatMessage& line) { heard[i].push_back(line.Content); });
        });
    }
    template <class F>
    void On(std::size_t i, F f) {
        In(i, [&] { f(*Gateway(i)); });
    }
    PlayFabGateway::ClanTarget Target(std::size_t i) {
        return In(i, [&] {
            PlayFabGateway* g = Gateway(i);
            return PlayFabGateway::ClanTarget{g->EntityId, g->PlayFabID, g->GetLevel(), g->NickName};
        });
    }
    // The line every listener in `who` heard last, once all of them heard it.
    bool AllHeard(const std::vector<std::size_t>& who, const std::string& line) {
        return RunUntil([&] {
            for (std::size_t i : who)
                if (heard[i].empty() || heard[i].back() != line) return false;
            return true;
        }, 10);
    }
    // The accepted member takes the clan's channel as it does on its next lobby visit.
    void JoinClanChannel(std::size_t i) {
        ASSERT_TRUE(RunUntil([&] {
            On(i, [](PlayFabGateway& g) { g.RefreshMyMembership(); });
            Step(10);
            return Gateway(i)->HasJoinedClan();
        }, 10));
        In(i, [&] { social::RizaDuzi::Instance()->JoinGroupChannelIfNecessary(); });
        Step(20);
    }
};

TEST_F(ClanAnnouncementTest, RoleChangesReachTheMembersInTheClanLineFormat) {
    AllToLobby(3);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string id = Gateway(i)->PlayFabID;
        for (const char* key : {"Shelem_Level", "Hokm_Level"}) Admin().SetUserData(id, key, "20", true);
        SetLevel(i, 20);
        Listen(i);
    }
    Fund(0, 6000);
    SetLevel(0, 20);  // after the reload
    On(0, [](PlayFabGateway& g) { g.CreateGroup("Lions", "We play", 1, nullptr); });
    ASSERT_TRUE(RunUntil([&] { return Gateway(0)->HasJoinedClan(); }, 10));
    In(0, [&] { social::RizaDuzi::Instance()->JoinGroupChannelIfNecessary(); });
    const std::string group = Gateway(0)->GetMyGroupId();
    const std::string leader = Gateway(0)->PlayFabID, leaderName = Gateway(0)->NickName;
    EXPECT_TRUE(AllHeard({0}, "7:" + leader + ":20:" + leaderName + ":Lions")) << ::testing::PrintToString(heard[0]);

    On(1, [&](PlayFabGateway& g) { g.ApplyToGroupWithID(group); });
    On(2, [&](PlayFabGateway& g) { g.ApplyToGroupWithID(group); });
    RunFor(1);
    const auto member = Target(1);
    On(0, [&](PlayFabGateway& g) { g.AcceptGroupApplication(member); });
    const std::string accepted = "1:" + member.PlayerId + ":20:" + member.Name + ":" + leaderName;
    EXPECT_TRUE(AllHeard({0}, accepted));
    JoinClanChannel(1);

    // A promotion by the leader: both members hear it; the applicant outside the clan hears nothing.
    On(0, [&](PlayFabGateway& g) { g.ChangeRole(member, "members", true); });
    EXPECT_TRUE(AllHeard({0, 1}, "4:" + member.PlayerId + ":20:" + member.Name + ":" + leaderName));
    RunFor(1);
    EXPECT_TRUE(heard[2].empty()) << heard[2].front();

    // A refused change sends nothing: the member may not kick the leader.
    const std::size_t before = heard[0].size();
    On(1, [&](PlayFabGateway& g) { g.KickMember(Target(0)); });
    RunFor(2);
    EXPECT_EQ(heard[0].size(), before);
    EXPECT_EQ(Gateway(0)->GetMyGroupId(), group);

    // The member leaves: the leader hears who left.
    On(1, [](PlayFabGateway& g) { g.LeaveGroup(); });
    EXPECT_TRUE(AllHeard({0}, "3:" + member.PlayerId + ":20:" + member.Name + ":"));
}

}  // namespace
