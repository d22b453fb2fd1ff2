/*
 * Takes clients through connecting, refusal, drops, reconnecting and traffic counting against
 * in-process services. A request returns at once and its outcome comes in a later frame, so the
 * tests step the cluster or wait with RunUntil before they check. Clients talk to the fixture's
 * service unless a test attaches them to one of its own, which it does before they connect.
 */
#include "platform/net/tests/NetFixture.h"

using namespace nettest;
using net::ClientState;
using net::DisconnectCause;

namespace {

class ConnectionTest : public NetFixture {};

TEST_F(ConnectionTest, ConnectsKeepsItsUserIdAcrossReconnectsAndCountsPlayers) {
    MakePeers(2, false);
    // The handlers are added after MakePeers has finished connecting, so the list begins with the
    // disconnect and not with the first connect.
    std::vector<std::string> heard;
    C(0).OnConnected.Add([&] { heard.push_back("connected"); });
    C(0).OnConnectedToMaster.Add([&] { heard.push_back("master"); });
    C(0).OnDisconnected.Add([&](DisconnectCause c) { heard.push_back(std::string("disconnected ") + net::ToString(c)); });

    EXPECT_TRUE(C(0).IsConnectedAndReady());
    // Neither client has entered a room, so the total and the count on the master are both 2.
    EXPECT_EQ(C(0).CountOfPlayers(), 2);
    EXPECT_EQ(C(0).CountOfPlayersOnMaster(), 2);
    const std::string id = C(0).UserId();
    EXPECT_FALSE(id.empty());
    EXPECT_NE(id, C(1).UserId());
    EXPECT_EQ(C(0).AppVersion(), kVersion);
    EXPECT_EQ(C(0).CloudRegion(), kRegion);
    EXPECT_GT(C(0).GetPing(), 0) << "measured from the connect answer, one frame later at least";

    C(0).Disconnect();
    EXPECT_EQ(C(0).State(), ClientState::Disconnecting) << "the disconnect completes at the next frame";
    EXPECT_FALSE(C(0).IsConnected());
    Step();
    EXPECT_EQ(C(0).State(), ClientState::Disconnected);
    EXPECT_EQ(C(0).LastDisconnectCause(), DisconnectCause::ClientInitiated);
    ASSERT_TRUE(RunUntil([&] { return C(1).CountOfPlayers() == 1; })) << "the others hear the new count";

    ASSERT_TRUE(C(0).Reconnect());
    ASSERT_TRUE(RunUntil([&] { return C(0).IsConnectedAndReady(); }));
    EXPECT_EQ(C(0).UserId(), id);
    // Comparing the whole list checks the order as well as the number of events: one disconnect,
    // then "connected" before "master", with no repeats.
    EXPECT_EQ(heard, (std::vector<std::string>{"disconnected ClientInitiated", "connected", "master"}));
    EXPECT_FALSE(C(0).ConnectUsingSettings({kVersion, kRegion})) << "already connected";
}

TEST_F(ConnectionTest, RefusedConnectionsReportTheirCause) {
    // "us" is left out of the valid regions so that the first case fails by itself; the other two
    // use the valid "eu", which leaves the forced cause as the reason for their refusal.
    net::Service limited({.validRegions = {"eu", "asia"}, .maxUsers = 2});
    struct Case {
        const char* region;
        std::optional<DisconnectCause> forced;
        DisconnectCause expected;
    };
    const std::vector<Case> cases = {
        {"us", std::nullopt, DisconnectCause::InvalidRegion},
        {"eu", DisconnectCause::InvalidAuthentication, DisconnectCause::InvalidAuthentication},
        {"eu", DisconnectCause::AuthenticationTicketExpired, DisconnectCause::AuthenticationTicketExpired},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(net::ToString(c.expected));
        engine::App& app = AddApp(std::string("r") + net::ToString(c.expected));
        // AddApp has already attached the app to the fixture's service, so this second Attach has
        // to come before the connect for limited to be the one that answers.
        limited.Attach(app);
        if (c.forced) limited.FailNextConnect(C(apps.size() - 1), *c.forced);
        std::optional<DisconnectCause> got;
        C(apps.size() - 1).OnDisconnected.Add([&](DisconnectCause cause) { got = cause; });
        // The call succeeds even for a connection that will be refused; the cause is learned only
        // through OnDisconnected.
        ASSERT_TRUE(C(apps.size() - 1).ConnectUsingSettings({kVersion, c.region}));
        ASSERT_TRUE(RunUntil([&] { return got.has_value(); }));
        EXPECT_EQ(*got, c.expected);
        EXPECT_EQ(C(apps.size() - 1).State(), ClientState::Disconnected);
    }

    // The service is full once two are connected.
    std::size_t first = apps.size();
    // The clients refused above must not use up places: with maxUsers at 2, the first two of these
    // three still get in and the third is turned away.
    for (int i = 0; i < 3; ++i) limited.Attach(AddApp("full" + std::to_string(i)));
    std::optional<DisconnectCause> third;
    C(first + 2).OnDisconnected.Add([&](DisconnectCause cause) { third = cause; });
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(C(first + i).ConnectUsingSettings({kVersion, "asia"}));
    ASSERT_TRUE(RunUntil([&] { return third.has_value(); }));
    EXPECT_EQ(*third, DisconnectCause::MaxUsersReached);
    EXPECT_TRUE(C(first).IsConnectedAndReady());
    EXPECT_TRUE(C(first + 1).IsConnectedAndReady());
}

TEST_F(ConnectionTest, ClientWithoutServiceRefusesToConnect) {
    // Built directly and not with AddApp, which would attach it to the fixture's service.
    engine::App lone{{.name = "lone", .echoLog = false}};
    // Client::Get() names no app, so lone has to be the current one for the calls below.
    engine::App::Scope s(lone);
    EXPECT_FALSE(net::Client::Get().ConnectUsingSettings({kVersion, kRegion}));
    // Checked before the next two calls, so the one error counted comes from the refused connect
    // alone.
    EXPECT_EQ(lone.log().ErrorCount(), 1u);
    EXPECT_FALSE(net::Client::Get().Reconnect());
    EXPECT_FALSE(net::Client::Get().JoinRoom("x"));
}

TEST_F(ConnectionTest, RefusedReconnectsCountDown) {
    MakePeers(1, false);
    // A refused reconnect fails at once by returning false. With a count of 2, the first two calls
    // below use up the refusals and the third goes through.
    service.RefuseReconnects(C(0), 2);
    service.Drop(C(0), DisconnectCause::ClientTimeout);
    Step();
    ASSERT_EQ(C(0).State(), ClientState::Disconnected);
    EXPECT_EQ(C(0).LastDisconnectCause(), DisconnectCause::ClientTimeout);
    EXPECT_FALSE(C(0).Reconnect());
    EXPECT_FALSE(C(0).Reconnect());
    EXPECT_TRUE(C(0).Reconnect());
    ASSERT_TRUE(RunUntil([&] { return C(0).IsConnectedAndReady(); }));
}

TEST_F(ConnectionTest, ShuttingTheServiceDownDisconnectsEveryClient) {
    // Held by a plain pointer so that the service can be destroyed halfway through the test while
    // the app and its client live on.
    auto* gone = new net::Service();
    engine::App& app = AddApp("orphan");
    gone->Attach(app);
    ASSERT_TRUE(C(0).ConnectUsingSettings({kVersion, kRegion}));
    ASSERT_TRUE(RunUntil([&] { return C(0).IsConnectedAndReady(); }));
    delete gone;
    // The client learns of the loss in the next frame, so one step is needed before its cause is
    // read.
    Step();
    EXPECT_EQ(C(0).LastDisconnectCause(), DisconnectCause::ServerDisconnect);
    EXPECT_FALSE(C(0).Reconnect()) << "nothing left to reconnect to";
}

TEST_F(ConnectionTest, TrafficStatisticsCountBothWays) {
    MakePeers(2, false);
    // Switched on after the connect, so that traffic is left out and the outgoing count starts at
    // zero.
    C(0).SetTrafficStatsEnabled(true);
    EXPECT_EQ(C(0).Traffic().Outgoing.Messages, 0);
    EnterRoom("Shelem1", {0, 1});
    // No frame runs between these calls and the registration of the handler below; frames advance
    // only inside RunUntil.
    for (int i = 0; i < 5; ++i) C(1).Rpc("Ping", net::RpcTarget::Others, {net::Value(i)});
    C(0).RegisterRpc("Ping", [](const net::RpcCall&) {});
    // The count test comes first because at() throws for a missing key, and the kind has no entry
    // until its first message is counted.
    ASSERT_TRUE(RunUntil([&] { return C(0).Traffic().Incoming.ByKind.count("RpcEvent") &&
                                      C(0).Traffic().Incoming.ByKind.at("RpcEvent") == 5; }));
    const auto& t = C(0).Traffic();
    EXPECT_EQ(t.Outgoing.ByKind.at("CreateRoom"), 1);
    EXPECT_GT(t.Incoming.Bytes, t.Incoming.Messages);
    EXPECT_GE(t.Incoming.Messages, 7) << "join answer, the joiner, five calls";
    EXPECT_NE(t.Incoming.Summary().find("RpcEvent: 5"), std::string::npos);
    EXPECT_GT(C(0).TrafficStatsElapsedMs(), 0);
    // The reset clears totals that were just shown to be above zero, so the zero below can't be
    // left over from the start.
    C(0).ResetTrafficStats();
    EXPECT_EQ(C(0).Traffic().Incoming.Messages, 0);
}

}  // namespace
