#pragma once
// What the table core asks of the room session (Netcode, modes/session) without depending on it:
// whether a screen seat's player is connected. A bot seat is neither connected nor disconnected.
#include "platform/engine/Component.h"

class RoomSession : public engine::Component {
public:
    virtual bool IsPlayerConnected(int index) const = 0;
    virtual bool IsPlayerDisconnected(int index) const = 0;
};
