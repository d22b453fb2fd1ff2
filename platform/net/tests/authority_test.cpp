// Room authority is the service's: only the master hands the master role on (the service itself
// picks one when the master goes), and a member writes only its own player properties.
#include "platform/net/tests/NetFixture.h"

using namespace nettest;
using net::DisconnectCause;
using net::Player;
using net::RpcCall;
using net::RpcTarget;
using net::Value;

namespace {

class AuthorityTest : public NetFixture {
protected:
    // Four seated members p0..p3 (actors 1..4), p0 the master; each hears every call in order.
    std::vector<std::vector<std::string>> heard = std::vector<std::vector<std::string>>(4);
    std::vector<int> switches = std::vector<int>(4, 0);

    void SetUp() override {
        MakePeers(4);
        EnterRoom("Table", {0, 1, 2, 3});
        for (std::size_t i = 0; i < 4; ++i) {
            Do(i, [&](net::Client& c) { c.SetLocalPlayerProperties({{"Position", Value(static_cast<int>(i))}}); });
            C(i).RegisterRpc("OnCardReceived", [this, i](const RpcCall& call) {
                heard[i].push_back(std::to_string(call.Sender.ActorNumber) + ":" + call.Args.at(0).AsString());
            });
            C(i).OnMasterClientSwitched.Add([this, i](const Player&) { ++switches[i]; });
        }
        ASSERT_TRUE(RunUntil([&] { return Seats() == "0123"; }));
    }
    // Every member's view of the four seats, when all agree; "?" otherwise.
    std::string Seats() {
        std::string first;
        for (std::size_t i = 0; i < 4; ++i) {
            std::string view;
            for (int actor = 1; actor <= 4; ++actor) {
                const Player* p = C(i).GetPlayer(actor);
                view += p ? std::to_string(p->CustomProperties.Get("Position").AsInt(-1)) : "x";
            }
            if (i == 0) first = view;
            else if (view != first) return "?";
        }
        return first;
    }
    // One card from each member through the server; true when all four heard all four in one order.
    bool PlayTrick(const std::string& tag) {
        for (auto& h : heard) h.clear();
        for (std::size_t i = 0; i < 4; ++i) C(i).Rpc("OnCardReceived", RpcTarget::AllViaServer, {Value(tag)});
        if (!RunUntil([&] { return heard[0].size() == 4 && heard[3].size() == 4; })) return false;
        return heard[0] == heard[1] && heard[0] == heard[2] && heard[0] == heard[3];
    }
};

TEST_F(AuthorityTest, ANonMasterCanNeitherTakeTheMasterRoleNorWriteAnotherSeat) {
    ASSERT_TRUE(PlayTrick("before"));
    struct Attempt {
        const char* what;
        std::function<void(net::Client&)> act;
    };
    // p2 (actor 3) tries it all; none of it may take effect anywhere.
    const std::vector<Attempt> attempts{
        {"make itself master", [](net::Client& c) { c.SetMasterClient(3); }},
        {"make another non-master master", [](net::Client& c) { c.SetMasterClient(4); }},
        {"take the master's seat", [](net::Client& c) { c.SetPlayerProperties(1, {{"Position", Value(2)}}); }},
        {"move another seat", [](net::Client& c) { c.SetPlayerProperties(4, {{"Position", Value()}}); }},
        {"reserve for another", [](net::Client& c) { c.SetPlayerProperties(2, {{"ReserveSpot", Value(3)}}); }},
    };
    for (const auto& a : attempts) {
        SCOPED_TRACE(a.what);
        const auto warningsBefore = A(2).log().Count(engine::LogType::Warning);
        Do(2, a.act);
        Step(5);
        EXPECT_EQ(service.FindRoom("Table")->master, 1);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(C(i).MasterClient() && C(i).MasterClient()->ActorNumber == 1) << "member " << i;
            EXPECT_FALSE(C(i).GetPlayer(2)->CustomProperties.Contains("ReserveSpot")) << "member " << i;
            EXPECT_EQ(switches[i], 0) << "member " << i;
        }
        EXPECT_EQ(Seats(), "0123");
        EXPECT_EQ(A(2).log().Count(engine::LogType::Warning), warningsBefore + 1) << "the service says it refused";
        // The table goes on: every member's calls still reach all in one order.
        EXPECT_TRUE(PlayTrick(a.what));
    }

    // What each may do still works: its own seat, and the master handing the role on.
    Do(2, [](net::Client& c) { c.SetLocalPlayerProperties({{"Position", Value()}}); });
    ASSERT_TRUE(RunUntil([&] { return Seats() == "01-13"; }));
    Do(0, [](net::Client& c) { c.SetMasterClient(4); });
    ASSERT_TRUE(RunUntil([&] { return C(2).MasterClient()->ActorNumber == 4 && C(0).MasterClient()->ActorNumber == 4; }));
    // The old master is a plain member now and cannot take the role back.
    Do(0, [](net::Client& c) { c.SetMasterClient(1); });
    Step(5);
    EXPECT_EQ(service.FindRoom("Table")->master, 4);
    EXPECT_TRUE(PlayTrick("after"));
}

TEST_F(AuthorityTest, OnADropTheServiceItselfPicksTheNextMaster) {
    service.Drop(C(0), DisconnectCause::ServerTimeout);
    ASSERT_TRUE(RunUntil([&] { return C(1).PlayerList().size() == 3 && C(3).PlayerList().size() == 3; }));
    EXPECT_EQ(service.FindRoom("Table")->master, 2);
    for (std::size_t i = 1; i < 4; ++i) EXPECT_TRUE(C(i).MasterClient() && C(i).MasterClient()->ActorNumber == 2);
    // The new master hands the role on as any master may; the others still may not.
    Do(3, [](net::Client& c) { c.SetMasterClient(4); });
    Step(5);
    EXPECT_EQ(service.FindRoom("Table")->master, 2);
    Do(1, [](net::Client& c) { c.SetMasterClient(3); });
    ASSERT_TRUE(RunUntil([&] { return service.FindRoom("Table")->master == 3 && C(3).MasterClient()->ActorNumber == 3; }));
}

TEST_F(AuthorityTest, AKickByTheMasterRemovesTheMemberAndTheRoomRefusesItsUserForGood) {
    std::vector<int> failures(4, 0);
    std::vector<int> left(4, 0);
    for (std::size_t i = 0; i < 4; ++i) {
        C(i).OnJoinRoomFailed.Add([&failures, i](int code, const std::string&) { failures[i] = code; });
        C(i).OnCreateRoomFailed.Add([&failures, i](int code, const std::string&) { failures[i] = code; });
        C(i).OnLeftRoom.Add([&left, i] { ++left[i]; });
    }
    // Only the master removes, and not itself.
    Do(2, [](net::Client& c) { c.KickPlayer(2); });
    Do(0, [](net::Client& c) { c.KickPlayer(1); });
    Do(0, [](net::Client& c) { c.KickPlayer(9); });
    Step(5);
    EXPECT_EQ(service.FindRoom("Table")->activePlayers, 4);
    EXPECT_TRUE(service.FindRoom("Table")->kicked.empty());

    // p1 is removed even though its own client does nothing about it.
    const std::string user = C(1).UserId();
    Do(0, [](net::Client& c) { c.KickPlayer(2); });
    ASSERT_TRUE(RunUntil([&] { return !C(1).InRoom() && C(0).PlayerList().size() == 3 && C(3).PlayerList().size() == 3; }));
    EXPECT_EQ(left[1], 1);
    EXPECT_EQ(C(1).State(), net::ClientState::ConnectedToMasterServer);
    EXPECT_EQ(service.FindRoom("Table")->kicked, std::set<std::string>{user});

    // Back by join, join-or-create, or a new connection of the same user: refused each time.
    const std::vector<std::pair<const char*, std::function<void(net::Client&)>>> ways{
        {"join", [](net::Client& c) { c.JoinRoom("Table"); }},
        {"join or create", [](net::Client& c) { c.JoinOrCreateRoom("Table"); }},
        {"rejoin", [](net::Client& c) { c.RejoinRoom("Table"); }},
    };
    for (const auto& [what, act] : ways) {
        SCOPED_TRACE(what);
        failures[1] = 0;
        Do(1, act);
        ASSERT_TRUE(RunUntil([&] { return failures[1] != 0; }));
        EXPECT_FALSE(C(1).InRoom());
        EXPECT_EQ(service.FindRoom("Table")->activePlayers, 3);
        if (std::string(what) != "rejoin") {
            EXPECT_EQ(failures[1], net::ErrorCode::KickedFromRoom);
        }
    }
    Do(1, [](net::Client& c) { c.Disconnect(); });
    ASSERT_TRUE(RunUntil([&] { return C(1).State() == net::ClientState::Disconnected; }));
    Do(1, [&](net::Client& c) { c.ConnectUsingSettings({kVersion, kRegion, user}); });
    ASSERT_TRUE(RunUntil([&] { return C(1).State() == net::ClientState::ConnectedToMasterServer; }));
    failures[1] = 0;
    Do(1, [](net::Client& c) { c.JoinRoom("Table"); });
    ASSERT_TRUE(RunUntil([&] { return failures[1] != 0; }));
    EXPECT_EQ(failures[1], net::ErrorCode::KickedFromRoom);
    // Other users still come and go.
    AddApp("p4");
    Do(4, [](net::Client& c) { c.ConnectUsingSettings({kVersion, kRegion}); });
    ASSERT_TRUE(RunUntil([&] { return C(4).State() == net::ClientState::ConnectedToMasterServer; }));
    Do(4, [](net::Client& c) { c.JoinRoom("Table"); });
    ASSERT_TRUE(RunUntil([&] { return C(4).InRoom() && C(0).PlayerList().size() == 4; }));
}

TEST_F(AuthorityTest, AKickedMemberThatIsLeavingOnItsOwnLeavesOnce) {
    int left = 0;
    C(1).OnLeftRoom.Add([&] { ++left; });
    // The service removes the member while its own leave is on the way.
    Do(0, [](net::Client& c) { c.KickPlayer(2); });
    Do(1, [](net::Client& c) { c.LeaveRoom(); });
    ASSERT_TRUE(RunUntil([&] { return C(0).PlayerList().size() == 3; }));
    Step(10);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(C(1).State(), net::ClientState::ConnectedToMasterServer);
    Do(1, [](net::Client& c) { c.JoinLobby(); });
    ASSERT_TRUE(RunUntil([&] { return C(1).InLobby(); }));
}

}  // namespace
