#pragma once
// The messages between a networking client and the service, and their byte form. The same bytes
// cross an in-process link or a socket, so a client cannot tell which serves it.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/net/Hashtable.h"
#include "platform/net/LobbyStatistics.h"
#include "platform/net/RoomInfo.h"
#include "platform/net/RoomOptions.h"
#include "platform/net/Value.h"

namespace net::wire {

// Wire codes of remote-call targets.
enum class Target : std::int32_t { All = 0, Others = 1, MasterClient = 2, AllViaServer = 3, Actor = 4 };

struct PlayerData {
    std::int32_t actor = 0;
    std::string nick;
    std::string userId;
    bool inactive = false;
    Hashtable props;
};

struct RoomData {
    std::string name;
    bool isOpen = true;
    bool isVisible = true;
    std::int32_t maxPlayers = 0;
    std::int32_t playerTtl = 0;
    std::int32_t emptyRoomTtl = 0;
    bool publishUserId = false;
    Hashtable props;
    std::vector<std::string> listed;
    std::vector<PlayerData> players;
    std::int32_t master = 0;
    std::int32_t you = 0;  // the receiver's actor number
    std::string scene;
};

// ---- client to server ----
struct OpConnect {
    std::string appVersion, region, nick, userId;
};
struct OpJoinLobby {};
struct OpLeaveLobby {};
struct OpCreateRoom {
    std::string name;
    RoomOptions options;
    Hashtable playerProps;
    bool joinIfExists = false;
};
struct OpJoinRoom {
    std::string name;
    Hashtable playerProps;
    bool rejoinOnly = false;
};
struct OpLeaveRoom {
    bool becomeInactive = false;
};
struct OpSetRoomProps {
    Hashtable changes;
};
struct OpSetRoomOptions {
    std::optional<bool> isOpen, isVisible;
    std::optional<std::int32_t> maxPlayers;
};
struct OpSetPlayerProps {
    std::int32_t actor = 0;
    Hashtable changes;
};
struct OpSetNick {
    std::string nick;
};
struct OpRpc {
    std::string name;
    Target target = Target::All;
    std::int32_t targetActor = 0;
    std::vector<Value> args;
};
struct OpLoadScene {
    std::string scene;
};
struct OpSetMaster {
    std::int32_t actor = 0;
};
// The master removes a member; the room then refuses that user for good.
struct OpKickPlayer {
    std::int32_t actor = 0;
};

// ---- server to client ----
struct EvConnected {
    std::string userId;
    LobbyStatistics stats;
};
struct EvLobbyJoined {
    std::vector<RoomInfo> rooms;
};
struct EvLobbyLeft {};
struct EvRoomList {
    std::vector<RoomInfo> rooms;
};
struct EvStats {
    LobbyStatistics stats;
};
struct EvJoinResult {
    bool create = false;   // answers a create (else a join)
    bool ok = false;
    bool created = false;  // a new room was made
    std::int32_t code = 0;
    std::string message;
    RoomData room;
};
struct EvLeftRoom {};
struct EvPlayerJoined {
    PlayerData player;
};
struct EvPlayerLeft {
    std::int32_t actor = 0;
    bool inactive = false;
};
struct EvPlayerRemoved {
    std::int32_t actor = 0;
};
struct EvMasterSwitched {
    std::int32_t actor = 0;
};
struct EvRoomProps {
    Hashtable changes;
};
struct EvRoomOptions {
    bool isOpen = true, isVisible = true;
    std::int32_t maxPlayers = 0;
};
struct EvPlayerProps {
    std::int32_t actor = 0;
    Hashtable changes;
};
struct EvPlayerNick {
    std::int32_t actor = 0;
    std::string nick;
};
struct EvRpc {
    std::int32_t sender = 0;
    std::string name;
    std::vector<Value> args;
};
struct EvLoadScene {
    std::string scene;
};
// To the member the master removed: it is out of the room.
struct EvKicked {};

// The message's kind is its index here: append new kinds at the end.
using Message =
    std::variant<OpConnect, OpJoinLobby, OpLeaveLobby, OpCreateRoom, OpJoinRoom, OpLeaveRoom, OpSetRoomProps,
                 OpSetRoomOptions, OpSetPlayerProps, OpSetNick, OpRpc, OpLoadScene, OpSetMaster, EvConnected,
                 EvLobbyJoined, EvLobbyLeft, EvRoomList, EvStats, EvJoinResult, EvLeftRoom, EvPlayerJoined,
                 EvPlayerLeft, EvPlayerRemoved, EvMasterSwitched, EvRoomProps, EvRoomOptions, EvPlayerProps,
                 EvPlayerNick, EvRpc, EvLoadScene, OpKickPlayer, EvKicked>;

std::vector<std::uint8_t> Encode(const Message& m);
// Throws DecodeError for a frame that is short, has trailing bytes or an unknown kind.
Message Decode(const std::vector<std::uint8_t>& frame);
// The kind's name for statistics and logs ("Rpc", "JoinResult"...).
const char* KindName(std::size_t kind);

}  // namespace net::wire
