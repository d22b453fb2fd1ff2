/*
 * Runs the service's side of connections, lobby and rooms, without sockets or a clock of its own.
 * Receive decodes a frame and passes it to the Handle overload for its type, which changes the
 * state and answers through the output object. Clients are grouped in scopes made of app version
 * and region, each with its own rooms, counts and lobby listeners. Place and SetInLobby keep those
 * groups in step with each connection. Time moves when Advance is called: it sends held-back
 * statistics and ends kept places and empty rooms, while NextDeadline tells when the next call is
 * due.
 */
#include "platform/net/ServerCore.h"

#include <algorithm>
#include <tuple>

#include "platform/engine/Log.h"
#include "platform/net/ByteReader.h"
#include "platform/net/ErrorCode.h"

namespace net {

// The policy may be null, and each use checks for that. The output is used in later calls, so it
// has to outlive this object.
ServerCore::ServerCore(Output& out, Policy* policy, ServerOptions options)
    : out_(out), policy_(policy), options_(std::move(options)) {}

ConnId ServerCore::Open() {
    // Ids count up and are not handed out again, so a late frame of a closed connection cannot
    // reach a newer one.
    ConnId id = ++nextConn_;
    conns_[id].id = id;
    return id;
}

// False means the frame could not be decoded. Unknown connections and messages sent too early are
// passed over with true, so they do not count as malformed.
bool ServerCore::Receive(ConnId conn, const std::vector<std::uint8_t>& frame) {
    auto it = conns_.find(conn);
    if (it == conns_.end()) return true;  // a frame still on its way from a closed connection
    wire::Message m;
    try {
        m = wire::Decode(frame);
    } catch (const DecodeError& e) {
        Warn("malformed frame from connection " + std::to_string(conn) + ": " + e.what());
        return false;
    }
    Conn& c = it->second;
    if (!c.authed && !std::holds_alternative<wire::OpConnect>(m)) {
        Warn(std::string("'") + wire::KindName(m.index()) + "' before connecting; ignored");
        return true;
    }
    // The connect handler may drop the connection and with it destroy c, so c must not be used
    // after this call.
    std::visit([&](const auto& op) { Handle(c, op); }, m);
    return true;
}

// The link is already gone here, so nothing is closed; Drop does the same clean-up and then tells
// the output to close. Both ask for the member's place to be kept, which the room's PlayerTtl then
// decides.
void ServerCore::Lost(ConnId conn, DisconnectCause) { Forget(conn, true); }

void ServerCore::Drop(ConnId conn, DisconnectCause cause) {
    if (!conns_.count(conn)) return;
    Forget(conn, true);
    out_.Close(conn, cause);
}

void ServerCore::Forget(ConnId conn, bool inactive) {
    auto it = conns_.find(conn);
    if (it == conns_.end()) return;
    Conn& c = it->second;
    // Copied, because the connection is erased before the closing PublishStats needs its scope.
    const std::string scope = c.scope;
    const bool authed = c.authed;
    // Out of the counts first: what its leaving the room says goes to the others only.
    if (authed) {
        ScopeConns& sc = scopes_[scope];
        --sc.players;
        if (!c.room.empty()) --sc.inRooms;
        sc.outside.erase(conn);
        sc.lobby.erase(conn);
        // With this off, the Place call inside RemoveFromRoom just clears the room name. Left on,
        // it would take the connection out of inRooms a second time and put it back among those
        // outside.
        c.authed = false;
    }
    if (!c.room.empty()) RemoveFromRoom(c, inactive);
    conns_.erase(conn);
    if (authed) PublishStats(scope);
}

// Changes a connection's room together with the counts of its scope. Counts move when the
// connection crosses between outside and inside, so a call that stays on one side just stores the
// name.
void ServerCore::Place(Conn& c, const std::string& room) {
    if (!c.authed || c.room.empty() == room.empty()) {
        c.room = room;
        return;
    }
    ScopeConns& sc = scopes_[c.scope];
    if (room.empty()) {
        --sc.inRooms;
        sc.outside.insert(c.id);
    } else {
        ++sc.inRooms;
        sc.outside.erase(c.id);
    }
    c.room = room;
}

// The flag and the scope's lobby set change together, since PublishRoom sends room changes to that
// set.
void ServerCore::SetInLobby(Conn& c, bool in) {
    c.inLobby = in;
    if (!c.authed) return;
    if (in) scopes_[c.scope].lobby.insert(c.id);
    else scopes_[c.scope].lobby.erase(c.id);
}

// ---- connection and lobby ----

void ServerCore::Handle(Conn& c, const wire::OpConnect& op) {
    // Going on would count this connection twice among the scope's players.
    if (c.authed) {
        Warn("second connect on connection " + std::to_string(c.id) + "; ignored");
        return;
    }
    if (policy_) {
        if (auto cause = policy_->TakeConnectFailure(c.id)) {
            // Drop erases the connection, so c is gone and the handler has to return at once. The
            // same holds for the two refusals below.
            Drop(c.id, *cause);
            return;
        }
    }
    const auto& regions = options_.validRegions;
    if (!regions.empty() && std::find(regions.begin(), regions.end(), op.region) == regions.end()) {
        Drop(c.id, DisconnectCause::InvalidRegion);
        return;
    }
    // The limit covers all scopes together, and 0 or less means none. The newcomer is not counted
    // yet: with maxUsers 2 and two users connected, 2 >= 2 turns the third away.
    if (options_.maxUsers > 0) {
        int users = 0;
        for (const auto& [scope, sc] : scopes_) users += sc.players;
        if (users >= options_.maxUsers) {
            Drop(c.id, DisconnectCause::MaxUsersReached);
            return;
        }
    }
    c.authed = true;
    // For example "1.0/eu". Clients with another version or region get another scope and so do not
    // see these rooms or counts.
    c.scope = op.appVersion + "/" + op.region;
    c.nick = op.nick;
    // A client that gives no id gets a numbered one, and EvConnected tells it which.
    c.userId = op.userId.empty() ? "user" + std::to_string(++nextUser_) : op.userId;
    ScopeConns& sc = scopes_[c.scope];
    ++sc.players;
    sc.outside.insert(c.id);
    // Sent after the counts went up, so the statistics in the answer include this client.
    Send(c.id, wire::EvConnected{c.userId, StatsOf(c.scope)});
    PublishStats(c.scope);
}

void ServerCore::Handle(Conn& c, const wire::OpJoinLobby&) {
    if (!c.room.empty()) {
        Warn("join lobby while in a room; ignored");
        return;
    }
    // From here PublishRoom's changes reach this client, and the full list sent below is what they
    // build on.
    SetInLobby(c, true);
    wire::EvLobbyJoined ev;
    for (auto& [name, room] : ScopeRooms(c.scope))
        if (room.options.IsVisible) ev.rooms.push_back(InfoOf(room));
    Send(c.id, ev);
}

// Answered even when the client was not in the lobby, so its request completes either way.
void ServerCore::Handle(Conn& c, const wire::OpLeaveLobby&) {
    SetInLobby(c, false);
    Send(c.id, wire::EvLobbyLeft{});
}

// ---- rooms ----

void ServerCore::Handle(Conn& c, const wire::OpCreateRoom& op) {
    if (!c.room.empty()) return FailJoin(c, true, ErrorCode::InvalidOperation, "Already in a room");
    if (policy_) {
        if (auto f = policy_->TakeJoinFailure(c.id)) return FailJoin(c, true, f->code, f->message);
    }
    auto& rooms = ScopeRooms(c.scope);
    std::string name = op.name;
    // Without a name the service makes one, skipping those in use: if room7 exists, the next try
    // is room8.
    if (name.empty()) {
        do name = "room" + std::to_string(++nextRoomName_);
        while (rooms.count(name));
    }
    if (auto it = rooms.find(name); it != rooms.end()) {
        // Still answered as a create, but with created false, so the bans, the closed flag and the
        // player limit of the existing room apply.
        if (op.joinIfExists) return Join(c, it->second, op.playerProps, false, true, false);
        return FailJoin(c, true, ErrorCode::RoomAlreadyExists, "A room named " + name + " already exists");
    }
    RoomState& room = rooms[name];
    room.name = name;
    room.options = op.options;
    // A negative limit becomes 0, which means no limit.
    room.options.MaxPlayers = std::max(0, room.options.MaxPlayers);
    room.props = op.options.CustomRoomProperties.WithoutNulls();
    // From now on room.props is the table that changes, so the starting copy in the options is
    // dropped.
    room.options.CustomRoomProperties.clear();
    // With created true and rejoinOnly false none of Join's refusals can apply, so a new room is
    // not left without its creator.
    Join(c, room, op.playerProps, false, true, true);
}

void ServerCore::Handle(Conn& c, const wire::OpJoinRoom& op) {
    if (!c.room.empty()) return FailJoin(c, false, ErrorCode::InvalidOperation, "Already in a room");
    if (policy_) {
        if (auto f = policy_->TakeJoinFailure(c.id)) return FailJoin(c, false, f->code, f->message);
    }
    auto& rooms = ScopeRooms(c.scope);
    auto it = rooms.find(op.name);
    if (it == rooms.end())
        return FailJoin(c, false, ErrorCode::RoomDoesNotExist, "Room " + op.name + " does not exist");
    Join(c, it->second, op.playerProps, op.rejoinOnly, false, false);
}

// Gives the connection a place in the room: first one kept for the same user, otherwise a new one.
// All refusals come before the first change, so a failed join leaves room and connection as they
// were. A returning user skips the ban, closed and full checks, because its place was never given
// up.
void ServerCore::Join(Conn& c, RoomState& room, const Hashtable& props, bool rejoinOnly, bool create, bool created) {
    Member* slot = nullptr;
    for (auto& [actor, m] : room.members)
        if (!m.active && !c.userId.empty() && m.userId == c.userId) {
            slot = &m;
            break;
        }
    if (!slot) {
        if (rejoinOnly)
            return FailJoin(c, create, ErrorCode::RejoinerNotFound, "No place is kept for this user in " + room.name);
        if (!created && !c.userId.empty() && room.kicked.count(c.userId))
            return FailJoin(c, create, ErrorCode::KickedFromRoom, "This user was removed from " + room.name);
        if (!created && !room.options.IsOpen)
            return FailJoin(c, create, ErrorCode::RoomClosed, "Room " + room.name + " is closed");
        // Inactive members count, as their places are kept: with a limit of 4, three active
        // members and one dropped member make the room full.
        if (!created && room.options.MaxPlayers > 0 && static_cast<int>(room.members.size()) >= room.options.MaxPlayers)
            return FailJoin(c, create, ErrorCode::RoomFull, "Room " + room.name + " is full");
        // Numbers go up and are not given out again in this room, so an old number cannot come to
        // mean a newer member.
        int actor = room.nextActor++;
        slot = &room.members[actor];
        slot->actor = actor;
        slot->userId = c.userId;
        slot->props = props.WithoutNulls();
    }
    // A rejoiner gets its kept place and properties back.
    slot->active = true;
    slot->conn = c.id;
    slot->nick = c.nick;
    // Also makes a waiting close deadline for this room out of date.
    room.emptySince.reset();
    // 0 means no active member was left to be master. Nobody else is there to be told, and the
    // joiner learns it from the snapshot.
    if (room.master == 0) room.master = slot->actor;
    Place(c, room.name);
    c.actor = slot->actor;
    // Leaving the lobby before PublishRoom keeps this client from getting list changes while it is
    // in a room. Place has likewise taken it off the statistics list.
    SetInLobby(c, false);
    wire::EvJoinResult result;
    result.create = create;
    result.ok = true;
    result.created = created;
    // Taken after the place is filled in, so the joiner finds itself in the player list.
    result.room = Snapshot(room, slot->actor);
    Send(c.id, result);
    SendToMembers(room, wire::EvPlayerJoined{PlayerOf(room, *slot, false)}, slot->actor);
    PublishRoom(c.scope, room);
    PublishStats(c.scope);
}

// Answers a refused create or join. The ok flag and the room keep their defaults, and create tells
// the client which request failed.
void ServerCore::FailJoin(Conn& c, bool create, int code, const std::string& message) {
    wire::EvJoinResult result;
    result.create = create;
    result.code = code;
    result.message = message;
    Send(c.id, result);
}

void ServerCore::Handle(Conn& c, const wire::OpLeaveRoom& op) {
    // Answered even when the server has the client outside a room, so its leave completes; and
    // answered first, so the client hears the new counts as a client outside the room.
    Send(c.id, wire::EvLeftRoom{});
    if (!c.room.empty()) RemoveFromRoom(c, op.becomeInactive);
    PublishStats(c.scope);
}

// Takes a connection out of its room after a leave, a loss or a kick, either keeping the place as
// inactive or deleting the member. The connection's own side is cleared first, so it ends up
// outside even if the room is not found. The room may be gone when this returns, so callers must
// not use earlier pointers into it.
void ServerCore::RemoveFromRoom(Conn& c, bool wantInactive) {
    Member* m = nullptr;
    RoomState* room = RoomOf(c, &m);
    int actor = c.actor;
    std::string scope = c.scope;
    Place(c, {});
    c.actor = 0;
    if (!room || !m) return;
    // A PlayerTtl of 0 keeps no place. A negative one keeps it without end, since Watch sets no
    // deadline for it.
    bool inactive = wantInactive && room->options.PlayerTtl != 0;
    if (inactive) {
        m->active = false;
        m->conn = 0;
        m->inactiveSince = now_;
        Watch(scope, *room, actor);
    } else {
        room->members.erase(actor);
    }
    // The leaver is already inactive or erased, so it is not sent this. The others hear of the
    // departure before they hear of a new master.
    SendToMembers(*room, wire::EvPlayerLeft{actor, inactive});
    if (room->master == actor) PickMaster(*room);
    // Inactive members still hold the room open; the countdown to closing starts when no member of
    // either sort is left.
    if (room->members.empty()) {
        room->emptySince = now_;
        Watch(scope, *room, 0);
    }
    PublishRoom(scope, *room);
    // Closes the room at once when EmptyRoomTtl is 0, so this has to stay the last use of room.
    CloseRoomIfDone(scope, room->name);
}

// Takes the first active member in the order of the member table. With none active the master
// stays 0 and no message goes out; Join fills the role when someone arrives.
void ServerCore::PickMaster(RoomState& room) {
    room.master = 0;
    for (const auto& [actor, m] : room.members)
        if (m.active) {
            room.master = actor;
            break;
        }
    if (room.master) SendToMembers(room, wire::EvMasterSwitched{room.master});
}

void ServerCore::CloseRoomIfDone(const std::string& scope, const std::string& name) {
    auto& rooms = ScopeRooms(scope);
    auto it = rooms.find(name);
    if (it == rooms.end()) return;
    RoomState& room = it->second;
    if (!room.members.empty() || !room.emptySince) return;
    // The time to live is in milliseconds and the clock in seconds: empty since 10.0 with 5000
    // closes at 15.0. The small slack absorbs rounding, so a call made exactly at the deadline is
    // not a hair too early.
    if (now_ + 1e-9 < *room.emptySince + room.options.EmptyRoomTtl / 1000.0) return;
    // The removal notice needs the room's name and listed flag, so it precedes the erase. The
    // statistics follow it, because they count the rooms still in the table.
    PublishRoom(scope, room, true);
    rooms.erase(it);
    PublishStats(scope);
}

// ---- properties, calls, scenes ----

void ServerCore::Handle(Conn& c, const wire::OpSetRoomProps& op) {
    RoomState* room = RoomOf(c);
    if (!room) return Warn("room properties set outside a room; ignored");
    room->props.Merge(op.changes);
    // The changes go out as received, nulls included, so receivers can remove the same keys. The
    // sender gets them too.
    SendToMembers(*room, wire::EvRoomProps{op.changes});
    const auto& listed = room->options.CustomRoomPropertiesForLobby;
    bool listedChange = std::any_of(op.changes.begin(), op.changes.end(), [&](const auto& kv) {
        return std::find(listed.begin(), listed.end(), kv.first) != listed.end();
    });
    // Other keys are not shown in the lobby, so changing them sends nothing there.
    if (listedChange) PublishRoom(c.scope, *room);
}

void ServerCore::Handle(Conn& c, const wire::OpSetRoomOptions& op) {
    RoomState* room = RoomOf(c);
    if (!room) return Warn("room options set outside a room; ignored");
    if (op.isOpen) room->options.IsOpen = *op.isOpen;
    if (op.isVisible) room->options.IsVisible = *op.isVisible;
    // Lowering the limit below the present number of members removes nobody; Join checks it for
    // newcomers.
    if (op.maxPlayers) room->options.MaxPlayers = std::max(0, *op.maxPlayers);
    SendToMembers(*room, wire::EvRoomOptions{room->options.IsOpen, room->options.IsVisible, room->options.MaxPlayers});
    // Also covers hiding and showing: PublishRoom turns a lost IsVisible into a removal from the
    // list.
    PublishRoom(c.scope, *room);
}

void ServerCore::Handle(Conn& c, const wire::OpSetPlayerProps& op) {
    RoomState* room = RoomOf(c);
    if (!room) return Warn("player properties set outside a room; ignored");
    // A member speaks for itself only: another's seat ("Position") would let it act for that seat.
    if (op.actor != c.actor)
        return Warn("actor " + std::to_string(c.actor) + " may not set player properties of actor " +
                    std::to_string(op.actor) + " in " + room->name + "; refused");
    auto it = room->members.find(op.actor);
    if (it == room->members.end())
        return Warn("player properties for actor " + std::to_string(op.actor) + ", who is not in " + room->name);
    it->second.props.Merge(op.changes);
    SendToMembers(*room, wire::EvPlayerProps{op.actor, op.changes});
}

void ServerCore::Handle(Conn& c, const wire::OpSetNick& op) {
    // Kept on the connection even outside a room, because Join copies it into the member.
    c.nick = op.nick;
    Member* m = nullptr;
    RoomState* room = RoomOf(c, &m);
    if (!room || !m) return;
    m->nick = op.nick;
    SendToMembers(*room, wire::EvPlayerNick{m->actor, op.nick});
}

void ServerCore::Handle(Conn& c, const wire::OpRpc& op) {
    Member* m = nullptr;
    RoomState* room = RoomOf(c, &m);
    if (!room || !m) return Warn("remote call '" + op.name + "' from outside a room; ignored");
    // The sender's number comes from the connection, as the request itself does not carry one.
    wire::EvRpc ev{c.actor, op.name, op.args};
    auto sendTo = [&](int actor) {
        auto it = room->members.find(actor);
        if (it != room->members.end() && it->second.active) Send(it->second.conn, ev);
    };
    switch (op.target) {
        case wire::Target::All:
        // The sender is left out for All as well, since it runs such a call itself without waiting
        // for the relay.
        case wire::Target::Others: SendToMembers(*room, ev, c.actor); break;
        case wire::Target::AllViaServer: SendToMembers(*room, ev); break;
        // The master is looked up at relay time, so a call sent just before a switch reaches the
        // new one.
        case wire::Target::MasterClient: sendTo(room->master); break;
        case wire::Target::Actor: sendTo(op.targetActor); break;
        // Decoding casts any number to Target, so values outside the enum end up here.
        default: Warn("remote call '" + op.name + "' with unknown target " + std::to_string(int(op.target)));
    }
}

void ServerCore::Handle(Conn& c, const wire::OpLoadScene& op) {
    RoomState* room = RoomOf(c);
    if (!room) return Warn("scene load outside a room; ignored");
    if (room->master != c.actor) return Warn("scene load from actor " + std::to_string(c.actor) + ", not the master");
    // Stored so that later joiners find the scene in their snapshot.
    room->scene = op.scene;
    SendToMembers(*room, wire::EvLoadScene{op.scene}, c.actor);
}

void ServerCore::Handle(Conn& c, const wire::OpSetMaster& op) {
    RoomState* room = RoomOf(c);
    if (!room) return Warn("master set outside a room; ignored");
    // Only the master hands the role on; the service picks the next one itself when it leaves.
    if (room->master != c.actor)
        return Warn("actor " + std::to_string(c.actor) + " is not the master of " + room->name +
                    " and may not make actor " + std::to_string(op.actor) + " master; refused");
    auto it = room->members.find(op.actor);
    // An inactive member has no connection, so as master it could not answer calls sent to the
    // role.
    if (it == room->members.end() || !it->second.active)
        return Warn("actor " + std::to_string(op.actor) + " cannot become master: not an active member");
    room->master = op.actor;
    SendToMembers(*room, wire::EvMasterSwitched{op.actor});
}

void ServerCore::Handle(Conn& c, const wire::OpKickPlayer& op) {
    RoomState* room = RoomOf(c);
    if (!room) return Warn("kick outside a room; ignored");
    if (room->master != c.actor)
        return Warn("actor " + std::to_string(c.actor) + " is not the master of " + room->name +
                    " and may not remove actor " + std::to_string(op.actor) + "; refused");
    if (op.actor == c.actor) return Warn("the master of " + room->name + " cannot remove itself; ignored");
    auto it = room->members.find(op.actor);
    if (it == room->members.end())
        return Warn("kick of actor " + std::to_string(op.actor) + ", who is not in " + room->name + "; ignored");
    // Barred by user, so a new connection of the same account stays out too.
    if (!it->second.userId.empty()) room->kicked.insert(it->second.userId);
    auto target = it->second.active ? conns_.find(it->second.conn) : conns_.end();
    if (target != conns_.end()) {
        // Sent before the removal, so the client knows it is out before it gets statistics meant
        // for those outside.
        Send(target->first, wire::EvKicked{});
        // False gives up the place even in a room that keeps places for dropped members. The
        // iterator into the members is invalid afterwards, hence the return soon after.
        RemoveFromRoom(target->second, false);
        PublishStats(c.scope);
        return;
    }
    // A dropped member loses its kept place.
    room->members.erase(it);
    SendToMembers(*room, wire::EvPlayerRemoved{op.actor});
    PublishRoom(c.scope, *room);
}

// std::visit needs an overload for every message type. The exact overloads above win for client
// requests, which leaves the server's own events to this one.
template <class Ev>
void ServerCore::Handle(Conn& c, const Ev&) {
    Warn("connection " + std::to_string(c.id) + " sent a server message; ignored");
}

// ---- time ----

namespace {
// Watch and Current both compute times through these two helpers, so equal inputs give the very
// same double and can be compared with ==.
double ExpiresAt(const RoomOptions& o, double inactiveSince) { return inactiveSince + o.PlayerTtl / 1000.0; }
double ClosesAt(const RoomOptions& o, double emptySince) { return emptySince + o.EmptyRoomTtl / 1000.0; }
}  // namespace

// Reversed on purpose: a priority queue keeps its greatest element on top, and this makes that the
// earliest deadline. The other fields give equal times a fixed order.
bool ServerCore::Later::operator()(const Deadline& a, const Deadline& b) const {
    return std::tie(a.at, a.scope, a.room, a.actor) > std::tie(b.at, b.scope, b.room, b.actor);
}

// Queues the moment a kept place or, for actor 0, an empty room runs out. Entries are not
// withdrawn when a member returns; they go stale and are sorted out by Current or by the checks in
// ExpireRoom.
void ServerCore::Watch(const std::string& scope, const RoomState& room, int actor) {
    if (actor == 0) {
        if (room.members.empty() && room.emptySince)
            deadlines_.push({ClosesAt(room.options, *room.emptySince), scope, room.name, 0});
        return;
    }
    auto it = room.members.find(actor);
    if (it != room.members.end() && !it->second.active && room.options.PlayerTtl > 0)
        deadlines_.push({ExpiresAt(room.options, it->second.inactiveSince), scope, room.name, actor});
}

// Tells whether a queued deadline still matches the room. A member dropped at 10 with a PlayerTtl
// of 5000 queues 15; if it returns and drops again at 12, 17 is current and 15 is stale.
bool ServerCore::Current(const Deadline& d) const {
    auto s = rooms_.find(d.scope);
    if (s == rooms_.end()) return false;
    auto r = s->second.find(d.room);
    if (r == s->second.end()) return false;
    const RoomState& room = r->second;
    if (d.actor == 0) return room.members.empty() && room.emptySince && ClosesAt(room.options, *room.emptySince) == d.at;
    auto m = room.members.find(d.actor);
    return m != room.members.end() && !m->second.active && room.options.PlayerTtl > 0 &&
           ExpiresAt(room.options, m->second.inactiveSince) == d.at;
}

void ServerCore::Advance(double now) {
    // The clock does not run backwards, even if a caller passes an earlier time.
    now_ = std::max(now_, now);
    for (auto it = statsPending_.begin(); it != statsPending_.end();) {
        if (now_ + 1e-9 < statsSentAt_[*it] + options_.statsInterval) {
            ++it;
            continue;
        }
        statsSentAt_[*it] = now_;
        SendStats(*it);
        it = statsPending_.erase(it);
    }
    // Only rooms with something due are looked at, so a step costs nothing with none due.
    while (!deadlines_.empty() && deadlines_.top().at <= now_ + 1e-9) {
        // Copied before the pop, which destroys the top entry. ExpireRoom may queue further
        // deadlines, and this loop handles those already due.
        Deadline d = deadlines_.top();
        deadlines_.pop();
        ExpireRoom(d.scope, d.room);
    }
}

void ServerCore::ExpireRoom(const std::string& scope, const std::string& name) {
    auto s = rooms_.find(scope);
    if (s == rooms_.end()) return;
    auto r = s->second.find(name);
    if (r == s->second.end()) return;
    RoomState& room = r->second;
    if (room.options.PlayerTtl > 0) {
        // Collected first, because erasing while walking the members would invalidate the loop's
        // iterator.
        std::vector<int> expired;
        for (const auto& [actor, m] : room.members)
            if (!m.active && now_ + 1e-9 >= ExpiresAt(room.options, m.inactiveSince)) expired.push_back(actor);
        for (int actor : expired) {
            // Uses the moment the place ran out, not the present, so a late call does not prolong
            // the room. A lone member dropped at 10 with 5000 expires at 15; with an EmptyRoomTtl
            // of 2000 the room is due at 17, so a call at 20 closes it right away.
            double at = ExpiresAt(room.options, room.members[actor].inactiveSince);
            room.members.erase(actor);
            SendToMembers(room, wire::EvPlayerRemoved{actor});
            if (room.members.empty()) {
                room.emptySince = at;
                Watch(scope, room, 0);
            }
        }
    }
    CloseRoomIfDone(scope, name);
}

// The earliest time Advance has work to do, or nothing when no work waits. Stale entries are
// popped on the way, so the caller is not woken for a member who has come back.
std::optional<double> ServerCore::NextDeadline() const {
    std::optional<double> best;
    for (const auto& scope : statsPending_) {
        // A scope is put on the pending list just when it has a last-sent time, so at() finds an
        // entry.
        const double t = statsSentAt_.at(scope) + options_.statsInterval;
        if (!best || t < *best) best = t;
    }
    while (!deadlines_.empty() && !Current(deadlines_.top())) deadlines_.pop();
    if (!deadlines_.empty() && (!best || deadlines_.top().at < *best)) best = deadlines_.top().at;
    return best;
}

// ---- views ----

ServerCore::RoomState* ServerCore::RoomOf(const Conn& c, Member** member) {
    // Cleared first, so each early return leaves the caller with null. The room can be found
    // without the member, which is why callers that need both check both.
    if (member) *member = nullptr;
    if (c.room.empty()) return nullptr;
    auto s = rooms_.find(c.scope);
    if (s == rooms_.end()) return nullptr;
    auto r = s->second.find(c.room);
    if (r == s->second.end()) return nullptr;
    if (member) {
        auto m = r->second.members.find(c.actor);
        if (m != r->second.members.end()) *member = &m->second;
    }
    return &r->second;
}

wire::PlayerData ServerCore::PlayerOf(const RoomState& room, const Member& m, bool forSelf) const {
    wire::PlayerData p;
    p.actor = m.actor;
    p.nick = m.nick;
    // Others see the user id when the room publishes it; the player itself gets it regardless.
    p.userId = forSelf || room.options.PublishUserId ? m.userId : std::string();
    p.inactive = !m.active;
    p.props = m.props;
    return p;
}

wire::RoomData ServerCore::Snapshot(const RoomState& room, int you) const {
    wire::RoomData d;
    d.name = room.name;
    d.isOpen = room.options.IsOpen;
    d.isVisible = room.options.IsVisible;
    d.maxPlayers = room.options.MaxPlayers;
    d.playerTtl = room.options.PlayerTtl;
    d.emptyRoomTtl = room.options.EmptyRoomTtl;
    d.publishUserId = room.options.PublishUserId;
    d.props = room.props;
    d.listed = room.options.CustomRoomPropertiesForLobby;
    for (const auto& [actor, m] : room.members) d.players.push_back(PlayerOf(room, m, actor == you));
    d.master = room.master;
    d.you = you;
    d.scene = room.scene;
    return d;
}

RoomInfo ServerCore::InfoOf(const RoomState& room) const {
    RoomInfo info;
    info.Name = room.name;
    info.IsOpen = room.options.IsOpen;
    info.IsVisible = room.options.IsVisible;
    info.MaxPlayers = room.options.MaxPlayers;
    // Inactive members are left out, so a room can be full while its count is below MaxPlayers.
    for (const auto& [actor, m] : room.members) info.PlayerCount += m.active ? 1 : 0;
    for (const auto& key : room.options.CustomRoomPropertiesForLobby) {
        auto it = room.props.find(key);
        if (it != room.props.end()) info.CustomProperties[key] = it->second;
    }
    return info;
}

void ServerCore::PublishRoom(const std::string& scope, RoomState& room, bool removed) {
    bool show = !removed && room.options.IsVisible;
    // The listed flag records whether the lobby has been shown this room. A hidden room it does
    // not know needs no message, and hiding a known one sends a single removal.
    if (!show && !room.listed) return;
    RoomInfo info;
    if (show) {
        info = InfoOf(room);
    } else {
        info.Name = room.name;
        info.RemovedFromList = true;
    }
    room.listed = show;
    wire::EvRoomList ev;
    ev.rooms.push_back(std::move(info));
    // Encoded once and reused for each listener.
    auto frame = wire::Encode(ev);
    if (auto sc = scopes_.find(scope); sc != scopes_.end())
        for (ConnId id : sc->second.lobby) out_.Send(id, frame);
}

LobbyStatistics ServerCore::StatsOf(const std::string& scope) const {
    LobbyStatistics s;
    // Uses find, so asking about an unknown scope does not create it. With 5 players of whom 3 are
    // in rooms, 2 count as on the master.
    if (auto sc = scopes_.find(scope); sc != scopes_.end()) {
        s.CountOfPlayers = sc->second.players;
        s.CountOfPlayersInRooms = sc->second.inRooms;
        s.CountOfPlayersOnMaster = sc->second.players - sc->second.inRooms;
    }
    auto it = rooms_.find(scope);
    s.CountOfRooms = it == rooms_.end() ? 0 : static_cast<int>(it->second.size());
    return s;
}

void ServerCore::PublishStats(const std::string& scope) {
    if (options_.statsInterval > 0) {
        auto at = statsSentAt_.find(scope);
        // Limits each scope to one update per interval. With an interval of 5 and the last update
        // at 10, a change at 12 is marked pending, and Advance sends the counts as they stand at
        // 15.
        if (at != statsSentAt_.end() && now_ < at->second + options_.statsInterval) {
            statsPending_.insert(scope);
            return;
        }
        statsSentAt_[scope] = now_;
    }
    SendStats(scope);
}

void ServerCore::SendStats(const std::string& scope) {
    LobbyStatistics s = StatsOf(scope);
    auto it = sentStats_.find(scope);
    // Changes that cancel out, such as a join and a leave within one interval, send nothing.
    if (it != sentStats_.end() && it->second == s) return;
    sentStats_[scope] = s;
    auto frame = wire::Encode(wire::EvStats{s});
    if (auto sc = scopes_.find(scope); sc != scopes_.end())
        for (ConnId id : sc->second.outside) out_.Send(id, frame);
}

// Returns copied facts of the first room with this name. Scopes can each have a room of the same
// name, and then the first scope in the table wins.
std::optional<ServerCore::RoomFacts> ServerCore::FindRoom(const std::string& name) const {
    for (const auto& [scope, rooms] : rooms_) {
        auto it = rooms.find(name);
        if (it == rooms.end()) continue;
        const RoomState& room = it->second;
        RoomFacts f;
        f.name = room.name;
        for (const auto& [actor, m] : room.members) {
            (m.active ? f.activePlayers : f.inactivePlayers)++;
            f.actors.push_back(actor);
        }
        f.master = room.master;
        f.isOpen = room.options.IsOpen;
        f.isVisible = room.options.IsVisible;
        f.maxPlayers = room.options.MaxPlayers;
        f.props = room.props;
        f.scene = room.scene;
        f.kicked = room.kicked;
        return f;
    }
    return std::nullopt;
}

std::vector<std::string> ServerCore::RoomNames() const {
    std::vector<std::string> out;
    for (const auto& [scope, rooms] : rooms_)
        for (const auto& [name, room] : rooms) out.push_back(name);
    return out;
}

// ---- output ----

void ServerCore::Send(ConnId conn, const wire::Message& m) { out_.Send(conn, wire::Encode(m)); }

void ServerCore::SendToMembers(const RoomState& room, const wire::Message& m, int except) {
    auto frame = wire::Encode(m);
    // Inactive members have no connection and are skipped; they catch up through the snapshot when
    // they rejoin.
    for (const auto& [actor, member] : room.members)
        if (member.active && member.conn && actor != except) out_.Send(member.conn, frame);
}

void ServerCore::Warn(const std::string& what) const { engine::Debug::LogWarning("net service: " + what); }

}  // namespace net
