#pragma once
// The messages between a chat client and the service and their frame form (JSON text). The same
// frames cross an in-process link or a socket, so a client cannot tell which serves it.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/chat/Records.h"

namespace chat::wire {

// ---- client to service; every request travels with a request id that a refusal names ----
struct OpAuth {
    std::string appId;
    std::string token;  // the backend session token: the service takes the user from it
};
struct OpSetUserName {
    std::string name;
};
struct OpCreateChannel {
    std::string channel;
};
struct OpJoinChannel {
    std::string channel;
};
struct OpLeaveChannel {
    std::string channel;
};
struct OpLine {
    std::string channel;
    std::string content;
};
struct OpWhisper {
    std::string recipient;
    std::string content;
    MetadataList metadata;
};
struct OpChannelHistory {
    std::string channel;
    std::int32_t limit = 100;
};
struct OpWhisperHistory {
    std::string user;
    bool onlyNew = false;
};
struct OpChannelInfo {
    std::string channel;
};
struct OpAddToGroup {
    std::string group;
    std::vector<std::string> users;
    bool ack = false;
};
struct OpRemoveFromGroup {
    std::string group;
    std::vector<std::string> users;
};
struct OpSubscribe {
    std::string subject;
    std::int32_t mask = 0;
};
struct OpUserInfos {
    std::string group;
};
struct OpSetMetadata {
    MetadataList entries;  // always the own user's
};
// Administrators only. An empty channel means the whole service (ban, silence).
struct OpModerate {
    enum class Action : std::int32_t { Kick = 0, Ban = 1, Unban = 2, Silence = 3, Unsilence = 4 };
    Action action = Action::Kick;
    std::string channel;
    std::string user;
};

// ---- service to client ----
struct EvWelcome {
    std::string userId;     // the authenticated user
    std::string displayId;  // the service's name for this connection
    std::vector<ChannelInfo> channels;
};
struct EvAuthFailed {
    std::string reason;
};
struct EvUserName {
    std::string name;
};
struct EvJoin {
    std::string channel;
    bool ok = false;
    std::string reason;
    bool silenced = false;
};
struct EvLeave {
    std::string channel;
    bool ok = false;
    std::string reason;
};
struct EvCreate {
    std::string channel;
    bool ok = false;
    std::string reason;
};
struct EvLine {
    ChatMessage message;
};
struct EvWhisper {
    Whisper whisper;
};
struct EvChannelHistory {
    std::string channel;
    std::vector<ChatMessage> messages;
};
struct EvWhisperHistory {
    std::string user;
    std::vector<Whisper> whispers;
};
struct EvChannelInfo {
    std::string channel;
    bool ok = false;
    std::string reason;
    std::vector<std::string> members;
};
struct EvUserInfos {
    std::string group;
    std::vector<UserInfo> users;
};
struct EvUserEvent {
    UserEvent event;
};
struct EvSetMetadata {
    bool ok = false;
};
struct EvSilence {
    std::string channel;
    bool on = false;
};
struct EvBan {
    std::string channel;  // empty: the whole service
};
struct EvKick {
    std::string channel;
};
struct EvRefused {
    std::uint32_t rid = 0;
    std::string op;  // the request's kind name
    std::string reason;
};

using Request = std::variant<OpAuth, OpSetUserName, OpCreateChannel, OpJoinChannel, OpLeaveChannel, OpLine, OpWhisper,
                             OpChannelHistory, OpWhisperHistory, OpChannelInfo, OpAddToGroup, OpRemoveFromGroup,
                             OpSubscribe, OpUserInfos, OpSetMetadata, OpModerate>;
using Event = std::variant<EvWelcome, EvAuthFailed, EvUserName, EvJoin, EvLeave, EvCreate, EvLine, EvWhisper,
                           EvChannelHistory, EvWhisperHistory, EvChannelInfo, EvUserInfos, EvUserEvent, EvSetMetadata,
                           EvSilence, EvBan, EvKick, EvRefused>;

struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> EncodeRequest(std::uint32_t rid, const Request& r);
std::vector<std::uint8_t> EncodeEvent(const Event& e);
// Throw DecodeError for a frame that is not one message of a known kind with its fields.
Request DecodeRequest(const std::vector<std::uint8_t>& frame, std::uint32_t& rid);
Event DecodeEvent(const std::vector<std::uint8_t>& frame);

const char* KindName(const Request& r);
const char* KindName(const Event& e);

}  // namespace chat::wire
