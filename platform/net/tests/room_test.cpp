/*
 * Checks the life of a room's membership: refused requests, the passing on of the master role,
 * dropped connections, kept places and renames. A request's return value says that it was started,
 * and its outcome comes later through a callback or the client's state, so each test waits before
 * it asserts. The service is used directly to drop a client, to force a failure or to read the
 * server's own view of a room. Expected actor numbers follow from the order in which peers enter,
 * starting at 1.
 */
#include "platform/net/tests/NetFixture.h"

using namespace nettest;
using net::DisconnectCause;
using net::ErrorCode;
using net::Player;
using net::Value;

namespace {

class RoomTest : public NetFixture {};

// Keeps the order of the list, so comparing the result with {1, 2, 3, 4} checks the order as well
// as who is there.
std::vector<int> Actors(const std::vector<Player>& players) {
    std::vector<int> out;
    for (const auto& p : players) out.push_back(p.ActorNumber);
    return out;
}

TEST_F(RoomTest, FailedCreatesAndJoinsCarryTheirCodes) {
    MakePeers(4);
    net::RoomOptions two;
    two.MaxPlayers = 2;
    EnterRoom("Shelem10", {0, 1}, two);
    net::RoomOptions closed;
    closed.IsOpen = false;
    // The creator gets in although the room is closed from the start; the flag turns away those
    // who come later. Peer 2 stays outside all rooms to make the requests below.
    EnterRoom("Shelem11", {3}, closed);

    struct Case {
        const char* what;
        // Null where nothing has to be prepared. The loop tests it first, because calling an empty
        // std::function throws.
        std::function<void()> setup;
        std::function<bool(net::Client&)> request;
        // Tells which failure callback must answer: true for the create one, false for the join
        // one, which also serves rejoins.
        bool create;
        int code;
    };
    // Some cases would fail for two reasons and fix which one is reported. Shelem10 is full, but a
    // forced failure yields TicketExpired and not RoomFull; Shelem11 is closed, but a rejoin
    // without a kept place yields RejoinerNotFound and not RoomClosed.
    const std::vector<Case> cases = {
        {"unknown room", nullptr, [](net::Client& c) { return c.JoinRoom("Shelem99"); }, false, ErrorCode::RoomDoesNotExist},
        {"full room", nullptr, [](net::Client& c) { return c.JoinRoom("Shelem10"); }, false, ErrorCode::RoomFull},
        {"closed room", nullptr, [](net::Client& c) { return c.JoinRoom("Shelem11"); }, false, ErrorCode::RoomClosed},
        {"name in use", nullptr, [](net::Client& c) { return c.CreateRoom("Shelem10"); }, true, ErrorCode::RoomAlreadyExists},
        {"ticket expired", [&] { service.FailNextJoin(C(2), ErrorCode::TicketExpired, "ticket"); },
         [](net::Client& c) { return c.JoinRoom("Shelem10"); }, false, ErrorCode::TicketExpired},
        {"no kept place", nullptr, [](net::Client& c) { return c.RejoinRoom("Shelem11"); }, false, ErrorCode::RejoinerNotFound},
        {"forced on create", [&] { service.FailNextJoin(C(2), 32762, "busy"); },
         [](net::Client& c) { return c.CreateRoom("Shelem12"); }, true, 32762},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<std::pair<bool, int>> got;
        // The address of got serves as the owner key, so that both callbacks can be removed
        // together at the end of the pass.
        C(2).OnJoinRoomFailed.Add([&](int code, const std::string&) { got = {false, code}; }, &got);
        C(2).OnCreateRoomFailed.Add([&](int code, const std::string&) { got = {true, code}; }, &got);
        if (c.setup) c.setup();
        ASSERT_TRUE(c.request(C(2)));
        // Creates share this state with joins, so it does not tell which request is under way.
        EXPECT_EQ(C(2).State(), net::ClientState::Joining);
        ASSERT_TRUE(RunUntil([&] { return got.has_value(); }));
        EXPECT_EQ(got->first, c.create);
        EXPECT_EQ(got->second, c.code);
        EXPECT_TRUE(C(2).InLobby()) << "a failed request leaves the client where it was";
        // got ends with this pass. Callbacks left behind would write through a dangling reference
        // when the next case fails.
        C(2).RemoveCallbacks(&got);
    }
    // A forced failure on create must leave no room behind, and the refused joins must not have
    // changed the member count of the full one.
    EXPECT_FALSE(service.FindRoom("Shelem12").has_value());
    EXPECT_EQ(service.FindRoom("Shelem10")->activePlayers, 2);
}

TEST_F(RoomTest, MasterIsTheCreatorAndPassesToTheLowestActorNumber) {
    MakePeers(4);
    EnterRoom("Shelem20", {0, 1, 2, 3});
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Actors(C(i).PlayerList()), (std::vector<int>{1, 2, 3, 4})) << "the same order on every member";
        EXPECT_EQ(C(i).MasterClient()->ActorNumber, 1);
        EXPECT_EQ(C(i).LocalPlayer().ActorNumber, static_cast<int>(i) + 1);
    }
    EXPECT_TRUE(C(0).IsMasterClient());
    EXPECT_EQ(C(3).PlayerListOthers().size(), 3u);

    std::vector<std::vector<std::string>> heard(4);
    for (std::size_t i = 0; i < 4; ++i) {
        C(i).OnPlayerLeftRoom.Add([&, i](const Player& p) { heard[i].push_back("left " + p.NickName); });
        C(i).OnMasterClientSwitched.Add([&, i](const Player& p) {
            // A question mark is added if the client's own MasterClient does not yet name the new
            // master during the event, so the plain "master p1" expected below proves that the
            // view is updated first.
            heard[i].push_back("master " + p.NickName + (C(i).MasterClient()->ActorNumber == p.ActorNumber ? "" : "?"));
        });
    }
    ASSERT_TRUE(C(0).LeaveRoom());
    ASSERT_TRUE(RunUntil([&] { return C(3).PlayerList().size() == 3; }));
    for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(heard[i], (std::vector<std::string>{"left p0", "master p1"}));
    EXPECT_TRUE(C(1).IsMasterClient());

    // The master may hand the role on; everyone hears it, the old master too.
    ASSERT_TRUE(C(1).SetMasterClient(4));
    ASSERT_TRUE(RunUntil([&] { return C(1).MasterClient()->ActorNumber == 4 && C(2).MasterClient()->ActorNumber == 4; }));
    EXPECT_TRUE(C(3).IsMasterClient());
    EXPECT_TRUE(C(3).LocalPlayer().IsMasterClient);
    EXPECT_FALSE(C(2).GetPlayer(2)->IsMasterClient);

    // A newcomer gets the next actor number, never a used one.
    ASSERT_TRUE(C(0).JoinRoom("Shelem20"));
    ASSERT_TRUE(RunUntil([&] { return C(0).InRoom(); }));
    EXPECT_EQ(C(0).LocalPlayer().ActorNumber, 5);
    // Having created the room gives C(0) no claim on return; the role stays with actor 4.
    EXPECT_EQ(C(0).MasterClient()->ActorNumber, 4);
}

TEST_F(RoomTest, DroppedMemberLeavesAtOnceWithoutPlayerTimeToLive) {
    MakePeers(3);
    EnterRoom("Shelem30", {0, 1, 2});
    std::vector<std::string> heard;
    C(1).OnPlayerLeftRoom.Add([&](const Player& p) { heard.push_back("left " + p.NickName); });
    C(1).OnMasterClientSwitched.Add([&](const Player& p) { heard.push_back("master " + p.NickName); });
    std::optional<DisconnectCause> cause;
    C(0).OnDisconnected.Add([&](DisconnectCause c) { cause = c; });

    service.Drop(C(0), DisconnectCause::ServerTimeout);
    // No frame has run since the drop, so this reads the server's state before any client could
    // have heard of it.
    EXPECT_EQ(service.FindRoom("Shelem30")->activePlayers, 2) << "the server has let it go already";
    EXPECT_EQ(service.FindRoom("Shelem30")->inactivePlayers, 0);
    Step();
    EXPECT_EQ(cause, DisconnectCause::ServerTimeout);
    EXPECT_EQ(heard, (std::vector<std::string>{"left p0", "master p1"})) << "within one frame";
    EXPECT_EQ(C(1).CurrentRoom()->Players.size(), 2u);
    EXPECT_FALSE(C(0).InRoom());

    // Back by name: a new member with a new actor number.
    ASSERT_TRUE(C(0).Reconnect());
    ASSERT_TRUE(RunUntil([&] { return C(0).IsConnectedAndReady(); }));
    ASSERT_TRUE(C(0).JoinRoom("Shelem30"));
    ASSERT_TRUE(RunUntil([&] { return C(0).InRoom(); }));
    // Actor numbers 1 to 3 were given out at the start, so the return gets 4, although place 1 is
    // free.
    EXPECT_EQ(C(0).LocalPlayer().ActorNumber, 4);
    EXPECT_FALSE(C(0).IsMasterClient());
}

TEST_F(RoomTest, MemberKeptInactiveUnderPlayerTimeToLiveRejoinsByName) {
    MakePeers(3);
    net::RoomOptions keep;
    // In milliseconds: the 30 seconds that the waits of 29.5 and 1 further down fall on either
    // side of.
    keep.PlayerTtl = 30000;
    keep.PublishUserId = true;
    EnterRoom("Shelem40", {0, 1, 2}, keep);
    C(1).SetLocalPlayerProperties({{"Position", Value(1)}});
    // The property has to reach the others before the drop; the rejoin below expects it to be kept
    // with the place.
    ASSERT_TRUE(RunUntil([&] { return C(0).GetPlayer(2)->CustomProperties.Contains("Position"); }));

    std::vector<std::string> heard;
    C(0).OnPlayerLeftRoom.Add([&](const Player& p) { heard.push_back("left " + p.NickName + (p.IsInactive ? " inactive" : "")); });
    C(0).OnPlayerEnteredRoom.Add([&](const Player& p) { heard.push_back("entered " + std::to_string(p.ActorNumber)); });
    service.Drop(C(1));
    Step();
    EXPECT_EQ(heard, (std::vector<std::string>{"left p1 inactive"}));
    EXPECT_EQ(C(0).PlayerList().size(), 2u) << "inactive members are not in the list";
    ASSERT_NE(C(0).CurrentRoom()->GetPlayer(2), nullptr) << "but the room keeps their place";
    EXPECT_TRUE(C(0).CurrentRoom()->GetPlayer(2)->IsInactive);
    // Three places exist, but the count covers the two active members.
    EXPECT_EQ(C(0).CurrentRoom()->PlayerCount(), 2);

    ASSERT_TRUE(C(1).Reconnect());
    ASSERT_TRUE(RunUntil([&] { return C(1).IsConnectedAndReady(); }));
    // A plain join by name is enough to get the kept place back; RejoinRoom is not required.
    ASSERT_TRUE(C(1).JoinRoom("Shelem40"));
    ASSERT_TRUE(RunUntil([&] { return C(1).InRoom(); }));
    EXPECT_EQ(C(1).LocalPlayer().ActorNumber, 2) << "the kept place, not a new one";
    EXPECT_EQ(C(1).LocalPlayer().CustomProperties.Get("Position").AsInt(-1), 1);
    // C(1) being in the room does not mean that C(0) has heard of it, so this needs a wait of its
    // own.
    ASSERT_TRUE(RunUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard.back(), "entered 2");
    EXPECT_FALSE(C(0).GetPlayer(2)->IsInactive);

    // A place nobody comes back to ends with its time to live; a rejoin then finds nothing.
    service.Drop(C(2));
    Step();
    cluster.RunFor(29.5);
    EXPECT_NE(C(0).CurrentRoom()->GetPlayer(3), nullptr);
    // The total is now a little over 30.5 seconds since the drop, past the time to live.
    cluster.RunFor(1);
    EXPECT_EQ(C(0).CurrentRoom()->GetPlayer(3), nullptr);
    EXPECT_EQ(service.FindRoom("Shelem40")->inactivePlayers, 0);
    std::optional<int> code;
    C(2).OnJoinRoomFailed.Add([&](int c, const std::string&) { code = c; });
    // Returns true because the attempt starts; that the place is gone is reported later through
    // OnJoinRoomFailed.
    ASSERT_TRUE(C(2).ReconnectAndRejoin());
    ASSERT_TRUE(RunUntil([&] { return code.has_value(); }));
    EXPECT_EQ(*code, ErrorCode::RejoinerNotFound);
    EXPECT_TRUE(C(2).IsConnectedAndReady()) << "back on the master server";
}

TEST_F(RoomTest, ReconnectAndRejoinGoesStraightBackIntoTheKeptPlace) {
    MakePeers(2);
    net::RoomOptions keep;
    keep.PlayerTtl = -1;
    EnterRoom("Shelem50", {0, 1}, keep);
    bool toMaster = false;
    // Registered after the room was entered, so the first connection cannot set the flag and only
    // a stop at the master server on the way back would.
    C(1).OnConnectedToMaster.Add([&] { toMaster = true; });
    service.Drop(C(1), DisconnectCause::ClientTimeout);
    Step();
    cluster.RunFor(600);
    EXPECT_EQ(service.FindRoom("Shelem50")->inactivePlayers, 1) << "a negative time to live keeps the place";
    ASSERT_TRUE(C(1).ReconnectAndRejoin());
    ASSERT_TRUE(RunUntil([&] { return C(1).InRoom(); }));
    EXPECT_FALSE(toMaster) << "straight into the room";
    EXPECT_EQ(C(1).LocalPlayer().ActorNumber, 2);
    EXPECT_EQ(C(0).PlayerList().size(), 2u);
}

TEST_F(RoomTest, OwnDisconnectInsideARoomReachesTheOthersAtOnce) {
    MakePeers(2);
    EnterRoom("Shelem60", {0, 1});
    bool switched = false;
    // Stores the comparison itself, so a switch to any actor other than 2 leaves the flag false.
    C(1).OnMasterClientSwitched.Add([&](const Player& p) { switched = p.ActorNumber == 2; });
    C(0).Disconnect();  // e.g. a master losing focus
    Step();
    EXPECT_TRUE(switched);
    EXPECT_TRUE(C(1).IsMasterClient());
    EXPECT_EQ(C(0).State(), net::ClientState::Disconnected);
}

TEST_F(RoomTest, JoinOrCreateMakesTheRoomOnceAndRenamesReachTheRoom) {
    MakePeers(2);
    std::vector<std::string> heard;
    for (std::size_t i = 0; i < 2; ++i) {
        C(i).OnCreatedRoom.Add([&, i] { heard.push_back(std::to_string(i) + " created"); });
        C(i).OnJoinedRoom.Add([&, i] { heard.push_back(std::to_string(i) + " joined"); });
    }
    ASSERT_TRUE(C(0).JoinOrCreateRoom("Hokm7"));
    ASSERT_TRUE(RunUntil([&] { return C(0).InRoom(); }));
    ASSERT_TRUE(C(1).JoinOrCreateRoom("Hokm7"));
    ASSERT_TRUE(RunUntil([&] { return C(1).InRoom(); }));
    // The second peer has no "created" entry: its call found the room and joined it.
    EXPECT_EQ(heard, (std::vector<std::string>{"0 created", "0 joined", "1 joined"}));
    EXPECT_EQ(service.RoomNames(), (std::vector<std::string>{"Hokm7"}));

    C(1).SetNickName("Player 4242");
    ASSERT_TRUE(RunUntil([&] { return C(0).GetPlayer(2)->NickName == "Player 4242"; }));
    EXPECT_EQ(C(1).LocalPlayer().NickName, "Player 4242");
}

}  // namespace
