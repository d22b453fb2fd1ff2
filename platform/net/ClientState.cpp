/*
 * Maps each connection state to its enumerator's own text through a single switch, handing back
 * string literals that live for the whole program.
 */
#include "platform/net/ClientState.h"

namespace net {

const char* ToString(ClientState s) {
    // Without a default case, a compiler that warns about unhandled enumerators can point out a
    // state added to the enum but not here.
    switch (s) {
        case ClientState::Created: return "Created";
        case ClientState::ConnectingToNameServer: return "ConnectingToNameServer";
        case ClientState::ConnectedToNameServer: return "ConnectedToNameServer";
        case ClientState::Authenticating: return "Authenticating";
        case ClientState::ConnectingToMasterServer: return "ConnectingToMasterServer";
        case ClientState::ConnectedToMasterServer: return "ConnectedToMasterServer";
        case ClientState::JoiningLobby: return "JoiningLobby";
        case ClientState::JoinedLobby: return "JoinedLobby";
        case ClientState::ConnectingToGameServer: return "ConnectingToGameServer";
        case ClientState::Joining: return "Joining";
        case ClientState::Joined: return "Joined";
        case ClientState::Leaving: return "Leaving";
        case ClientState::Disconnecting: return "Disconnecting";
        case ClientState::Disconnected: return "Disconnected";
    }
    // Reached by a number cast to the enum that matches none of the cases.
    return "Unknown";
}

}  // namespace net
