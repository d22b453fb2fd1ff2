#pragma once
// The networking service's logic, apart from how frames travel: connections, lobbies per app
// version and region, rooms with members, properties, the master client and remote-call relay.
// One call at a time (the owner serialises); everything it says goes out through Output, in the
// order it happened, which is the one server order every member sees.
#include <cstdint>
#include <map>
#include <optional>
#include <queue>
#include <set>
#include <string>
#include <vector>

#include "platform/net/DisconnectCause.h"
#include "platform/net/Hashtable.h"
#include "platform/net/LobbyStatistics.h"
#include "platform/net/Protocol.h"
#include "platform/net/RoomOptions.h"

namespace net {

using ConnId = std::uint64_t;

struct ServerOptions {
    std::vector<std::string> validRegions;  // empty: every region is served
    int maxUsers = 0;                       // connected clients at most; 0: no limit
    // Seconds between two lobby statistics sent to one scope; 0: at every change. A busy server
    // sets it, else every connect would be told to every client outside a room.
    double statsInterval = 0;
};

class ServerCore {
public:
    class Output {
    public:
        virtual ~Output() = default;
        virtual void Send(ConnId conn, std::vector<std::uint8_t> frame) = 0;
        // The server ends the connection; the client is told the cause.
        virtual void Close(ConnId conn, DisconnectCause cause) = 0;
    };
    struct JoinFailure {
        int code = 0;
        std::string message;
    };
    // Test hooks: forced failures of a connection's next join or connect.
    class Policy {
    public:
        virtual ~Policy() = default;
        virtual std::optional<JoinFailure> TakeJoinFailure(ConnId) { return std::nullopt; }
        virtual std::optional<DisconnectCause> TakeConnectFailure(ConnId) { return std::nullopt; }
    };

    struct RoomFacts {
        std::string name;
        int activePlayers = 0;
        int inactivePlayers = 0;
        int master = 0;
        bool isOpen = true;
        bool isVisible = true;
        int maxPlayers = 0;
        Hashtable props;
        std::string scene;
        std::vector<int> actors;  // every member, inactive ones included
        std::set<std::string> kicked;  // user ids the room refuses
    };

    explicit ServerCore(Output& out, Policy* policy = nullptr, ServerOptions options = {});

    ConnId Open();
    // False when the frame is malformed (the socket server closes such a connection).
    bool Receive(ConnId conn, const std::vector<std::uint8_t>& frame);
    // The connection is gone without a word to the client (it left, or its link died).
    void Lost(ConnId conn, DisconnectCause cause);
    // The server ends the connection and tells the client.
    void Drop(ConnId conn, DisconnectCause cause);
    bool IsOpen(ConnId conn) const { return conns_.count(conn) > 0; }

    // Time in seconds; expires inactive members and empty rooms.
    void Advance(double now);
    double Now() const { return now_; }
    std::optional<double> NextDeadline() const;

    std::optional<RoomFacts> FindRoom(const std::string& name) const;
    std::vector<std::string> RoomNames() const;
    std::size_t ConnectionCount() const { return conns_.size(); }

private:
    // `room` and `inLobby` change only through Place and SetInLobby, which keep the scope's
    // index of connections in step.
    struct Conn {
        ConnId id = 0;
        bool authed = false;
        std::string scope, nick, userId;
        bool inLobby = false;
        std::string room;
        int actor = 0;
    };
    // The connected clients of one scope, so the lobby's statistics and room list reach theirs
    // without walking every connection of the server.
    struct ScopeConns {
        int players = 0;
        int inRooms = 0;
        std::set<ConnId> outside;  // not in a room: they hear the statistics
        std::set<ConnId> lobby;    // in the lobby: they hear the room list
    };
    struct Member {
        int actor = 0;
        std::string nick, userId;
        Hashtable props;
        bool active = true;
        ConnId conn = 0;
        double inactiveSince = 0;
    };
    struct RoomState {
        std::string name;
        RoomOptions options;  // its custom properties live in `props`
        Hashtable props;
        std::map<int, Member> members;
        int nextActor = 1;
        int master = 0;
        std::string scene;
        std::optional<double> emptySince;
        bool listed = false;  // the lobby last heard of it as present
        std::set<std::string> kicked;  // users the master removed: never let back in
    };
    using Rooms = std::map<std::string, RoomState>;
    // When a room may have something to expire: an inactive member's time-to-live, or the end of
    // an empty room. Kept lazily: an entry the room has moved past since is dropped when it comes up.
    struct Deadline {
        double at = 0;
        std::string scope, room;
        int actor = 0;  // the inactive member; 0: the empty room
    };
    struct Later {
        bool operator()(const Deadline& a, const Deadline& b) const;
    };

    void Handle(Conn& c, const wire::OpConnect& op);
    void Handle(Conn& c, const wire::OpJoinLobby& op);
    void Handle(Conn& c, const wire::OpLeaveLobby& op);
    void Handle(Conn& c, const wire::OpCreateRoom& op);
    void Handle(Conn& c, const wire::OpJoinRoom& op);
    void Handle(Conn& c, const wire::OpLeaveRoom& op);
    void Handle(Conn& c, const wire::OpSetRoomProps& op);
    void Handle(Conn& c, const wire::OpSetRoomOptions& op);
    void Handle(Conn& c, const wire::OpSetPlayerProps& op);
    void Handle(Conn& c, const wire::OpSetNick& op);
    void Handle(Conn& c, const wire::OpRpc& op);
    void Handle(Conn& c, const wire::OpLoadScene& op);
    void Handle(Conn& c, const wire::OpSetMaster& op);
    void Handle(Conn& c, const wire::OpKickPlayer& op);
    template <class Ev>
    void Handle(Conn& c, const Ev&);

    void Join(Conn& c, RoomState& room, const Hashtable& props, bool rejoinOnly, bool create, bool created);
    void FailJoin(Conn& c, bool create, int code, const std::string& message);
    // Takes the member of c out of its room: inactive keeps its place for the player time-to-live.
    void RemoveFromRoom(Conn& c, bool inactive);
    void PickMaster(RoomState& room);
    void CloseRoomIfDone(const std::string& scope, const std::string& name);
    // Notes the deadline the room now has for `actor` (0: for being empty), if it has one.
    void Watch(const std::string& scope, const RoomState& room, int actor);
    bool Current(const Deadline& d) const;
    void ExpireRoom(const std::string& scope, const std::string& name);
    void Forget(ConnId conn, bool inactive);
    void Place(Conn& c, const std::string& room);
    void SetInLobby(Conn& c, bool in);

    RoomState* RoomOf(const Conn& c, Member** member = nullptr);
    Rooms& ScopeRooms(const std::string& scope) { return rooms_[scope]; }
    wire::RoomData Snapshot(const RoomState& room, int you) const;
    wire::PlayerData PlayerOf(const RoomState& room, const Member& m, bool forSelf) const;
    RoomInfo InfoOf(const RoomState& room) const;
    void PublishRoom(const std::string& scope, RoomState& room, bool removed = false);
    void PublishStats(const std::string& scope);
    void SendStats(const std::string& scope);
    LobbyStatistics StatsOf(const std::string& scope) const;

    void Send(ConnId conn, const wire::Message& m);
    void SendToMembers(const RoomState& room, const wire::Message& m, int except = 0);
    void Warn(const std::string& what) const;

    Output& out_;
    Policy* policy_;
    ServerOptions options_;
    std::map<ConnId, Conn> conns_;
    std::map<std::string, Rooms> rooms_;  // by scope (app version and region)
    std::map<std::string, ScopeConns> scopes_;
    std::map<std::string, LobbyStatistics> sentStats_;
    std::map<std::string, double> statsSentAt_;  // by scope, with statsInterval
    std::set<std::string> statsPending_;
    // Earliest first; NextDeadline prunes what is no longer current, hence mutable.
    mutable std::priority_queue<Deadline, std::vector<Deadline>, Later> deadlines_;
    ConnId nextConn_ = 0;
    std::uint64_t nextUser_ = 0;
    std::uint64_t nextRoomName_ = 0;
    double now_ = 0;
};

}  // namespace net
