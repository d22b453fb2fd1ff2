// The hub's reading of the wire formats, fed directly.
#include "social/tests/HubFixture.h"

using namespace hubtest;

namespace {

// Feeds made-up whispers and chat lines straight into one hub through OnWhisper and OnChatLine,
// then reads its histories, counts and events. The player is added without signing in, so a test
// decides alone what arrives and in which order. SetUp gives the gateway one clan and one friend,
// and the hub's choices depend on them: which channel is the clan's and whose messages count as
// unread. Only the replay test needs time to pass, as its messages are shown one after another.
class HubFormatTest : public HubFixture {
protected:
    std::size_t me = 0;
    void SetUp() override {
        me = AddPlayer("ME00000000000001", false);
        Gw(me).groupId = "G1";
        Gw(me).friends = {"F000000000000001"};
    }
    // Builds a whisper addressed to this player. An isNew of false stands for one from the
    // history, and at is its time, left at 0 where it does not matter.
    chat::Whisper W(std::string id, std::string sender, std::string content, chat::MetadataList meta, bool isNew,
                    std::int64_t at = 0) {
        return {std::move(id), std::move(sender), ids[me], std::move(content), std::move(meta), at, isNew};
    }
};

TEST_F(HubFormatTest, InvitationTextsAndActionWhispers) {
    std::vector<std::string> invited;
    int refreshes = 0;
    std::vector<std::string> rejected;
    Hub(me).InviteFriends.Add([&](const std::string& n, const std::string& id, const std::string& r, int m, int s,
                                  int sp, int t) {
        invited.push_back(n + "|" + id + "|" + r + "|" + std::to_string(m) + std::to_string(s) + std::to_string(sp) +
                          std::to_string(t));
    });
    Hub(me).RefreshFriends.Add([&] { ++refreshes; });
    Hub(me).RejectInvite.Add([&](const std::string& who) { rejected.push_back(who); });
    const chat::MetadataList invite{{"Action", "5"}};
    Do(me, [&] {
        // Accepted: the last four fields join to "036510", and the sender's id replaces the "X" of
        // the text.
        Hub(me).OnWhisper(W("1", "F000000000000001", "Ali:X:Room1:0:365:1:0", invite, true));
        Hub(me).OnWhisper(W("2", "F000000000000001", "Ali:X:Room1:0:365:1", invite, true));    // six fields
        Hub(me).OnWhisper(W("3", "F000000000000001", "Ali:X:Room1:0:many:1:0", invite, true));  // not a number
        // Its id is fresh, so only the history flag can be what stops it.
        Hub(me).OnWhisper(W("4", "F000000000000001", "Ali:X:Room1:0:365:1:0", invite, false));  // from history
        // Ids are remembered for action whispers too, though these are never filed.
        Hub(me).OnWhisper(W("1", "F000000000000001", "Ali:X:Room1:0:365:1:0", invite, true));   // seen already
        Hub(me).OnWhisper(W("5", "F000000000000001", "N", {{"Action", "3"}, {"Action", "6"}}, true));
        Hub(me).OnWhisper(W("6", "F000000000000001", "a long text that is still an action", {{"Action", "4"}}, true));
        Hub(me).OnWhisper(W("7", "F000000000000001", "N", {{"Action", "7"}}, true));
    });
    EXPECT_EQ(invited, std::vector<std::string>{"Ali|F000000000000001|Room1|036510"});
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(rejected, std::vector<std::string>{"N"});
    EXPECT_EQ(Gw(me).friendReloads, 1);
    EXPECT_TRUE(Hub(me).DirectMessagesHistory.empty()) << "an action whisper is never filed";
}

TEST_F(HubFormatTest, PresenceDecaysWithTheTimeLastSeen) {
    struct Case {
        int status;
        double minutesAgo;
        int expected;
    };
    // A 6 reads as 3 after twelve minutes, a 3 stays at thirty, and a 2 holds at 9.9 minutes but
    // is 0 at twenty.
    const std::vector<Case> cases = {{6, 12, 3}, {3, 30, 3}, {2, 20, 0}, {2, 9.9, 2}, {6, 14.9, 3}};
    Do(me, [&] {
        // The ages count back from the gateway's clock, in milliseconds: twenty minutes is
        // 1200000.
        const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     Gw(me).Now.time_since_epoch()).count();
        for (const auto& c : cases) {
            Hub(me).FriendStatus["F1"] = c.status;
            Hub(me).FriendLastSeen["F1"] = now - static_cast<std::int64_t>(c.minutesAgo * 60000);
            EXPECT_EQ(Hub(me).GetPlayerStatus("F1"), c.expected) << c.status << " seen " << c.minutesAgo << " min ago";
        }
        EXPECT_EQ(Hub(me).GetPlayerStatus("nobody"), 0);
    });
}

TEST_F(HubFormatTest, ClanLinesShortOnesDroppedHistoryCapped) {
    Do(me, [&] {
        Hub(me).OnChatLine({"x0", "GGG-G1", "F000000000000001", "0", 1});
        Hub(me).OnChatLine({"x1", "GGG-G2", "F000000000000001", "0:other clan", 2});
        EXPECT_TRUE(Hub(me).GroupMessagesHistory.empty());
        // The lines are id0 to id100 with times 100 to 200, one more than the history holds.
        for (int k = 0; k < 101; ++k)
            Hub(me).OnChatLine({Numbered("id", k), "GGG-G1", "F000000000000001", Numbered("0:a:1:0:", k),
                                100 + k});
    });
    ASSERT_EQ(Hub(me).GroupMessagesHistory.size(), 100u);
    EXPECT_EQ(Hub(me).GroupMessagesHistory.front().Id, "id1") << "the 101st pushed out the oldest";
    // The newest time is kept per channel: 100 + 100 = 200 for the last line.
    EXPECT_EQ(Hub(me).LastGroupMessage["GGG-G1"], 200);
}

TEST_F(HubFormatTest, LinesOfANewClanOlderThanTheOldClansNewestAreStillTaken) {
    Do(me, [&] {
        Hub(me).OnChatLine({"old", "GGG-G1", "F000000000000001", "0:a:1:0:late line of the old clan", 5000});
        Gw(me).groupId = "G2";
        // Its time, 1000, lies before the 5000 already seen in the old channel. One newest time
        // shared by all channels would discard it.
        Hub(me).OnChatLine({"new", "GGG-G2", "F000000000000001", "0:a:1:0:early line of the new clan", 1000});
    });
    ASSERT_EQ(Hub(me).GroupMessagesHistory.size(), 2u);
    std::vector<std::string> shown;
    Hub(me).PublicMessageReceived.Add([&](const chat::ChatMessage& m) { shown.push_back(m.Id); });
    Do(me, [&] { Hub(me).DisplayChatHistory(); });
    EXPECT_EQ(shown, std::vector<std::string>{"new"}) << "old-clan lines are not shown";
}

TEST_F(HubFormatTest, APrivateMessageIsNotLostToAnotherConversationsNewerTime) {
    // A copy of something the player sent has the player as its sender. The partner stands in the
    // metadata under "sender", and the copy is filed by that.
    auto own = [&](std::string id, std::string partner, std::int64_t at, bool isNew) {
        chat::Whisper w = W(std::move(id), ids[me], "hello", {{"sender", std::move(partner)}}, isNew, at);
        w.Recipient = ids[me];
        return w;
    };
    Do(me, [&] {
        // Sent from another device while this one was away: it comes only with the history, older
        // than a live own copy to someone else and a live message of the same partner.
        Hub(me).OnWhisper(own("o2", "Y000000000000001", 10, true));
        Hub(me).OnWhisper(W("p2", "F000000000000001", "newer", {}, true, 12));
        // Time 5 is older than the 10 and 12 already taken. A single newest time for all
        // conversations would lose this message.
        Hub(me).OnWhisper(own("o1", "X000000000000001", 5, false));
        Hub(me).OnWhisper(W("p1", "F000000000000001", "older", {}, false, 6));
        Hub(me).OnWhisper(own("o2", "Y000000000000001", 10, false));  // the history brings it again
    });
    EXPECT_EQ(Hub(me).DirectMessagesHistory["X000000000000001"].size(), 1u);
    EXPECT_EQ(Hub(me).DirectMessagesHistory["Y000000000000001"].size(), 1u);
    EXPECT_EQ(Hub(me).DirectMessagesHistory["F000000000000001"].size(), 2u);
    // p1 counts although it came with the history, so an isNew of false does not make a message
    // read.
    EXPECT_EQ(Hub(me).GetPrivateUnreadCount("F000000000000001"), 2);
    EXPECT_EQ(Hub(me).GetPrivateUnreadCount(ids[me]), 0) << "own copies are never unread";
}

TEST_F(HubFormatTest, AConversationReplaysNewestFirstAndSlowsDown) {
    Do(me, [&] {
        for (int k = 0; k < 60; ++k)
            Hub(me).OnWhisper(W(Numbered("m", k), "F000000000000001", Numbered("text ", k), {}, false, k));
    });
    std::vector<std::string> shown;
    Hub(me).PrivateMessageReceived.Add([&](const chat::Whisper& w, bool history) {
        EXPECT_TRUE(history);
        shown.push_back(w.Id);
    });
    Do(me, [&] { Hub(me).GetPrivateMessages("F000000000000001"); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "m59");
    // Counting from the first message at 0 s, the eleventh comes at 0.1 s and the fiftieth at 0.1
    // + 39 * 0.1 = 4.0 s. The run ends at 4.05 s, before the fifty-first.
    cluster.RunFor(0.1 + 4.0 - 0.05);  // ten at 0.01 s, then 0.1 s apart
    EXPECT_EQ(shown.size(), 50u);
    cluster.RunFor(5.1);
    EXPECT_EQ(shown.size(), 60u);
    EXPECT_EQ(shown.back(), "m0");
    EXPECT_EQ(Hub(me).GetPrivateUnreadCount("F000000000000001"), 60) << "a friend with no last-read mark";
}

}  // namespace
