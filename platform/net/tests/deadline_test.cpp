// The rooms' clock: kept places and empty rooms end at their own times, and only what is still
// current counts as a deadline (a rejoin or a newcomer takes a pending one back).
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/net/Net.h"
#include "platform/net/Protocol.h"

using namespace net;

namespace {

struct Removals : ServerCore::Output {
    std::vector<std::pair<ConnId, int>> removed;  // who heard which actor's kept place end
    void Send(ConnId conn, std::vector<std::uint8_t> frame) override {
        auto m = wire::Decode(frame);
        if (auto* ev = std::get_if<wire::EvPlayerRemoved>(&m)) removed.emplace_back(conn, ev->actor);
    }
    void Close(ConnId, DisconnectCause) override {}
};

class DeadlineTest : public ::testing::Test {
protected:
    engine::App app{{.name = "server", .echoLog = false}};
    engine::App::Scope scope{app};
    Removals out;
    ServerCore core{out};

    ConnId Connect(const std::string& user) {
        ConnId c = core.Open();
        core.Receive(c, wire::Encode(wire::OpConnect{"Hokm1", "eu", user, user}));
        return c;
    }
    void Create(ConnId c, const std::string& room, int playerTtl, int emptyTtl) {
        wire::OpCreateRoom op;
        op.name = room;
        op.options.PlayerTtl = playerTtl;
        op.options.EmptyRoomTtl = emptyTtl;
        core.Receive(c, wire::Encode(op));
    }
    void Join(ConnId c, const std::string& room) { core.Receive(c, wire::Encode(wire::OpJoinRoom{room, {}, false})); }
    int Inactive(const std::string& room) { return core.FindRoom(room)->inactivePlayers; }
};

TEST_F(DeadlineTest, EachRoomEndsItsKeptPlacesAndItselfAtItsOwnTimes) {
    ConnId a1 = Connect("a1"), a2 = Connect("a2"), b1 = Connect("b1"), b2 = Connect("b2"), c1 = Connect("c1");
    Create(a1, "A", 3000, 0);
    Join(a2, "A");
    Create(b1, "B", 1000, 0);
    Join(b2, "B");
    Create(c1, "C", 0, 5000);
    EXPECT_EQ(core.NextDeadline(), std::nullopt);

    core.Advance(10);
    core.Lost(a2, DisconnectCause::ClientTimeout);  // A keeps its place until 13
    core.Advance(11);
    core.Lost(b2, DisconnectCause::ClientTimeout);  // B until 12
    core.Lost(c1, DisconnectCause::ClientTimeout);  // C, left empty, ends at 16
    EXPECT_EQ(core.NextDeadline(), 12);

    core.Advance(11.9);
    EXPECT_TRUE(out.removed.empty());
    core.Advance(12);
    EXPECT_EQ(out.removed, (std::vector<std::pair<ConnId, int>>{{b1, 2}}));
    EXPECT_EQ(Inactive("B"), 0);
    EXPECT_EQ(Inactive("A"), 1);
    EXPECT_EQ(core.NextDeadline(), 13);

    // One late step does everything that came due meanwhile.
    core.Advance(20);
    EXPECT_EQ(out.removed.back(), (std::pair<ConnId, int>{a1, 2}));
    EXPECT_FALSE(core.FindRoom("C").has_value());
    EXPECT_TRUE(core.FindRoom("A").has_value() && core.FindRoom("B").has_value());
    EXPECT_EQ(core.NextDeadline(), std::nullopt);
}

TEST_F(DeadlineTest, ADeadlineTakenBackNoLongerCounts) {
    ConnId a1 = Connect("a1"), a2 = Connect("a2"), lone = Connect("lone");
    Create(a1, "A", 1000, 0);
    Join(a2, "A");
    Create(lone, "L", 0, 2000);

    // A rejoin within the time to live keeps the member; its old deadline is no deadline.
    core.Lost(a2, DisconnectCause::ClientTimeout);
    EXPECT_EQ(core.NextDeadline(), 1);
    core.Advance(0.5);
    ConnId back = Connect("a2");
    core.Receive(back, wire::Encode(wire::OpJoinRoom{"A", {}, true}));
    EXPECT_EQ(Inactive("A"), 0);
    EXPECT_EQ(core.NextDeadline(), std::nullopt);

    // Dropped again later: the place ends a time to live after the second drop, not the first.
    core.Advance(0.8);
    core.Lost(back, DisconnectCause::ClientTimeout);
    EXPECT_EQ(core.NextDeadline(), 1.8);
    core.Advance(1.5);
    EXPECT_EQ(Inactive("A"), 1);
    core.Advance(1.8);
    EXPECT_EQ(Inactive("A"), 0);
    EXPECT_EQ(out.removed.size(), 1u);

    // An empty room someone joins before its end stays; left empty again, it ends that much later.
    core.Lost(lone, DisconnectCause::ClientTimeout);
    EXPECT_EQ(core.NextDeadline(), 3.8);
    core.Advance(3);
    ConnId newcomer = Connect("newcomer");
    Join(newcomer, "L");
    EXPECT_EQ(core.NextDeadline(), std::nullopt);
    core.Advance(3.5);
    core.Receive(newcomer, wire::Encode(wire::OpLeaveRoom{false}));
    EXPECT_EQ(core.NextDeadline(), 5.5);
    core.Advance(5);
    EXPECT_TRUE(core.FindRoom("L").has_value());
    core.Advance(5.5);
    EXPECT_FALSE(core.FindRoom("L").has_value());
    EXPECT_EQ(core.NextDeadline(), std::nullopt);
}

}  // namespace
