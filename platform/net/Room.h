#pragma once
// The room a client is in, as that client sees it. Changed only by what the server sends, so
// every member's view goes through the same changes in the same order.
#include <map>
#include <string>
#include <vector>

#include "platform/net/Hashtable.h"
#include "platform/net/Player.h"

namespace net {

struct Room {
    std::string Name;
    bool IsOpen = true;
    bool IsVisible = true;
    int MaxPlayers = 0;
    int PlayerTtl = 0;
    int EmptyRoomTtl = 0;
    bool PublishUserId = false;
    Hashtable CustomProperties;
    std::vector<std::string> PropertiesListedInLobby;
    int MasterClientId = 0;
    std::string Scene;  // the scene the master last loaded for the room
    std::map<int, Player> Players;  // every member by actor number, inactive ones included

    // Active members.
    int PlayerCount() const;
    const Player* GetPlayer(int actorNumber) const;
    Player* GetPlayer(int actorNumber);
    // Active members by actor number.
    std::vector<Player> ActivePlayers() const;
};

}  // namespace net
