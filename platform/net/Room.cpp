/*
 * Counts, finds and copies the members in a client's view of its room.
 */
#include "platform/net/Room.h"

namespace net {

int Room::PlayerCount() const {
    int n = 0;
    for (const auto& [actor, p] : Players)
        if (!p.IsInactive) ++n;
    return n;
}

// The pointer holds until that member is erased, as map nodes do not move.
const Player* Room::GetPlayer(int actorNumber) const {
    auto it = Players.find(actorNumber);
    return it == Players.end() ? nullptr : &it->second;
}

Player* Room::GetPlayer(int actorNumber) {
    auto it = Players.find(actorNumber);
    return it == Players.end() ? nullptr : &it->second;
}

// Copies, so the result outlives later changes to the room.
std::vector<Player> Room::ActivePlayers() const {
    std::vector<Player> out;
    for (const auto& [actor, p] : Players)
        if (!p.IsInactive) out.push_back(p);
    return out;
}

}  // namespace net
