/*
 * Turns messages into byte frames and back. A frame is one byte with the message's index in the
 * variant, followed by its fields. Encode visits the message and Decode picks its type from that
 * byte, and both then go through the same Fields overload, one with Out as the visitor and the
 * other with In. Since a single list serves both directions, writing and reading keep the same
 * field order. Nested structs, lists and optionals come back to the visitor, which calls itself on
 * their parts.
 */
#include "platform/net/Protocol.h"

#include <concepts>
#include <iterator>
#include <type_traits>

#include "platform/net/ByteReader.h"
#include "platform/net/ByteWriter.h"

namespace net::wire {

namespace {

// Drops const before comparing, so one field list accepts the const message being written and the
// mutable one being read.
template <class S, class T>
concept Of = std::same_as<std::remove_const_t<S>, T>;

// Field lists, shared by writing and reading.
template <class S, class A> requires Of<S, RoomOptions>
void Fields(S& s, A& a) {
    // The comma operator runs these calls from left to right, so this order is the byte order. No
    // names or tags are written, so both ends must have the same list: moving or inserting a field
    // changes how everything after it is read.
    a(s.MaxPlayers), a(s.IsVisible), a(s.IsOpen), a(s.PlayerTtl), a(s.EmptyRoomTtl), a(s.PublishUserId);
    a(s.CustomRoomProperties), a(s.CustomRoomPropertiesForLobby);
}
template <class S, class A> requires Of<S, RoomInfo>
void Fields(S& s, A& a) {
    a(s.Name), a(s.IsOpen), a(s.IsVisible), a(s.PlayerCount), a(s.MaxPlayers), a(s.RemovedFromList);
    a(s.CustomProperties);
}
template <class S, class A> requires Of<S, LobbyStatistics>
void Fields(S& s, A& a) {
    a(s.CountOfPlayers), a(s.CountOfPlayersOnMaster), a(s.CountOfPlayersInRooms), a(s.CountOfRooms);
}
template <class S, class A> requires Of<S, PlayerData>
void Fields(S& s, A& a) { a(s.actor), a(s.nick), a(s.userId), a(s.inactive), a(s.props); }
template <class S, class A> requires Of<S, RoomData>
void Fields(S& s, A& a) {
    a(s.name), a(s.isOpen), a(s.isVisible), a(s.maxPlayers), a(s.playerTtl), a(s.emptyRoomTtl);
    a(s.publishUserId), a(s.props), a(s.listed), a(s.players), a(s.master), a(s.you), a(s.scene);
}
template <class S, class A> requires Of<S, OpConnect>
void Fields(S& s, A& a) { a(s.appVersion), a(s.region), a(s.nick), a(s.userId); }
// These messages carry no data, so their whole frame is the kind byte.
template <class S, class A> requires(Of<S, OpJoinLobby> || Of<S, OpLeaveLobby> || Of<S, EvLobbyLeft> ||
                                     Of<S, EvLeftRoom> || Of<S, EvKicked>)
void Fields(S&, A&) {}
template <class S, class A> requires Of<S, OpCreateRoom>
void Fields(S& s, A& a) { a(s.name), a(s.options), a(s.playerProps), a(s.joinIfExists); }
template <class S, class A> requires Of<S, OpJoinRoom>
void Fields(S& s, A& a) { a(s.name), a(s.playerProps), a(s.rejoinOnly); }
template <class S, class A> requires Of<S, OpLeaveRoom>
void Fields(S& s, A& a) { a(s.becomeInactive); }
template <class S, class A> requires(Of<S, OpSetRoomProps> || Of<S, EvRoomProps>)
void Fields(S& s, A& a) { a(s.changes); }
template <class S, class A> requires Of<S, OpSetRoomOptions>
void Fields(S& s, A& a) { a(s.isOpen), a(s.isVisible), a(s.maxPlayers); }
template <class S, class A> requires(Of<S, OpSetPlayerProps> || Of<S, EvPlayerProps>)
void Fields(S& s, A& a) { a(s.actor), a(s.changes); }
template <class S, class A> requires Of<S, OpSetNick>
void Fields(S& s, A& a) { a(s.nick); }
template <class S, class A> requires Of<S, OpRpc>
void Fields(S& s, A& a) { a(s.name), a(s.target), a(s.targetActor), a(s.args); }
template <class S, class A> requires(Of<S, OpLoadScene> || Of<S, EvLoadScene>)
void Fields(S& s, A& a) { a(s.scene); }
template <class S, class A> requires(Of<S, OpSetMaster> || Of<S, EvMasterSwitched> || Of<S, EvPlayerRemoved> ||
                                     Of<S, OpKickPlayer>)
void Fields(S& s, A& a) { a(s.actor); }
template <class S, class A> requires Of<S, EvConnected>
void Fields(S& s, A& a) { a(s.userId), a(s.stats); }
template <class S, class A> requires(Of<S, EvLobbyJoined> || Of<S, EvRoomList>)
void Fields(S& s, A& a) { a(s.rooms); }
template <class S, class A> requires Of<S, EvStats>
void Fields(S& s, A& a) { a(s.stats); }
// A refusal carries a room as well, left at its default values, so the layout does not depend on
// ok.
template <class S, class A> requires Of<S, EvJoinResult>
void Fields(S& s, A& a) { a(s.create), a(s.ok), a(s.created), a(s.code), a(s.message), a(s.room); }
template <class S, class A> requires Of<S, EvPlayerJoined>
void Fields(S& s, A& a) { a(s.player); }
template <class S, class A> requires Of<S, EvPlayerLeft>
void Fields(S& s, A& a) { a(s.actor), a(s.inactive); }
template <class S, class A> requires Of<S, EvRoomOptions>
void Fields(S& s, A& a) { a(s.isOpen), a(s.isVisible), a(s.maxPlayers); }
template <class S, class A> requires Of<S, EvPlayerNick>
void Fields(S& s, A& a) { a(s.actor), a(s.nick); }
template <class S, class A> requires Of<S, EvRpc>
void Fields(S& s, A& a) { a(s.sender), a(s.name), a(s.args); }

// Writes whatever a field list passes to it. The plain overloads end the recursion, while the
// templates below break a value into parts. Strings and tables are classes too, but their exact
// non-template overloads win over the struct template.
struct Out {
    ByteWriter& w;
    void operator()(bool v) { w.Bool(v); }
    void operator()(std::int32_t v) { w.I32(v); }
    void operator()(const std::string& v) { w.Str(v); }
    void operator()(const Value& v) { w.Val(v); }
    void operator()(const Hashtable& v) { w.Table(v); }
    template <class E> requires std::is_enum_v<E>
    void operator()(const E& e) { w.I32(static_cast<std::int32_t>(e)); }
    template <class T>
    void operator()(const std::optional<T>& o) {
        // A flag comes first and the value follows when there is one, so an unset optional is told
        // apart from one holding false or 0.
        w.Bool(o.has_value());
        if (o) (*this)(*o);
    }
    template <class T>
    void operator()(const std::vector<T>& v) {
        // The element count goes ahead of the elements, as the reader needs it to know where the
        // list ends.
        w.U32(static_cast<std::uint32_t>(v.size()));
        for (const auto& x : v) (*this)(x);
    }
    template <class T> requires std::is_class_v<T>
    void operator()(const T& s) { Fields(s, *this); }
};

// The mirror of Out: each overload must take exactly the bytes its counterpart wrote, or the
// fields after it are read from the wrong place.
struct In {
    ByteReader& r;
    void operator()(bool& v) { v = r.Bool(); }
    void operator()(std::int32_t& v) { v = r.I32(); }
    void operator()(std::string& v) { v = r.Str(); }
    void operator()(Value& v) { v = r.Val(); }
    void operator()(Hashtable& v) { v = r.Table(); }
    // The number is cast without a range check, so a value outside the enum can get through and
    // has to be handled where it is used.
    template <class E> requires std::is_enum_v<E>
    void operator()(E& e) { e = static_cast<E>(r.I32()); }
    template <class T>
    void operator()(std::optional<T>& o) {
        // Clears an old value, so a false flag leaves the optional empty.
        o.reset();
        if (r.Bool()) {
            T v{};
            (*this)(v);
            o = std::move(v);
        }
    }
    template <class T>
    void operator()(std::vector<T>& v) {
        std::uint32_t n = r.Count(1);
        v.clear();
        v.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            T x{};
            (*this)(x);
            v.push_back(std::move(x));
        }
    }
    template <class T> requires std::is_class_v<T>
    void operator()(T& s) { Fields(s, *this); }
};

// Turns a number known at run time into a type by trying the variant's indices in turn. For kind
// 1, index 0 does not match, then index 1 builds an OpJoinLobby, which has no fields to read.
template <std::size_t I = 0>
Message ReadKind(std::size_t kind, ByteReader& r) {
    if constexpr (I < std::variant_size_v<Message>) {
        if (kind == I) {
            std::variant_alternative_t<I, Message> m{};
            In in{r};
            Fields(m, in);
            return m;
        }
        return ReadKind<I + 1>(kind, r);
    } else {
        // Ends the recursion once the indices run out. With 32 message types, kinds 0 to 31 are
        // found and 32 lands here.
        throw DecodeError("unknown message kind " + std::to_string(kind));
    }
}

const char* const kKindNames[] = {
    "Connect",       "JoinLobby",  "LeaveLobby",     "CreateRoom",  "JoinRoom",     "LeaveRoom",
    "SetRoomProps",  "SetRoomOptions", "SetPlayerProps", "SetNick", "Rpc",          "LoadScene",
    "SetMaster",     "Connected",  "LobbyJoined",    "LobbyLeft",   "RoomList",     "Stats",
    "JoinResult",    "LeftRoom",   "PlayerJoined",   "PlayerLeft",  "PlayerRemoved", "MasterSwitched",
    "RoomProps",     "RoomOptions", "PlayerProps",   "PlayerNick",  "RpcEvent",     "LoadSceneEvent",
    "KickPlayer",    "Kicked",
};
// Compares the number of names, not their order: a name put in the wrong place still compiles and
// mislabels its kind.
static_assert(std::size(kKindNames) == std::variant_size_v<Message>);

}  // namespace

std::vector<std::uint8_t> Encode(const Message& m) {
    ByteWriter w;
    // One byte holds the kind, which leaves room for 256 message types.
    w.U8(static_cast<std::uint8_t>(m.index()));
    Out out{w};
    std::visit([&](const auto& msg) { Fields(msg, out); }, m);
    return w.Take();
}

Message Decode(const std::vector<std::uint8_t>& frame) {
    ByteReader r(frame);
    std::size_t kind = r.U8();
    Message m = ReadKind(kind, r);
    // Leftover bytes mean the two ends disagree about the layout, so the frame is refused although
    // its fields could be read.
    if (!r.AtEnd()) throw DecodeError(std::to_string(r.remaining()) + " trailing bytes after " + KindName(kind));
    return m;
}

const char* KindName(std::size_t kind) { return kind < std::size(kKindNames) ? kKindNames[kind] : "Unknown"; }

}  // namespace net::wire
