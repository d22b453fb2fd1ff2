/*
 * Drives the server core and the client each on its own, with no socket or service between them.
 * The server test feeds encoded frames to Receive and reads the replies from a recording output.
 * The client test swaps in a transport whose inbox the test fills; what is queued there reaches
 * the client when the app ticks. Both mix bad frames with good ones and check the state that
 * results and the number of log entries left behind.
 */
#include <gtest/gtest.h>

#include <deque>

#include "platform/engine/Engine.h"
#include "platform/net/Net.h"
#include "platform/net/Protocol.h"

using namespace net;

namespace {

// Records what the server says, decoded, per connection.
struct Recorder : ServerCore::Output {
    std::map<ConnId, std::vector<wire::Message>> got;
    std::map<ConnId, DisconnectCause> closed;
    void Send(ConnId conn, std::vector<std::uint8_t> frame) override { got[conn].push_back(wire::Decode(frame)); }
    void Close(ConnId conn, DisconnectCause cause) override { closed[conn] = cause; }
    template <class M>
    int Count(ConnId conn) const {
        // Looks up with find because a const method cannot insert; a connection that was sent
        // nothing counts as 0.
        int n = 0;
        if (auto it = got.find(conn); it != got.end())
            for (const auto& m : it->second) n += std::holds_alternative<M>(m) ? 1 : 0;
        return n;
    }
};

TEST(ServerCoreTest, IgnoresWhatItCannotTrustAndKeepsServing) {
    engine::App app{{.name = "server", .echoLog = false}};
    // Makes this app current while the core runs, so the core's warnings land in the log that is
    // counted below.
    engine::App::Scope s(app);
    Recorder out;
    ServerCore core(out);
    ConnId a = core.Open(), b = core.Open();

    core.Receive(a, {1, 2, 3});                                  // garbage
    core.Receive(a, wire::Encode(wire::OpJoinLobby{}));          // before connecting
    core.Receive(a, wire::Encode(wire::EvLeftRoom{}));           // a server message from a client
    EXPECT_TRUE(out.got[a].empty());
    core.Receive(a, wire::Encode(wire::OpConnect{"Hokm1", "eu", "a", ""}));
    // The same server message again, now from a connected client: being connected does not make it
    // acceptable.
    core.Receive(a, wire::Encode(wire::EvLeftRoom{}));
    core.Receive(b, wire::Encode(wire::OpConnect{"Hokm1", "eu", "b", ""}));
    EXPECT_EQ(out.Count<wire::EvConnected>(a), 1);

    // Outside a room: calls, writes and scene loads change nothing.
    core.Receive(a, wire::Encode(wire::OpRpc{"OnCardReceived", wire::Target::All, 0, {}}));
    core.Receive(a, wire::Encode(wire::OpSetRoomProps{{{"St", Value(true)}}}));
    core.Receive(a, wire::Encode(wire::OpLoadScene{"MultiPlayerHokm"}));

    wire::OpCreateRoom create;
    create.name = "Hokm1";
    core.Receive(a, wire::Encode(create));
    core.Receive(b, wire::Encode(wire::OpJoinRoom{"Hokm1", {}, false}));
    // Only the master loads for the room; an unknown target is dropped; a stranger's actor is refused.
    core.Receive(b, wire::Encode(wire::OpLoadScene{"MultiPlayerHokm"}));
    core.Receive(b, wire::Encode(wire::OpRpc{"X", static_cast<wire::Target>(42), 0, {}}));
    core.Receive(b, wire::Encode(wire::OpSetPlayerProps{77, {{"Position", Value(1)}}}));
    core.Receive(b, wire::Encode(wire::OpSetMaster{77}));
    EXPECT_EQ(out.Count<wire::EvLoadScene>(a), 0);
    EXPECT_EQ(out.Count<wire::EvRpc>(a), 0);
    EXPECT_EQ(out.Count<wire::EvPlayerProps>(a), 0);
    EXPECT_EQ(core.FindRoom("Hokm1")->scene, "");
    EXPECT_EQ(core.FindRoom("Hokm1")->master, 1);
    // Three before a connects, one server message after it, three outside a room, and four from b
    // inside it: 3 + 1 + 3 + 4 = 11. Adding a refused message above changes this number.
    EXPECT_EQ(app.log().Count(engine::LogType::Warning), 11u) << "each refused message is logged";
    EXPECT_EQ(app.log().ErrorCount(), 0u);

    // Frames from a connection that is gone are ignored.
    core.Lost(a, DisconnectCause::ClientTimeout);
    core.Receive(a, wire::Encode(wire::OpRpc{"X", wire::Target::All, 0, {}}));
    // a created the room as actor 1 and b joined as actor 2, so losing a passes the master role to
    // 2.
    EXPECT_EQ(core.FindRoom("Hokm1")->master, 2);
    EXPECT_EQ(out.Count<wire::EvMasterSwitched>(b), 1);
}

// A transport that hands over whatever the test queues, as a socket might.
struct FakeTransport : Transport {
    // Both pointers are borrowed from the test, which still has to reach the queues after the
    // client has taken ownership of the transport. They must be set before it is handed over.
    std::deque<Arrival>* inbox;
    std::vector<std::vector<std::uint8_t>>* sent;
    bool open = false;
    // The assignment is also the result: opening succeeds at once.
    bool Open(bool) override { return open = true; }
    bool IsOpen() const override { return open; }
    void Send(std::vector<std::uint8_t> frame, double) override { sent->push_back(std::move(frame)); }
    void Close() override { open = false; }
    // Hands over the whole queue in order and empties it, so each arrival is delivered once. The
    // time is ignored.
    std::vector<Arrival> Poll(double) override {
        std::vector<Arrival> out(inbox->begin(), inbox->end());
        inbox->clear();
        return out;
    }
    // Anything queued is due now, and an empty inbox has no due time; the app's NextWakeTime has a
    // value in the test because of this.
    std::optional<double> NextDue(double now) const override {
        return inbox->empty() ? std::nullopt : std::optional<double>(now);
    }
};

TEST(ClientSeamTest, ClientRunsOverAnyTransportAndSurvivesBadFrames) {
    engine::App app{{.name = "c", .echoLog = false}};
    std::deque<Transport::Arrival> inbox;
    std::vector<std::vector<std::uint8_t>> sent;
    auto fake = std::make_unique<FakeTransport>();
    fake->inbox = &inbox;
    fake->sent = &sent;
    Client& c = Client::For(app);
    c.SetTransport(std::move(fake));
    c.SetNickName("solo");
    ASSERT_TRUE(c.ConnectUsingSettings({"Shelem1", "eu"}));
    // The connect request goes out inside ConnectUsingSettings, before any tick.
    ASSERT_EQ(sent.size(), 1u);
    auto op = std::get<wire::OpConnect>(wire::Decode(sent[0]));
    EXPECT_EQ(op.nick, "solo");
    EXPECT_EQ(op.appVersion, "Shelem1");

    int connected = 0;
    c.OnConnectedToMaster.Add([&] { ++connected; });
    // Both frames are queued for the same tick, bad one first, so a client that gave up on the
    // batch would never see the good one.
    inbox.push_back({{9, 9, 9}});
    inbox.push_back({wire::Encode(wire::EvConnected{"u7", {3, 3, 0, 0}})});
    EXPECT_TRUE(app.NextWakeTime().has_value());
    app.tick(0.016f);
    EXPECT_EQ(connected, 1) << "the good frame behind the bad one still arrives";
    EXPECT_EQ(app.log().ErrorCount(), 1u);
    EXPECT_EQ(c.UserId(), "u7");
    EXPECT_EQ(c.CountOfPlayers(), 3);

    std::optional<DisconnectCause> cause;
    c.OnDisconnected.Add([&](DisconnectCause d) { cause = d; });
    // An arrival without a frame that marks the end of the connection and carries its cause. The
    // counts queued behind it fall into the same poll; had they been delivered, CountOfPlayers
    // would be 9.
    inbox.push_back({{}, true, DisconnectCause::ServerTimeout});
    inbox.push_back({wire::Encode(wire::EvStats{{9, 9, 0, 0}})});
    app.tick(0.016f);
    EXPECT_EQ(cause, DisconnectCause::ServerTimeout);
    EXPECT_EQ(c.CountOfPlayers(), 3) << "nothing behind the end of the connection is delivered";
}

}  // namespace
