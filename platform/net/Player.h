#pragma once
#include <string>

#include "platform/net/Hashtable.h"

namespace net {

// A room member as one client sees it.
struct Player {
    int ActorNumber = 0;  // unique in the room, in order of arrival
    std::string NickName;
    std::string UserId;  // empty unless the room publishes user ids (always set for the local player)
    bool IsLocal = false;
    bool IsInactive = false;  // dropped, keeping its place for the room's player time-to-live
    bool IsMasterClient = false;
    Hashtable CustomProperties;
};

}  // namespace net
