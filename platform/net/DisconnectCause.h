#pragma once
// Why a connection ended.
namespace net {

enum class DisconnectCause {
    None,
    ClientInitiated,              // the client called Disconnect
    ServerTimeout,                // the server stopped hearing the client
    ClientTimeout,                // the client stopped hearing the server
    ServerDisconnect,             // the service shut the connection (e.g. it is going down)
    ConnectFailed,                // no connection could be made
    InvalidAuthentication,
    AuthenticationTicketExpired,  // the sign-in ticket ran out; a new sign-in is needed
    InvalidRegion,
    MaxUsersReached,              // the service is full
};

const char* ToString(DisconnectCause c);

}  // namespace net
