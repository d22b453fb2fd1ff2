#pragma once
// What the chat service carries: chat lines, whispers with metadata, user information and user
// events. Times are milliseconds since the Unix epoch, UTC, stamped by the service.
#include <cstdint>
#include <string>
#include <vector>

namespace chat {

struct MetadataEntry {
    std::string Key;
    std::string Value;
    bool operator==(const MetadataEntry&) const = default;
};
using MetadataList = std::vector<MetadataEntry>;

// A line in a channel. Sender is the user the service authenticated, never a field of the request.
struct ChatMessage {
    std::string Id;  // lower-case GUID, the same live and in history
    std::string Channel;
    std::string Sender;
    std::string Content;
    std::int64_t SentAt = 0;
};

struct Whisper {
    std::string Id;
    std::string Sender;
    std::string Recipient;
    std::string Content;
    MetadataList Metadata;
    std::int64_t SentAt = 0;
    bool IsNew = false;  // set on live delivery, clear when it comes from history
};

struct ChannelInfo {
    std::string Name;
    bool IsMember = false;   // the user already belongs to it
    bool IsDefault = false;  // every user joins it
    bool Silenced = false;   // the user may not send lines in it
};

struct UserInfo {
    std::string Name;
    std::int64_t LastSeen = 0;
    bool Online = false;
    MetadataList Metadata;
};

// Kinds of user events. They double as subscription flags: a mask covers a kind when every bit
// of the kind is in the mask (11 covers all three).
enum EventKind : int { MetadataUpdated = 2, UserConnected = 8, UserDisconnected = 9 };
inline bool MaskCovers(int mask, int kind) { return kind != 0 && (mask & kind) == kind; }

// Something a user of a personal group did, sent to the group's owner.
struct UserEvent {
    std::string Subject;  // the personal group
    std::string User;
    int Kind = 0;
    std::int64_t At = 0;
    MetadataList Metadata;  // the user's whole metadata, for MetadataUpdated
};

// Length limits in characters (code points); longer texts are neither sent nor accepted.
inline constexpr std::size_t MaxWhisperLength = 1024;
inline constexpr std::size_t MaxLineLength = 16384;
std::size_t CharacterCount(const std::string& utf8);

// Why a connection ended.
enum class CloseReason {
    None,
    ClientInitiated,
    ConnectionLost,        // the link died or the service dropped the client
    ServerShutdown,
    AuthenticationFailed,  // no valid backend session behind the token
    Banned,                // banned from the whole service
    NoChannels,            // the welcome offered nothing to join
};
const char* ToString(CloseReason r);

}  // namespace chat
