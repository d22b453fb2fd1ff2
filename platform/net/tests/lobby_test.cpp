/*
 * Checks what clients learn about rooms while outside them: the list in full on entering the
 * lobby, changes afterwards, and the end of a room left empty. One peer enters and alters a room
 * while another collects list events into a map, which the assertions then read. Requests only
 * start work, so a test waits with RunUntil or Step before it compares results. Watchers have to
 * be attached before the updates they should count, because their picture is built from events and
 * not from a query.
 */
#include <map>

#include "platform/net/tests/NetFixture.h"

using namespace nettest;
using net::RoomInfo;
using net::Value;

namespace {

// What a lobby member knows of the rooms, built from the deltas alone.
struct ListWatcher {
    std::map<std::string, RoomInfo> rooms;
    // Counts callback calls, not rooms: a call with five entries adds one. This is how a test
    // tells one combined update from two.
    int updates = 0;
    void Attach(net::Client& c) {
        // The callback keeps a pointer to this watcher, so the watcher must not be moved or
        // destroyed while the client can still raise the event.
        c.OnRoomListUpdate.Add([this](const std::vector<RoomInfo>& list) {
            ++updates;
            for (const auto& r : list) {
                // Erasing a name the map does not hold changes nothing, so a removal for a room
                // never seen here needs no check.
                if (r.RemovedFromList) rooms.erase(r.Name);
                else rooms[r.Name] = r;
            }
        });
    }
};

// CA is a room property but not a lobby key, which gives the list test a key that must stay out of
// the listing. The time to live is in milliseconds: 120000 is the 120 seconds measured further
// down.
net::RoomOptions TableOptions() {
    net::RoomOptions o;
    o.MaxPlayers = 16;
    o.EmptyRoomTtl = 120000;
    o.PublishUserId = true;
    o.CustomRoomProperties = {{"St", Value(false)}, {"RN", Value("p1")}, {"CA", Value(true)},
                              {"Progress", Value(std::uint8_t{0})}};
    o.CustomRoomPropertiesForLobby = {"RN", "St", "Progress"};
    return o;
}

class LobbyTest : public NetFixture {};

TEST_F(LobbyTest, RoomListArrivesInFullThenAsDeltas) {
    MakePeers(3);
    ListWatcher watch;
    watch.Attach(C(0));

    EnterRoom("Shelem100", {1}, TableOptions());
    ASSERT_TRUE(RunUntil([&] { return watch.rooms.count("Shelem100") > 0; }));
    RoomInfo info = watch.rooms.at("Shelem100");
    EXPECT_EQ(info.PlayerCount, 1);
    EXPECT_EQ(info.MaxPlayers, 16);
    EXPECT_TRUE(info.IsOpen);
    EXPECT_EQ(info.CustomProperties.Get("RN").AsString(), "p1");
    EXPECT_FALSE(info.CustomProperties.Contains("CA")) << "only the listed keys reach the lobby";

    ASSERT_TRUE(C(2).JoinRoom("Shelem100"));
    // at() throws when the name is missing, so this wait also relies on the room staying listed
    // while its count changes.
    ASSERT_TRUE(RunUntil([&] { return watch.rooms.at("Shelem100").PlayerCount == 2; }));

    // A listed key changes the listing, another key does not.
    int before = watch.updates;
    C(1).SetRoomProperties({{"CA", Value(false)}});
    // An update that should not come cannot be waited for, so a few frames give it time to show up
    // before the counts are compared.
    Step(3);
    EXPECT_EQ(watch.updates, before);
    C(1).SetRoomProperties({{"St", Value(true)}, {"Progress", Value(std::uint8_t{40})}});
    ASSERT_TRUE(RunUntil([&] { return watch.rooms.at("Shelem100").CustomProperties.Get("St").AsBool(); }));
    EXPECT_EQ(watch.rooms.at("Shelem100").CustomProperties.Get("Progress").AsByte(), 40);
    EXPECT_EQ(watch.updates, before + 1) << "one change, one delta";

    // Hidden rooms leave the list and come back when shown.
    C(1).SetRoomIsVisible(false);
    ASSERT_TRUE(RunUntil([&] { return watch.rooms.empty(); }));
    C(1).SetRoomIsVisible(true);
    ASSERT_TRUE(RunUntil([&] { return watch.rooms.count("Shelem100") > 0; }));

    // A member who joins the lobby later gets the whole list at once.
    AddApp("late");
    ASSERT_TRUE(C(3).ConnectUsingSettings({kVersion, kRegion}));
    ASSERT_TRUE(RunUntil([&] { return C(3).IsConnectedAndReady(); }));
    ListWatcher late;
    late.Attach(C(3));
    bool joinedFirst = false;
    // Notes whether the list was still outstanding when the join was reported. Had it come first,
    // updates would be 1 here and the flag would stay false.
    C(3).OnJoinedLobby.Add([&] { joinedFirst = late.updates == 0; });
    ASSERT_TRUE(C(3).JoinLobby());
    ASSERT_TRUE(RunUntil([&] { return late.updates == 1; }));
    EXPECT_TRUE(joinedFirst) << "the list follows the lobby join";
    EXPECT_EQ(late.rooms.at("Shelem100").PlayerCount, 2);
}

TEST_F(LobbyTest, EmptyRoomLivesOnForItsTimeToLiveThenLeavesTheList) {
    MakePeers(2);
    ListWatcher watch;
    watch.Attach(C(0));
    EnterRoom("Shelem200", {1}, TableOptions());
    ASSERT_TRUE(RunUntil([&] { return watch.rooms.count("Shelem200") > 0; }));

    ASSERT_TRUE(C(1).LeaveRoom());
    // Read when the leave is requested, so the request's own travel time is part of the measured
    // span. The upper bound of 121 leaves room for it.
    double leftAt = service.Now();
    ASSERT_TRUE(RunUntil([&] { return watch.rooms.at("Shelem200").PlayerCount == 0; }));
    cluster.fastForward = true;
    int frames = 0;
    ASSERT_TRUE(RunUntil([&] { ++frames; return watch.rooms.empty(); }, 2000));
    EXPECT_GE(service.Now() - leftAt, 120.0 - 1e-6);
    EXPECT_LT(service.Now() - leftAt, 121.0);
    EXPECT_FALSE(service.FindRoom("Shelem200").has_value());
    EXPECT_LT(frames, 200) << "fast-forward jumps to the room's end instead of stepping every frame";

    // Within its time to live the empty room can be joined again.
    EnterRoom("Shelem201", {1}, TableOptions());
    ASSERT_TRUE(C(1).LeaveRoom());
    // Half of the 120 seconds, so the room is empty but has not ended.
    cluster.RunFor(60);
    ASSERT_TRUE(C(0).JoinRoom("Shelem201"));
    ASSERT_TRUE(RunUntil([&] { return C(0).InRoom(); }));
    EXPECT_TRUE(C(0).IsMasterClient()) << "the first member of an empty room becomes its master";
}

TEST_F(LobbyTest, EnteringARoomLeavesTheLobbyAndLeavingItReturnsToTheMasterServer) {
    MakePeers(1);
    std::vector<std::string> heard;
    C(0).OnLeftLobby.Add([&] { heard.push_back("left lobby"); });
    C(0).OnCreatedRoom.Add([&] { heard.push_back("created"); });
    C(0).OnJoinedRoom.Add([&] { heard.push_back("joined"); });
    // Looks at CurrentRoom inside the callback, so the entry shows whether the room was already
    // gone when the event was raised.
    C(0).OnLeftRoom.Add([&] { heard.push_back(std::string("left room ") + (C(0).CurrentRoom() ? "still in" : "out")); });
    C(0).OnConnectedToMaster.Add([&] { heard.push_back("master"); });
    C(0).OnLobbyStatisticsUpdate.Add([&](const net::LobbyStatistics& s) {
        heard.push_back("stats " + std::to_string(s.CountOfPlayersInRooms) + "/" + std::to_string(s.CountOfRooms));
    });
    EnterRoom("Shelem300", {0});
    ASSERT_TRUE(C(0).LeaveRoom());
    EXPECT_EQ(C(0).State(), net::ClientState::Leaving);
    ASSERT_TRUE(RunUntil([&] { return C(0).State() == net::ClientState::ConnectedToMasterServer; }));
    Step();
    EXPECT_EQ(heard, (std::vector<std::string>{"left lobby", "created", "joined", "left room out", "master",
                                               "stats 0/0"}));
    EXPECT_FALSE(C(0).InLobby());
    EXPECT_TRUE(C(0).JoinLobby());
}

TEST_F(LobbyTest, AppVersionsKeepTheirRoomsApart) {
    MakePeers(1);
    MakePeers(1, true, "Hokm1.0");
    ListWatcher hokm;
    hokm.Attach(C(1));
    EnterRoom("Shelem400", {0}, TableOptions());
    Step(3);
    EXPECT_TRUE(hokm.rooms.empty());
    // C(0) is connected too, under the other version; a shared count would give 2.
    EXPECT_EQ(C(1).CountOfPlayers(), 1) << "counts are per app version too";
    std::optional<int> code;
    C(1).OnJoinRoomFailed.Add([&](int c, const std::string&) { code = c; });
    ASSERT_TRUE(C(1).JoinRoom("Shelem400"));
    ASSERT_TRUE(RunUntil([&] { return code.has_value(); }));
    EXPECT_EQ(*code, net::ErrorCode::RoomDoesNotExist);
}

}  // namespace
