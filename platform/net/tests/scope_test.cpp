// Who hears a scope's lobby statistics and room list as clients connect, enter and leave rooms
// and drop: every client of the scope outside a room hears the counts, the lobby hears the list,
// and another app version hears nothing of it.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/net/Net.h"
#include "platform/net/Protocol.h"

using namespace net;

namespace {

// Stands in for the wire: the core hands it encoded frames, and it keeps just the counts and room
// lists, per connection and in order of arrival. Other messages are decoded and dropped.
struct Heard : ServerCore::Output {
    std::map<ConnId, std::vector<LobbyStatistics>> stats;
    std::map<ConnId, std::vector<std::string>> lists;  // room names, "-" before a removed one
    void Send(ConnId conn, std::vector<std::uint8_t> frame) override {
        auto m = wire::Decode(frame);
        if (auto* ev = std::get_if<wire::EvStats>(&m)) stats[conn].push_back(ev->stats);
        if (auto* ev = std::get_if<wire::EvRoomList>(&m))
            for (const auto& r : ev->rooms) lists[conn].push_back((r.RemovedFromList ? "-" : "") + r.Name);
    }
    void Close(ConnId, DisconnectCause) override {}
    // The last counts conn heard, as players/on master/in rooms/rooms; "" when none.
    std::string Last(ConnId conn) {
        // The lookup adds an empty entry for a connection that heard nothing, which is why this
        // method is not const.
        if (stats[conn].empty()) return "";
        const auto& s = stats[conn].back();
        return std::to_string(s.CountOfPlayers) + "/" + std::to_string(s.CountOfPlayersOnMaster) + "/" +
               std::to_string(s.CountOfPlayersInRooms) + "/" + std::to_string(s.CountOfRooms);
    }
};

TEST(ScopeTest, CountsAndRoomListReachTheClientsOfTheirScopeOutsideRooms) {
    engine::App app{{.name = "server", .echoLog = false}};
    engine::App::Scope appScope(app);
    Heard out;
    ServerCore core(out);
    // The core answers inside Receive, so what a client hears can be read right after the call,
    // with no frames to step.
    auto connect = [&](const std::string& version, bool lobby) {
        ConnId c = core.Open();
        core.Receive(c, wire::Encode(wire::OpConnect{version, "eu", "n", ""}));
        if (lobby) core.Receive(c, wire::Encode(wire::OpJoinLobby{}));
        return c;
    };
    ConnId a = connect("Hokm1", true), b = connect("Hokm1", true), c = connect("Hokm1", false);
    ConnId other = connect("Shelem1", true);
    // a, b and c share a version and are all outside rooms, so 3 players, 3 on master. The fourth
    // connection has another version and is not in the sum.
    EXPECT_EQ(out.Last(c), "3/3/0/0");

    wire::OpCreateRoom create;
    create.name = "R";
    // With no time to live the room ends as its last member goes, which the removal check further
    // down relies on.
    create.options.EmptyRoomTtl = 0;
    core.Receive(a, wire::Encode(create));
    // a moved into R: still 3 players, now 2 on master, 1 in rooms, 1 room.
    EXPECT_EQ(out.Last(c), "3/2/1/1");
    EXPECT_EQ(out.Last(b), "3/2/1/1");
    // Taken once a is inside the room; the same number at the end proves that no counts were sent
    // to it since.
    const std::size_t aHeard = out.stats[a].size();
    EXPECT_EQ(out.lists[b], (std::vector<std::string>{"R"}));
    EXPECT_TRUE(out.lists[a].empty()) << "a left the lobby for the room";
    EXPECT_TRUE(out.lists[c].empty()) << "c is not in the lobby";

    core.Receive(b, wire::Encode(wire::OpJoinRoom{"R", {}, false}));
    EXPECT_EQ(out.Last(c), "3/1/2/1");
    const std::size_t bHeard = out.stats[b].size();

    core.Receive(b, wire::Encode(wire::OpLeaveRoom{false}));
    EXPECT_EQ(out.Last(b), "3/2/1/1") << "outside the room again, b hears the counts";
    EXPECT_GT(out.stats[b].size(), bHeard);
    // b has to be in the lobby again to be told that R is removed.
    core.Receive(b, wire::Encode(wire::OpJoinLobby{}));
    // a is the only member left in R, so losing it drops the player count to 2 and ends the room
    // in one go.
    core.Lost(a, DisconnectCause::ClientTimeout);
    EXPECT_EQ(out.Last(c), "2/2/0/0") << "the room ended with its last member";
    EXPECT_EQ(out.lists[b].back(), "-R");
    EXPECT_EQ(out.stats[a].size(), aHeard) << "nothing to a client inside a room or gone";

    // c never joined the lobby, so this leave has nothing to undo, and c must go on hearing the
    // counts.
    core.Receive(c, wire::Encode(wire::OpLeaveLobby{}));
    core.Lost(b, DisconnectCause::ClientTimeout);
    EXPECT_EQ(out.Last(c), "1/1/0/0");
    EXPECT_EQ(out.Last(other), "1/1/0/0") << "another version counts its own";
    EXPECT_TRUE(out.lists[other].empty());
}

}  // namespace
