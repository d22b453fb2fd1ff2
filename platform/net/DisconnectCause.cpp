/*
 * Maps each reason for a lost connection to its enumerator's text, as pointers to literals the
 * caller must not free.
 */
#include "platform/net/DisconnectCause.h"

namespace net {

const char* ToString(DisconnectCause c) {
    switch (c) {
        case DisconnectCause::None: return "None";
        case DisconnectCause::ClientInitiated: return "ClientInitiated";
        case DisconnectCause::ServerTimeout: return "ServerTimeout";
        case DisconnectCause::ClientTimeout: return "ClientTimeout";
        case DisconnectCause::ServerDisconnect: return "ServerDisconnect";
        case DisconnectCause::ConnectFailed: return "ConnectFailed";
        case DisconnectCause::InvalidAuthentication: return "InvalidAuthentication";
        case DisconnectCause::AuthenticationTicketExpired: return "AuthenticationTicketExpired";
        case DisconnectCause::InvalidRegion: return "InvalidRegion";
        case DisconnectCause::MaxUsersReached: return "MaxUsersReached";
    }
    // Each listed cause has returned by now, so this answers for a value outside the enum and
    // keeps the result non-null.
    return "Unknown";
}

}  // namespace net
