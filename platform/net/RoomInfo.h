#pragma once
#include <string>

#include "platform/net/Hashtable.h"

namespace net {

// A room as the lobby lists it. Updates are deltas: a changed room comes with its new facts, a
// room that left the list (closed down or hidden) with RemovedFromList set.
struct RoomInfo {
    std::string Name;
    bool IsOpen = true;
    bool IsVisible = true;
    int PlayerCount = 0;  // active members
    int MaxPlayers = 0;
    bool RemovedFromList = false;
    Hashtable CustomProperties;  // only the keys listed in the lobby
};

}  // namespace net
