// Whole online games between four app instances over real loopback sockets to a socket server,
// with the game's real table scenes; the members' server records are compared at the end.
#include <gtest/gtest.h>

#include "modes/hokm/tests/online_hokm_rig.h"
#include "modes/shelem/tests/online_shelem_rig.h"
#include "platform/net/SocketServer.h"
#include "platform/net/SocketSettler.h"
#include "platform/net/SocketTransport.h"

namespace {

// The online table rig with every member on its own socket. After each frame the wire goes
// quiet, so the fast-forwarding clocks never run a timer past a message still in flight.
template <class Rig>
class OverSockets : public Rig {
protected:
    net::SocketServer server;
    std::unique_ptr<net::SocketSettler> settler;
    std::vector<net::SocketLink*> links;
    bool reportedStuck = false;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server.Start(error)) << error;
        settler = std::make_unique<net::SocketSettler>(server);
        this->attach = [this](engine::App& app) {
            net::SocketLinkOptions o;
            o.address = {"127.0.0.1", server.Port()};
            auto t = std::make_unique<net::SocketTransport>(o);
            settler->Add(t->link());
            links.push_back(&t->link());
            net::Client::For(app).SetTransport(std::move(t));
        };
        this->afterStep = [this] {
            if (!settler->Wait(10) && !reportedStuck) {
                reportedStuck = true;
                ADD_FAILURE() << "the wire did not go quiet";
            }
        };
    }
};

using SocketHokm = OverSockets<hokmonline::OnlineHokm>;
using SocketShelem = OverSockets<shelemonline::OnlineShelem>;

TEST_F(SocketHokm, AWholeGameBetweenFourAppsOverSockets) {
    FourPlayers(Options(0, 1, 2));
    ASSERT_TRUE(RunUntil([&] { return AllFinished({0, 1, 2, 3}); }));
    ExpectSameRecords({0, 1, 2, 3});
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(Errors(i), 0u) << "member " << i;
    EXPECT_EQ(server.ConnectionCount(), 4u);
}

TEST_F(SocketHokm, AClientWhoseSocketClosesReconnectsAndCatchesUp) {
    FourPlayers(Options(0, 1, 2));
    ASSERT_TRUE(RunUntil([&] { return ServerState(2) == GameState::TurnSelectingCard; }));
    links[2]->Sever();
    ASSERT_TRUE(RunUntil([&] { return !Table(2)->ReadyToPlay; }, 600));
    EXPECT_EQ(C(2).LastDisconnectCause(), net::DisconnectCause::ClientTimeout);
    ASSERT_TRUE(RunUntil([&] { return C(2).InRoom() && Table(2)->ReadyToPlay; }));
    ASSERT_TRUE(RunUntil([&] { return AllFinished({0, 1, 2, 3}); }));
    ExpectSameRecords({0, 1, 3}, {2});
    EXPECT_EQ(ServerRecord(2), ServerRecord(0));
}

TEST_F(SocketShelem, AWholeRoundBetweenFourAppsOverSockets) {
    FourPlayers();
    ASSERT_TRUE(RunUntil([&] { return AllFinished({0, 1, 2, 3}); }));
    ExpectSameRecords({0, 1, 2, 3});
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(Errors(i), 0u) << "member " << i;
}

TEST_F(SocketShelem, AClientWhoseSocketClosesReconnectsAndCatchesUp) {
    FourPlayers();
    ASSERT_TRUE(RunUntil([&] { return ServerState(1) == GameState::TurnSelectingCard; }));
    links[1]->Sever();
    ASSERT_TRUE(RunUntil([&] { return !Table(1)->ReadyToPlay; }, 600));
    ASSERT_TRUE(RunUntil([&] { return C(1).InRoom() && Table(1)->ReadyToPlay; }));
    ASSERT_TRUE(RunUntil([&] { return AllFinished({0, 1, 2, 3}); }));
    ExpectSameRecords({0, 2, 3}, {1});
    EXPECT_EQ(ServerRecord(1), ServerRecord(0));
}

}  // namespace
