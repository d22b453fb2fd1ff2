#pragma once
// Where a networking client stands in its connection.
namespace net {

enum class ClientState {
    Created,                   // never connected
    ConnectingToNameServer,    // a first connection is being made
    ConnectedToNameServer,
    Authenticating,
    ConnectingToMasterServer,  // a reconnection is being made
    ConnectedToMasterServer,   // connected, outside lobby and room
    JoiningLobby,
    JoinedLobby,
    ConnectingToGameServer,
    Joining,                   // a create, join or rejoin is on its way
    Joined,                    // in a room
    Leaving,                   // leaving the room
    Disconnecting,
    Disconnected,
};

// The state's name, e.g. "JoinedLobby" (also the key of its translation).
const char* ToString(ClientState s);

}  // namespace net
