/*
 * Converts requests and events between their variant types and JSON bytes. A frame is an object
 * with the kind name under k and the fields under b; requests also carry their id under r.
 * Encoding takes the name from the variant index, and decoding searches the same name table to get
 * the index back and builds that alternative. The order of each table must therefore match the
 * order of its variant's alternatives.
 */
#include "platform/chat/Protocol.h"

#include <array>

#include <nlohmann/json.hpp>

namespace chat {

// The member names double as JSON keys, so renaming a field changes the wire format. A key missing
// from the input keeps the value of a default-constructed object, while a value of the wrong type
// throws.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(MetadataEntry, Key, Value)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ChatMessage, Id, Channel, Sender, Content, SentAt)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Whisper, Id, Sender, Recipient, Content, Metadata, SentAt, IsNew)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ChannelInfo, Name, IsMember, IsDefault, Silenced)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(UserInfo, Name, LastSeen, Online, Metadata)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(UserEvent, Subject, User, Kind, At, Metadata)

namespace wire {

// Requests and events follow the same rule: a field added later is simply defaulted when the other
// side does not send it, and unknown keys are ignored.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(OpAuth, appId, token)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(OpSetUserName, name)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(OpCreateChannel, channel)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(OpJoinChannel, channel)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(OpLeaveChannel, channel)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(OpLine, channel, content)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(OpWhisper, recipient, content, metadata)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(OpChannelHistory, channel, limit)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(OpWhisperHistory, user, onlyNew)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(OpChannelInfo, channel)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(OpAddToGroup, group, users, ack)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(OpRemoveFromGroup, group, users)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(OpSubscribe, subject, mask)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(OpUserInfos, group)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(OpSetMetadata, entries)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(OpModerate, action, channel, user)

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EvWelcome, userId, displayId, channels)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EvAuthFailed, reason)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EvUserName, name)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EvJoin, channel, ok, reason, silenced)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EvLeave, channel, ok, reason)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EvCreate, channel, ok, reason)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EvLine, message)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EvWhisper, whisper)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EvChannelHistory, channel, messages)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EvWhisperHistory, user, whispers)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EvChannelInfo, channel, ok, reason, members)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EvUserInfos, group, users)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EvUserEvent, event)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EvSetMetadata, ok)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EvSilence, channel, on)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EvBan, channel)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EvKick, channel)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EvRefused, rid, op, reason)

namespace {

// Kind names by variant index: append new kinds at the end of both.
constexpr std::array<const char*, std::variant_size_v<Request>> kRequestNames = {
    "Auth",         "SetUserName",  "CreateChannel", "JoinChannel",    "LeaveChannel", "Line",
    "Whisper",      "ChannelHistory", "WhisperHistory", "ChannelInfo", "AddToGroup",   "RemoveFromGroup",
    "Subscribe",    "UserInfos",    "SetMetadata",   "Moderate"};
// The array is sized from the variant, so a surplus name fails to compile, but a kind added
// without a name would leave a null entry at the end.
constexpr std::array<const char*, std::variant_size_v<Event>> kEventNames = {
    "Welcome",     "AuthFailed", "UserName",  "Join",        "Leave",   "Create", "Line",  "Whisper",     "ChannelHistory",
    "WhisperHistory", "ChannelInfo", "UserInfos", "UserEvent", "SetMetadata", "Silence", "Ban", "Kick", "Refused"};

// Bridges a run-time index to a compile-time type by trying I = 0, 1, 2 and so on. For index 3 of
// Request the first three calls pass it on, and the fourth reads the body as the fourth
// alternative.
template <class V, std::size_t I = 0>
V FromIndex(std::size_t index, const nlohmann::json& body) {
    if constexpr (I < std::variant_size_v<V>) {
        if (index == I) return V(std::in_place_index<I>, body.get<std::variant_alternative_t<I, V>>());
        return FromIndex<V, I + 1>(index, body);
    } else {
        // Reached only when the index is past the last alternative; it also ends the template
        // recursion.
        throw DecodeError("unknown kind");
    }
}

template <class V, std::size_t N>
std::size_t IndexOf(const std::array<const char*, N>& names, const std::string& kind) {
    for (std::size_t i = 0; i < N; ++i)
        if (kind == names[i]) return i;
    // Names match exactly, including case. The error carries the received name so that a log shows
    // what came in.
    throw DecodeError("unknown kind \"" + kind + "\"");
}

std::vector<std::uint8_t> Bytes(const nlohmann::json& j) {
    // The library's dump throws on strings that are not valid UTF-8, so encoding can fail on such
    // text.
    std::string s = j.dump();
    return {s.begin(), s.end()};
}

nlohmann::json Parse(const std::vector<std::uint8_t>& frame) {
    // The final false makes bad syntax come back as a discarded value instead of an exception.
    nlohmann::json j = nlohmann::json::parse(frame.begin(), frame.end(), nullptr, false);
    // The order matters: each key is known to exist before it is indexed, and the object test
    // comes before both. After this check callers can read k as a string and b as an object
    // without further tests.
    if (j.is_discarded() || !j.is_object() || !j.contains("k") || !j["k"].is_string() || !j.contains("b") ||
        !j["b"].is_object())
        throw DecodeError("not a chat frame");
    return j;
}

}  // namespace

// Joining lobby with id 7 becomes {"b":{"channel":"lobby"},"k":"JoinChannel","r":7}; the library
// sorts keys, and readers look them up by name, so their order carries no meaning.
std::vector<std::uint8_t> EncodeRequest(std::uint32_t rid, const Request& r) {
    nlohmann::json j;
    j["k"] = KindName(r);
    j["r"] = rid;
    std::visit([&](const auto& op) { j["b"] = op; }, r);
    return Bytes(j);
}

// Events have no id of their own; a refusal names the request it answers through the rid field in
// its body.
std::vector<std::uint8_t> EncodeEvent(const Event& e) {
    nlohmann::json j;
    j["k"] = KindName(e);
    std::visit([&](const auto& ev) { j["b"] = ev; }, e);
    return Bytes(j);
}

Request DecodeRequest(const std::vector<std::uint8_t>& frame, std::uint32_t& rid) {
    nlohmann::json j = Parse(frame);
    try {
        // A missing id reads as 0. It is set before the kind is looked up, so the caller has it
        // even when an unknown kind makes this throw; a frame that fails Parse leaves it
        // untouched.
        rid = j.value("r", 0u);
        return FromIndex<Request>(IndexOf<Request>(kRequestNames, j["k"].get<std::string>()), j["b"]);
    } catch (const nlohmann::json::exception& e) {
        // Library errors, such as text where a number belongs, are rethrown as DecodeError so that
        // callers need to catch only one type.
        throw DecodeError(e.what());
    }
}

Event DecodeEvent(const std::vector<std::uint8_t>& frame) {
    nlohmann::json j = Parse(frame);
    try {
        // The kind is looked up among event names only. Some names, such as Whisper, exist in both
        // tables, so the caller must know which direction a frame travelled.
        return FromIndex<Event>(IndexOf<Event>(kEventNames, j["k"].get<std::string>()), j["b"]);
    } catch (const nlohmann::json::exception& e) {
        throw DecodeError(e.what());
    }
}

// The index needs no range check, because the table has one slot per alternative of the variant.
const char* KindName(const Request& r) { return kRequestNames[r.index()]; }
const char* KindName(const Event& e) { return kEventNames[e.index()]; }

}  // namespace wire
}  // namespace chat
