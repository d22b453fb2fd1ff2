/*
 * Runs chat clients against a service and checks what each player is shown of the others. C(i) is
 * a player's client and H(i) collects what reaches it: events, infos, lines and whispers. To be
 * shown another's presence a player needs both a group subscription, made by Follow, and a
 * friendship recorded in the directory. Time has to be run on between a request and its check, by
 * Settle, RunFor or RunUntil. The later tests drop, refuse, slow down or hold a connection to see
 * what is kept.
 */
#include "platform/chat/tests/ChatFixture.h"

using namespace chattest;
using chat::ConnectionState;

namespace {

class PresenceTest : public ChatFixture {
protected:
    // a follows b (and c) through its group "friends".
    void Follow(std::size_t a, std::vector<std::size_t> whom) {
        // Records no friendship, so a test can also use this to follow a stranger.
        std::vector<std::string> users;
        for (auto w : whom) users.push_back(ids[w]);
        C(a).Send(chat::wire::OpAddToGroup{"friends", users, false});
        C(a).Send(chat::wire::OpSubscribe{"friends", 11});
        Settle();
    }
    std::vector<std::string> Kinds(std::size_t i) {
        // One "user:kind" string per event lets a single comparison check who, what and in which
        // order.
        std::vector<std::string> out;
        for (const auto& e : H(i).events) out.push_back(e.User + ":" + std::to_string(e.Kind));
        return out;
    }
};

TEST_F(PresenceTest, FriendsInAGroupSeeConnectsMetadataAndDisconnects) {
    auto a = AddPlayer("A000000000000001");
    auto b = AddPlayer("B000000000000002", false);
    directory.SetFriends(ids[a], ids[b]);
    Follow(a, {b});

    Connect(b);
    C(b).Send(chat::wire::OpSetMetadata{{{"LastRoom", "1"}, {"CustomStatus", "2"}}});
    Settle();
    // The keys come in the opposite order to the first request, so the check below can tell a kept
    // order from the order last sent.
    C(b).Send(chat::wire::OpSetMetadata{{{"CustomStatus", "6"}, {"LastRoom", "Shelem-7"}}});
    Settle();
    C(b).Disconnect();
    Settle();
    EXPECT_EQ(Kinds(a), (std::vector<std::string>{ids[b] + ":8", ids[b] + ":2", ids[b] + ":2", ids[b] + ":9"}));
    ASSERT_EQ(H(a).events.size(), 4u);
    EXPECT_EQ(H(a).events[2].Subject, "friends");
    EXPECT_EQ(H(a).events[2].Metadata,
              (chat::MetadataList{{"LastRoom", "Shelem-7"}, {"CustomStatus", "6"}}))
        << "the whole metadata, each key in its first place";
    // Strictly later: two events with the same time would fail here.
    for (std::size_t k = 1; k < H(a).events.size(); ++k) EXPECT_GT(H(a).events[k].At, H(a).events[k - 1].At);

    C(a).Send(chat::wire::OpUserInfos{"friends"});
    Settle();
    ASSERT_EQ(H(a).infos.size(), 1u);
    ASSERT_EQ(H(a).infos[0].users.size(), 1u);
    EXPECT_FALSE(H(a).infos[0].users[0].Online);
    // The last event is the disconnection, so its time must be the moment b was last seen.
    EXPECT_EQ(H(a).infos[0].users[0].LastSeen, H(a).events.back().At);
}

TEST_F(PresenceTest, AddingSomeoneShowsNothingOfThemWithoutAConfirmedFriendship) {
    auto a = AddPlayer("A000000000000001");
    auto b = AddPlayer("B000000000000002");
    Follow(a, {b});
    C(b).Send(chat::wire::OpSetMetadata{{{"LastRoom", "Shelem-7"}}});
    C(a).Send(chat::wire::OpUserInfos{"friends"});
    Settle();
    EXPECT_TRUE(H(a).events.empty());
    ASSERT_EQ(H(a).infos.size(), 1u);
    EXPECT_TRUE(H(a).infos[0].users.empty()) << "the room of a stranger is not shown";

    // Follow is not repeated: the group and subscription made earlier start to work once the
    // friendship exists. A count of one also shows that the earlier change to Shelem-7 is not sent
    // afterwards.
    directory.SetFriends(ids[a], ids[b]);
    C(b).Send(chat::wire::OpSetMetadata{{{"LastRoom", "Shelem-8"}}});
    Settle();
    EXPECT_EQ(H(a).events.size(), 1u);
}

TEST_F(PresenceTest, GroupsSubscriptionsAndChannelsSurviveAReconnection) {
    auto a = AddPlayer("A000000000000001");
    auto b = AddPlayer("B000000000000002");
    directory.SetFriends(ids[a], ids[b]);
    Follow(a, {b});
    C(a).JoinChannel("lounge");
    Settle();

    std::vector<ConnectionState> states;
    C(a).OnStateChanged.Add([&](ConnectionState s) { states.push_back(s); });
    // Set before the drop, so that the first attempts already meet the refusals.
    service.RefuseReconnects(C(a), 2);
    service.Drop(C(a));
    ASSERT_TRUE(RunUntil([&] { return C(a).State() == ConnectionState::Reconnecting; }));
    EXPECT_TRUE(C(a).JoinedChannels().empty());
    // Asked for while away: held and sent once the service accepts the connection again.
    C(a).SendLine("lounge", "back soon");
    EXPECT_EQ(C(a).HeldRequests(), 1u);
    // Two refused attempts (after 1 s and 2 s more), then the third gets through.
    cluster.RunFor(2.5);
    // By those delays the second attempt is due at 3 s, so at 2.5 s the client must still be
    // trying.
    EXPECT_EQ(C(a).State(), ConnectionState::Reconnecting);
    ASSERT_TRUE(RunUntil([&] { return C(a).IsConnected(); }, 60 * 10));
    // Just two changes: the refused attempts in between raise none of their own.
    EXPECT_EQ(states, (std::vector<ConnectionState>{ConnectionState::Reconnecting, ConnectionState::Connected}));
    Settle();
    EXPECT_EQ(C(a).JoinedChannels().count("lounge"), 1u) << "the welcome lists it as a member channel";
    ASSERT_EQ(H(a).lines.size(), 1u);
    EXPECT_EQ(H(a).lines[0].Content, "back soon");

    C(b).Send(chat::wire::OpSetMetadata{{{"CustomStatus", "2"}}});
    Settle();
    ASSERT_FALSE(H(a).events.empty());
    EXPECT_EQ(H(a).events.back().Kind, chat::MetadataUpdated) << "still subscribed after the reconnection";
}

TEST_F(PresenceTest, ADelayedLinkDeliversLaterAndAHeldOneNotAtAll) {
    auto a = AddPlayer("A000000000000001");
    auto b = AddPlayer("B000000000000002");
    Settle();
    service.SetLinkDelay(C(b), 0, 0.5);
    C(a).SendWhisper(ids[b], "hi");
    cluster.RunFor(0.3);
    EXPECT_TRUE(H(b).whispers.empty());
    // 0.3 s fell short of the 0.5 s delay; 0.3 + 0.4 = 0.7 s is past it.
    cluster.RunFor(0.4);
    EXPECT_EQ(H(b).whispers.size(), 1u);

    // With the delay back at zero, only the hold can explain a missing whisper.
    service.SetLinkDelay(C(b), 0, 0);
    service.HoldLink(C(b), true);
    C(a).SendWhisper(ids[b], "again");
    cluster.RunFor(5);
    EXPECT_EQ(H(b).whispers.size(), 1u);
    // Releasing the link delivers what was held, so a hold postpones a whisper and does not lose
    // it.
    service.HoldLink(C(b), false);
    Settle();
    EXPECT_EQ(H(b).whispers.size(), 2u);
}

}  // namespace
