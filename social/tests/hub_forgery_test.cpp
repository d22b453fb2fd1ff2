// Traffic that someone may not send is refused, by the service or by the receiving hub.
#include "social/tests/HubFixture.h"

using namespace hubtest;

namespace {

class HubForgeryTest : public HubFixture {};

TEST_F(HubForgeryTest, ControlMessagesAndAnnouncementsCountOnlyFromThoseWhoMaySendThem) {
    auto a = AddPlayer("A000000000000001");  // leader
    auto b = AddPlayer("B000000000000002");  // plain member
    auto c = AddPlayer("C000000000000003");  // no clan
    MakeClan("G1", {{a, "admins"}, {b, "members"}});
    for (auto i : {a, b}) Do(i, [&] { Hub(i).JoinChannel("G1"); });
    Settle();

    struct Case {
        const char* what;
        std::size_t from;
        std::string text;
        int memberReloads, applicationReloads;
    };
    const std::vector<Case> global = {
        {"member refresh from a stranger", c, "0:G1", 0, 0},
        {"member refresh from a member", b, "0:G1", 1, 0},
        {"refresh of another clan", b, "0:G2", 0, 0},
        {"an application, heard by the leader", c, "1:G1", 0, 1},
        {"one field", b, "hello", 0, 0},
        {"an unknown code", b, "9:G1", 0, 0},
    };
    for (const auto& cs : global) {
        SCOPED_TRACE(cs.what);
        Gw(a).memberReloads = Gw(a).applicationReloads = 0;
        Do(cs.from, [&] { Hub(cs.from).SendCommunicationMessage(cs.text); });
        Settle();
        EXPECT_EQ(Gw(a).memberReloads, cs.memberReloads);
        EXPECT_EQ(Gw(a).applicationReloads, cs.applicationReloads);
    }
    Gw(b).applicationReloads = 0;
    Do(c, [&] { Hub(c).SendCommunicationMessage("1:G1"); });
    Settle();
    EXPECT_EQ(Gw(b).applicationReloads, 0) << "a plain member does not handle applications";

    // "2:" reloads only the named applicant's own membership.
    Do(a, [&] { Hub(a).SendCommunicationMessage("2:E-" + ids[c]); });
    Settle();
    EXPECT_EQ(Gw(c).membershipReloads, 1);
    EXPECT_EQ(Gw(b).membershipReloads, 0);

    // Announcements: a plain member may not announce a kick; the leader may.
    const std::vector<std::pair<std::size_t, std::string>> lines = {
        {b, "2:" + ids[a] + ":30:Aye:Bee"},  // refused
        {b, "3:" + ids[a] + ":30:Aye:"},     // "left" in another's name: refused
        {b, "3:" + ids[b] + ":12:Bee:"},     // its own leaving: taken
        {a, "2:" + ids[b] + ":12:Bee:Aye"},  // taken
    };
    for (const auto& line : lines) Do(line.first, [&] { Hub(line.first).SendGroupMessage(line.second); });
    Settle();
    std::vector<std::string> taken;
    for (const auto& m : Hub(a).GroupMessagesHistory) taken.push_back(m.Content);
    EXPECT_EQ(taken, (std::vector<std::string>{lines[2].second, lines[3].second}));
}

TEST_F(HubForgeryTest, WhispersToAPlayerWhoBannedTheSenderAndFromAMutedPlayerAreRefused) {
    auto a = AddPlayer("A000000000000001");
    auto b = AddPlayer("B000000000000002");
    MakeFriends(a, b);
    std::vector<std::pair<std::string, std::string>> refused;
    Hub(a).PrivateMessageRefused.Add([&](const std::string& p, const std::string& why) { refused.emplace_back(p, why); });

    directory.SetBanned(ids[b], ids[a]);
    bool sent = false;
    Do(a, [&] { sent = Hub(a).SendPrivateChat(ids[b], "please unban me"); });
    EXPECT_TRUE(sent) << "sent; the service answers";
    Settle();
    EXPECT_TRUE(Hub(b).DirectMessagesHistory.empty());
    ASSERT_EQ(refused.size(), 1u) << "the refusal reaches the sender as a failure";
    EXPECT_EQ(refused[0].first, ids[b]);

    directory.SetBanned(ids[b], ids[a], false);
    directory.SetChatMuted(ids[a]);
    Do(a, [&] { Hub(a).SendPrivateChat(ids[b], "muted but talking"); });
    Do(a, [&] { Hub(a).SendFriendNotification(ids[b]); });  // control traffic passes a mute
    int refreshes = 0;
    Hub(b).RefreshFriends.Add([&] { ++refreshes; });
    Settle();
    EXPECT_TRUE(Hub(b).DirectMessagesHistory.empty());
    EXPECT_EQ(refused.size(), 2u);
    EXPECT_EQ(refreshes, 1);

    // Texts over the limit are not sent at all, and the caller hears it at once.
    directory.SetChatMuted(ids[a], false);
    Do(a, [&] { EXPECT_FALSE(Hub(a).SendPrivateChat(ids[b], std::string(chat::MaxWhisperLength + 1, 'x'))); });
    // Nothing will carry a message once the connection has ended for good.
    Do(a, [&] { Client(a).Disconnect(); });
    Do(a, [&] { EXPECT_FALSE(Hub(a).SendPrivateChat(ids[b], "anyone?")); });
}

}  // namespace
