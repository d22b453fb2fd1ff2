#pragma once
// Codes of failed room operations (OnCreateRoomFailed, OnJoinRoomFailed).
namespace net {

struct ErrorCode {
    static constexpr int Ok = 0;
    static constexpr int InvalidOperation = -2;       // not possible in the client's state
    static constexpr int RejoinerNotFound = 32748;    // a rejoin found no inactive place of this user
    static constexpr int TicketExpired = 32753;       // the sign-in ticket ran out
    static constexpr int RoomDoesNotExist = 32758;
    static constexpr int RoomClosed = 32764;          // the room is not open to joiners
    static constexpr int RoomFull = 32765;
    static constexpr int RoomAlreadyExists = 32766;   // a create with a name in use
    static constexpr int KickedFromRoom = 32744;      // the room's master removed this user
};

}  // namespace net
