#pragma once
// What the table core and the online tables ask of the room session (Netcode, modes/session)
// without depending on it: whether a screen seat's player is connected (a bot seat is neither),
// the catch-up request, the indicator refresh and the seated-member count.
#include "platform/engine/Component.h"

class RoomSession : public engine::Component {
public:
    virtual bool IsPlayerConnected(int index) const = 0;
    virtual bool IsPlayerDisconnected(int index) const = 0;
    // Asks the master for its record (a client that is not the master, in a room).
    virtual void NeedFreshData() {}
    // Recolours the seat indicators from the room.
    virtual void CheckPlayersStatus() {}
    // Room members holding a seat at the last count.
    virtual int SeatedMembers() const { return 0; }
};
