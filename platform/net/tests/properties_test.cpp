/*
 * Checks how room and player properties travel between members, and which of them survive a join,
 * a leave or a type conversion. Setters send a request, and the tests log the change events on
 * each client, then compare logs and stored tables once the expected number has arrived. A null
 * value removes its key, both in an update and at room creation. Members are addressed by peer
 * index on the test side but by actor number in the client's calls, so peer 1 is actor 2 when it
 * enters second.
 */
#include "platform/net/tests/NetFixture.h"

using namespace nettest;
using net::Hashtable;
using net::Player;
using net::Value;

namespace {

class PropertiesTest : public NetFixture {};

TEST_F(PropertiesTest, RoomChangesReachEveryMemberInOneServerOrder) {
    MakePeers(3);
    EnterRoom("Shelem1", {0, 1, 2});
    std::vector<std::vector<std::string>> seen(3);
    for (std::size_t i = 0; i < 3; ++i)
        C(i).OnRoomPropertiesUpdate.Add([&, i](const Hashtable& changes) {
            // Logs the change together with what the room holds at that moment. "{OT=false} ->
            // false" therefore proves that the table was updated before the event was raised.
            seen[i].push_back(changes.ToString() + " -> " + C(i).CurrentRoom()->CustomProperties.Get("OT").ToString());
        });

    // Two members write the same key in one frame, a third removes another key.
    C(2).SetRoomProperties({{"OT", Value(false)}});
    C(0).SetRoomProperties({{"OT", Value(true)}, {"St", Value(true)}});
    // St is set by the call before and removed by this one. If the two were applied the other way
    // round, St would remain and the Contains check below would fail.
    C(1).SetRoomProperties({{"St", Value()}});
    EXPECT_TRUE(C(2).CurrentRoom()->CustomProperties.Get("OT").IsNull()) << "the view changes when the server says so";
    ASSERT_TRUE(RunUntil([&] { return seen[0].size() == 3 && seen[1].size() == 3 && seen[2].size() == 3; }));
    // OT still reads true in the third entry because that change touches St alone.
    const std::vector<std::string> expected = {"{OT=false} -> false", "{OT=true, St=true} -> true", "{St=null} -> true"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i], expected) << "member " << i;
        EXPECT_FALSE(C(i).CurrentRoom()->CustomProperties.Contains("St"));
    }
}

TEST_F(PropertiesTest, PlayerChangesReachEveryoneTheSetterIncluded) {
    MakePeers(2);
    EnterRoom("Shelem2", {0, 1});
    std::vector<std::vector<std::string>> seen(2);
    for (std::size_t i = 0; i < 2; ++i)
        C(i).OnPlayerPropertiesUpdate.Add([&, i](const Player& target, const Hashtable& changes) {
            seen[i].push_back(target.NickName + " " + changes.ToString());
        });
    C(1).SetLocalPlayerProperties({{"ReserveSpot", Value(2)}, {"PR", Value(true)}});
    C(1).SetLocalPlayerProperties({{"ReserveSpot", Value()}, {"Position", Value(2)}});
    C(1).SetPlayerProperties(2, {{"PR", Value(false)}});  // its own, by actor number
    ASSERT_TRUE(RunUntil([&] { return seen[0].size() == 3 && seen[1].size() == 3; }));
    // The keys are expected in alphabetical order, not in the order they were set: ReserveSpot was
    // given first, yet PR is printed first.
    const std::vector<std::string> expected = {"p1 {PR=true, ReserveSpot=2}", "p1 {Position=2, ReserveSpot=null}",
                                               "p1 {PR=false}"};
    EXPECT_EQ(seen[0], expected);
    EXPECT_EQ(seen[1], expected);
    const Hashtable& mine = C(1).LocalPlayer().CustomProperties;
    EXPECT_FALSE(mine.Contains("ReserveSpot"));
    // The type is checked as well as the key, since a small number such as 2 would also fit a
    // byte.
    EXPECT_EQ(mine.Get("Position").type(), Value::Type::Int);
    EXPECT_EQ(C(0).GetPlayer(2)->CustomProperties, mine);
}

TEST_F(PropertiesTest, LocalPropertiesSetOutsideARoomTravelWithTheNextJoin) {
    MakePeers(2);
    EnterRoom("Shelem3", {0});
    // A copy taken when the event fires, so it shows what came with the join and is not altered by
    // later property changes.
    std::optional<Player> entered;
    C(0).OnPlayerEnteredRoom.Add([&](const Player& p) { entered = p; });
    // Set in the lobby, then one more change while the join is on its way.
    C(1).SetLocalPlayerProperties({{"Position", Value(3)}, {"PlayerID", Value("AB12")}, {"ReserveSpot", Value()}});
    ASSERT_TRUE(C(1).JoinRoom("Shelem3"));
    C(1).SetLocalPlayerProperties({{"PlayerLevel", Value(12)}});
    // The test of entered comes first, so actor 2 is not looked up before C(0) has heard of it.
    ASSERT_TRUE(RunUntil([&] { return entered && C(0).GetPlayer(2)->CustomProperties.Contains("PlayerLevel"); }));
    EXPECT_EQ(entered->CustomProperties.Get("Position").AsInt(-1), 3) << "with the join itself";
    EXPECT_EQ(entered->CustomProperties.Get("PlayerID").AsString(), "AB12");
    EXPECT_FALSE(entered->CustomProperties.Contains("ReserveSpot"));
    EXPECT_EQ(C(1).LocalPlayer().CustomProperties.Get("PlayerLevel").AsInt(), 12);

    // After the room, the local player keeps what it had there for the next join.
    ASSERT_TRUE(C(1).LeaveRoom());
    ASSERT_TRUE(RunUntil([&] { return !C(1).InRoom() && C(1).IsConnectedAndReady(); }));
    EXPECT_EQ(C(1).LocalPlayer().CustomProperties.Get("Position").AsInt(-1), 3);
    // The actor number belongs to the stay in the room and returns to 0, while the properties
    // remain.
    EXPECT_EQ(C(1).LocalPlayer().ActorNumber, 0);
}

TEST_F(PropertiesTest, RoomOptionsAndPropertiesKeepTheirTypes) {
    MakePeers(2);
    net::RoomOptions o;
    o.MaxPlayers = 4;
    o.CustomRoomProperties = {{"GT", Value(std::uint8_t{2})}, {"RN", Value("host")}, {"VIP", Value(true)},
                              {"PlayerLevel", Value(17)}, {"Players0", Value("")}, {"Gone", Value()}};
    EnterRoom("Shelem4", {0, 1}, o);
    // Read from the member who joined, not from the creator, so the values have passed through the
    // server.
    const net::Room* room = C(1).CurrentRoom();
    EXPECT_EQ(room->CustomProperties.Get("GT").type(), Value::Type::Byte);
    EXPECT_EQ(room->CustomProperties.Get("VIP").type(), Value::Type::Bool);
    EXPECT_EQ(room->CustomProperties.Get("PlayerLevel").AsInt(), 17);
    EXPECT_TRUE(room->CustomProperties.Contains("Players0"));
    EXPECT_FALSE(room->CustomProperties.Contains("Gone")) << "a null at creation is no key";
    EXPECT_EQ(room->MaxPlayers, 4);

    C(0).SetRoomMaxPlayers(16);
    C(0).SetRoomIsOpen(false);
    // The limit and the open flag are set by separate calls, so the wait covers both instead of
    // assuming that they arrive together.
    ASSERT_TRUE(RunUntil([&] { return C(1).CurrentRoom()->MaxPlayers == 16 && !C(1).CurrentRoom()->IsOpen; }));
    EXPECT_FALSE(service.FindRoom("Shelem4")->isOpen);
}

}  // namespace
