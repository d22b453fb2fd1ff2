#pragma once
#include <string>
#include <vector>

#include "platform/net/Hashtable.h"

namespace net {

// How a room is made.
struct RoomOptions {
    int MaxPlayers = 0;  // 0: no limit
    bool IsVisible = true;  // listed in the lobby
    bool IsOpen = true;     // open to joiners
    int PlayerTtl = 0;      // ms a dropped member keeps its place; 0 leaves at once, < 0 forever
    int EmptyRoomTtl = 0;   // ms an empty room lives on
    bool PublishUserId = false;  // members see each other's user id
    Hashtable CustomRoomProperties;
    std::vector<std::string> CustomRoomPropertiesForLobby;  // keys shown in the lobby's room list
};

}  // namespace net
