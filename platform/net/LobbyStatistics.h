#pragma once
namespace net {

// Counts over every client of one app version and region.
struct LobbyStatistics {
    int CountOfPlayers = 0;          // connected clients
    int CountOfPlayersOnMaster = 0;  // connected, not in a room
    int CountOfPlayersInRooms = 0;
    int CountOfRooms = 0;

    bool operator==(const LobbyStatistics&) const = default;
};

}  // namespace net
