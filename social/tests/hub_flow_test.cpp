// Three apps on one chat service: the flows players see.
#include "social/tests/HubFixture.h"

#include "core/constants/Keys.h"

using namespace hubtest;

namespace {

// Runs several players' apps against one shared chat service and checks what each hub stores,
// shows and counts. AddPlayer returns an index that selects a player's hub, client, gateway and
// id. What one hub sends reaches the others only as time passes, through calls such as Settle or
// RunUntil, so checks on the receiving side come after them. Several flows also drop a connection,
// because the history replayed afterwards must not change a list or count a second time.
class HubFlowTest : public HubFixture {};

TEST_F(HubFlowTest, AClanLineReachesTheClanOneLinePerFrameAndNobodyElse) {
    auto a = AddPlayer("A000000000000001");
    auto b = AddPlayer("B000000000000002");
    auto c = AddPlayer("C000000000000003");
    MakeClan("G1", {{a, "admins"}, {b, "members"}});
    // Player c asks to join as well, although MakeClan did not list it, so the member check below
    // also proves that this request had no effect. The channel for group "G1" is named "GGG-G1".
    for (auto i : {a, b, c}) Do(i, [&] { Hub(i).JoinChannel("G1"); });
    Settle();
    EXPECT_EQ(service.ChannelMembers("GGG-G1"), (std::vector<std::string>{ids[a], ids[b]}))
        << "joining a clan channel needs the membership";

    std::vector<std::string> shownAtA;
    Hub(a).PublicMessageReceived.Add([&](const chat::ChatMessage& m) { shownAtA.push_back(m.Content); });
    Do(b, [&] {
        EXPECT_TRUE(Hub(b).SendGroupMessage("0:Bee:12:0:salam"));
        EXPECT_TRUE(Hub(b).SendGroupMessage("0:Bee:12:0:khubi?"));
    });
    Do(c, [&] { EXPECT_FALSE(Hub(c).SendGroupMessage("0:Cee:3:0:hi")) << "not in a clan"; });
    // Both lines arrive in one frame; the panel gets one per frame.
    ASSERT_TRUE(RunUntil([&] { return Hub(a).GroupMessagesHistory.size() == 2; }));
    // Filing and showing are separate steps: the history holds both lines while the panel has had
    // one at most. The bound is not an exact 1 because the wait may end before the first line is
    // shown.
    EXPECT_LE(shownAtA.size(), 1u);
    Step(3);
    EXPECT_EQ(shownAtA, (std::vector<std::string>{"0:Bee:12:0:salam", "0:Bee:12:0:khubi?"}));
    EXPECT_EQ(Hub(a).GroupMessagesHistory[0].Sender, ids[b]);
    EXPECT_EQ(Hub(b).GroupMessagesHistory.size(), 2u) << "the sender takes its own lines";
    EXPECT_TRUE(Hub(c).GroupMessagesHistory.empty());
}

TEST_F(HubFlowTest, APrivateMessageCountsAsUnreadOnceEvenAfterAReconnection) {
    auto a = AddPlayer("A000000000000001");
    auto b = AddPlayer("B000000000000002");
    auto c = AddPlayer("C000000000000003");
    MakeFriends(a, b);
    std::vector<std::string> newAtA, newAtB;
    std::vector<std::pair<std::string, bool>> shownAtA;
    Hub(a).NewPrivateMessageReceived.Add([&](const std::string& s) { newAtA.push_back(s); });
    Hub(b).NewPrivateMessageReceived.Add([&](const std::string& s) { newAtB.push_back(s); });
    Hub(a).PrivateMessageReceived.Add(
        [&](const chat::Whisper& w, bool history) { shownAtA.emplace_back(w.Content, history); });

    Do(a, [&] { EXPECT_TRUE(Hub(a).SendPrivateChat(ids[b], "salam B")); });
    Do(c, [&] { EXPECT_TRUE(Hub(c).SendPrivateChat(ids[b], "hi from a stranger")); });
    Settle();
    EXPECT_EQ(newAtB, (std::vector<std::string>{ids[a], ids[c]}));
    EXPECT_TRUE(newAtA.empty()) << "the own copy is no news to its sender";
    EXPECT_EQ(shownAtA, (std::vector<std::pair<std::string, bool>>{{"salam B", false}}));
    EXPECT_EQ(Hub(a).DirectMessagesHistory[ids[b]].size(), 1u) << "the own copy is filed under the partner";
    EXPECT_EQ(Hub(b).GetPrivateUnreadCount(ids[a]), 1);
    EXPECT_EQ(Hub(b).GetPrivateUnreadCount(ids[c]), 0) << "not a friend: filed and shown, not counted";
    EXPECT_EQ(Hub(b).DirectMessagesHistory[ids[c]].size(), 1u);

    // The connection drops and comes back: the whole whisper history comes again.
    service.Drop(Client(b));
    // The next whisper must leave only after B's client has noticed the loss. B can then get it
    // solely from the history, which is the path under test.
    ASSERT_TRUE(RunUntil([&] { return Client(b).State() == chat::ConnectionState::Reconnecting; }));
    Do(a, [&] { Hub(a).SendPrivateChat(ids[b], "are you there?"); });
    ASSERT_TRUE(RunUntil([&] { return Client(b).IsConnected(); }, 60 * 60));
    Settle();
    EXPECT_EQ(Hub(b).DirectMessagesHistory[ids[a]].size(), 2u) << "no message filed twice";
    EXPECT_EQ(Hub(b).DirectMessagesHistory[ids[c]].size(), 1u);
    // One was unread before the drop and one came while B was away: 1 + 1 = 2. Counting the
    // repeated "salam B" again would give 3.
    EXPECT_EQ(Hub(b).GetPrivateUnreadCount(ids[a]), 2) << "the replay does not count again";
    EXPECT_EQ(Hub(b).GetTotalUnreadCount(), 2);

    // A new run of B's app, with the first message recorded as read: the count is what follows it.
    const std::string firstId = Hub(b).DirectMessagesHistory[ids[a]][0].Id;
    // The false holds back the sign-in, so the friendship and the read mark are in place before
    // Login lets the history arrive.
    auto b2 = AddPlayer("B000000000000002", false);
    Gw(b2).friends.insert(ids[a]);
    // The read mark is stored per partner, under Keys::Unread plus the partner's id, and its value
    // is the id of the last message read.
    Do(b2, [&] { App(b2).prefs().SetString(std::string(Keys::Unread) + ids[a], firstId); });
    Login(b2);
    // The history holds two messages from A and the mark names the first, which leaves 1.
    EXPECT_EQ(Hub(b2).GetPrivateUnreadCount(ids[a]), 1);
    EXPECT_EQ(Hub(b2).DirectMessagesHistory[ids[a]].size(), 2u);
}

TEST_F(HubFlowTest, AFriendSeesPresenceGoOnlinePlayingOffline) {
    auto a = AddPlayer("A000000000000001", false);
    auto b = AddPlayer("B000000000000002", false);
    MakeFriends(a, b);
    // The gateway registers the friends right after sign-in, before the chat accepts the connection.
    Do(a, [&] { Hub(a).AddFriends({ids[b]}); });
    Login(a);
    std::vector<std::pair<std::string, int>> changes;
    // Subscribed after A's sign-in and before B's, so the first change recorded is B's arrival.
    Hub(a).PlayerStatusChange.Add([&](const std::string& id, int s) { changes.emplace_back(id, s); });

    Login(b);
    Do(b, [&] { Hub(b).SendStatusUpdate(2, "1"); });  // the lobby header
    Settle();
    Do(a, [&] { EXPECT_EQ(Hub(a).GetPlayerStatus(ids[b]), 2); });
    EXPECT_EQ(Hub(a).GetPlayerRoom(ids[b]), "1");

    // Idle in the lobby for twenty minutes: still Online, not decayed to Away or Offline.
    cluster.RunFor(20 * 60);
    // A status of 2 whose last-seen time is twenty minutes old would read as 0, so a plain idle
    // spell must not let that time grow old.
    Do(a, [&] { EXPECT_EQ(Hub(a).GetPlayerStatus(ids[b]), 2); });

    Do(b, [&] { Hub(b).SendStatusUpdate(6, "Shelem-Room7"); });  // sat down at a table
    Settle();
    Do(a, [&] { EXPECT_EQ(Hub(a).GetPlayerStatus(ids[b]), 6); });
    EXPECT_EQ(Hub(a).GetPlayerRoom(ids[b]), "Shelem-Room7");

    // Disconnect ends the connection for good; service.Drop in the other tests leads to a
    // reconnection instead.
    Do(b, [&] { Client(b).Disconnect(); });
    Settle();
    Do(a, [&] { EXPECT_EQ(Hub(a).GetPlayerStatus(ids[b]), 0); });
    // At least four, as repeated notices are allowed. The assertion also keeps front and back from
    // running on an empty vector.
    ASSERT_GE(changes.size(), 4u);
    EXPECT_EQ(changes.front(), std::make_pair(ids[b], 2)) << "connected";
    EXPECT_EQ(changes.back(), std::make_pair(ids[b], 0)) << "disconnected";
    EXPECT_NE(std::find(changes.begin(), changes.end(), std::make_pair(ids[b], 6)), changes.end());
}

TEST_F(HubFlowTest, AStrangerInTheGroupShowsNoRoom) {
    auto a = AddPlayer("A000000000000001");
    auto c = AddPlayer("C000000000000003");
    Gw(a).friends.insert(ids[c]);  // the gateway believes it; the backend does not
    Do(a, [&] { Hub(a).AddFriends({ids[c]}); });
    Do(c, [&] { Hub(c).SendStatusUpdate(6, "Shelem-Secret"); });
    Settle();
    // Asking for the group outright makes the service answer about C, so the empty room is not
    // merely a reply that was never requested.
    Do(a, [&] { Client(a).Send(chat::wire::OpUserInfos{"friends"}); });
    Settle();
    EXPECT_EQ(Hub(a).GetPlayerRoom(ids[c]), "");
    Do(a, [&] { EXPECT_EQ(Hub(a).GetPlayerStatus(ids[c]), 0); });
}

TEST_F(HubFlowTest, InvitationsReachAPlayerAtATableLaterAndInTheLobbyAtOnce) {
    auto a = AddPlayer("A000000000000001");
    auto b = AddPlayer("B000000000000002");
    auto c = AddPlayer("C000000000000003");
    MakeFriends(a, b);
    MakeFriends(a, c);
    struct Invite {
        std::string name, id, room;
        int mode, score, speed, type;
        bool operator==(const Invite&) const = default;
    };
    std::vector<Invite> lobbyB, lobbyC, tableC;
    // The returned callback keeps a reference to the vector, not a copy, so the vector must
    // outlive the deliveries.
    auto listener = [](std::vector<Invite>& into) {
        return [&into](const std::string& n, const std::string& id, const std::string& r, int m, int s, int sp, int t) {
            into.push_back({n, id, r, m, s, sp, t});
        };
    };
    Hub(b).InviteFriends.Add(listener(lobbyB));  // B's friends panel
    // C sits at a table: the table shows the invitation and keeps it for the lobby.
    Hub(c).InviteFriends.Add(
        [&](const std::string& n, const std::string& id, const std::string& r, int m, int s, int sp, int t) {
            tableC.push_back({n, id, r, m, s, sp, t});
            Hub(c).BufferInvite(n, id, r, m, s, sp, t);
        },
        &tableC);

    // The text names someone else as inviter: the sender id passed on is the service's.
    const std::string text = "Ali:FFFF000000000000:Shelem-Room9:1:800:0:1";
    Do(a, [&] {
        Hub(a).InviteToGame(ids[b], text);
        Hub(a).InviteToGame(ids[c], text);
    });
    Settle();
    // Split at the colons, the text gives name, id, room, mode 1, score 800, speed 0 and type 1.
    // Its second field gives way to the sender's id.
    const Invite expected{"Ali", ids[a], "Shelem-Room9", 1, 800, 0, 1};
    EXPECT_EQ(lobbyB, std::vector<Invite>{expected});
    EXPECT_EQ(tableC, std::vector<Invite>{expected});

    // C leaves the table; the lobby shows what was kept.
    Hub(c).InviteFriends.RemoveOwner(&tableC);
    Do(c, [&] { Hub(c).CheckInviteBuffer(); });
    EXPECT_EQ(Hub(c).InviteBuffer.size(), 1u) << "nobody listens yet: kept, not dropped";
    Hub(c).InviteFriends.Add(listener(lobbyC));
    Do(c, [&] { Hub(c).CheckInviteBuffer(); });
    EXPECT_EQ(lobbyC, std::vector<Invite>{expected});
    EXPECT_TRUE(Hub(c).InviteBuffer.empty());

    // An invitation arriving while nobody listens waits for the lobby; a second sign-in does not
    // make invitations arrive twice.
    Hub(b).InviteFriends.Clear();
    // B is signed in already. A second set of handlers from this call would buffer the next
    // invitation twice.
    Do(b, [&] { Hub(b).Login(); });
    Do(a, [&] { Hub(a).InviteToGame(ids[b], text); });
    Settle();
    EXPECT_EQ(Hub(b).InviteBuffer.size(), 1u);
    // The vector still holds the first invitation, which would make the count below 2.
    lobbyB.clear();
    Hub(b).InviteFriends.Add(listener(lobbyB));
    Do(b, [&] { Hub(b).CheckInviteBuffer(); });
    EXPECT_EQ(lobbyB.size(), 1u);
    // After a reconnection, the invitation from the whisper history does not act again.
    service.Drop(Client(b));
    ASSERT_TRUE(RunUntil([&] { return Client(b).IsConnected(); }, 60 * 60));
    Settle();
    // The listener is still attached, so a replayed invitation would show up here as a second
    // entry.
    EXPECT_EQ(lobbyB.size(), 1u);
}

TEST_F(HubFlowTest, ClanHistoryAfterAReconnectionAddsNoLineTwice) {
    auto a = AddPlayer("A000000000000001");
    auto b = AddPlayer("B000000000000002");
    MakeClan("G1", {{a, "admins"}, {b, "members"}});
    for (auto i : {a, b}) Do(i, [&] { Hub(i).JoinChannel("G1"); });
    Settle();
    for (int k = 0; k < 3; ++k) Do(a, [&] { Hub(a).SendGroupMessage(Numbered("0:Aye:20:1:line ", k)); });
    Settle();
    ASSERT_EQ(Hub(b).GroupMessagesHistory.size(), 3u);
    service.Drop(Client(b));
    ASSERT_TRUE(RunUntil([&] { return Client(b).State() == chat::ConnectionState::Reconnecting; }));
    Do(a, [&] { Hub(a).SendGroupMessage("0:Aye:20:1:while you were away"); });
    ASSERT_TRUE(RunUntil([&] { return Client(b).IsConnected(); }, 60 * 60));
    // Four lines at 25 ms take 0.1 s, so one second leaves ample room.
    cluster.RunFor(1);  // the history replays 25 ms apart
    // Three lines came live, and the replay brings them again with one new line. Four entries mean
    // that only the new one was added.
    ASSERT_EQ(Hub(b).GroupMessagesHistory.size(), 4u);
    EXPECT_EQ(Hub(b).GroupMessagesHistory.back().Content, "0:Aye:20:1:while you were away");
    std::vector<std::string> shown;
    // Subscribed only now, so the vector counts what DisplayChatHistory hands over and none of the
    // live lines.
    Hub(b).PublicMessageReceived.Add([&](const chat::ChatMessage& m) { shown.push_back(m.Id); });
    Do(b, [&] { Hub(b).DisplayChatHistory(); });
    EXPECT_EQ(shown.size(), 4u);
}

}  // namespace
