#pragma once
// The chat service's logic, apart from how frames travel: sign-in by backend session token,
// channels with history, whispers with history, personal groups with presence events, user
// metadata and moderation. One call at a time (the owner serialises); everything it says goes
// out through Output in the order it happened.
//
// Who may do what is decided here from the Directory: the sender of every line and whisper is the
// user the token authenticated; a group channel (prefix + backend group id) is open to the
// group's members only; a whisper between players where one banned the other, and a muted
// player's chat whisper, are refused; presence and metadata of a user reach only its confirmed
// friends; moderation is for administrators.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/chat/Directory.h"
#include "platform/chat/Protocol.h"

namespace chat {

using ConnId = std::uint64_t;

struct ServiceOptions {
    std::vector<std::string> defaultChannels{"Global"};  // joined by every user, in every welcome
    std::string groupChannelPrefix = "GGG-";              // + backend group id: members only
    std::size_t channelHistoryKept = 500;
    std::size_t channelHistoryPage = 100;  // most lines one history answer holds
    std::size_t whisperHistoryKept = 1000;  // per recipient
    std::size_t whisperHistoryPage = 500;   // newest whispers in the answer to a history request
    // A whisper carrying one of these metadata keys is control traffic (a notice, an invitation),
    // not chat, and passes a chat mute.
    std::vector<std::string> controlMetadataKeys{"Action"};
    // Milliseconds since the Unix epoch, UTC; the system clock when empty.
    std::function<std::int64_t()> clock;
    std::uint64_t seed = 0;  // message ids; 0: from the system's random device
};

class ServiceCore {
public:
    class Output {
    public:
        virtual ~Output() = default;
        virtual void Send(ConnId conn, std::vector<std::uint8_t> frame) = 0;
        // The service ends the connection; the client is told why.
        virtual void Close(ConnId conn, CloseReason reason) = 0;
    };

    ServiceCore(Output& out, Directory& directory, ServiceOptions options = {});

    ConnId Open();
    void Receive(ConnId conn, const std::vector<std::uint8_t>& frame);
    // The connection is gone without a word to the client.
    void Lost(ConnId conn);
    // The service ends the connection and tells the client.
    void Drop(ConnId conn, CloseReason reason);

    // ---- facts ----
    std::size_t ConnectionCount() const { return conns_.size(); }
    bool IsOnline(const std::string& user) const;
    std::vector<std::string> ChannelMembers(const std::string& channel) const;
    std::vector<ChatMessage> ChannelHistory(const std::string& channel) const;
    std::optional<std::string> UserOf(ConnId conn) const;

private:
    struct Conn {
        ConnId id = 0;
        std::string user;  // empty until authenticated
    };
    struct User {
        std::string id;
        std::set<ConnId> conns;
        std::set<std::string> channels;
        std::map<std::string, std::set<std::string>> groups;  // personal groups
        std::map<std::string, int> subscriptions;              // subject -> event mask
        MetadataList metadata;
        std::int64_t lastSeen = 0;
        std::deque<Whisper> whispers;  // addressed to this user, oldest first
        bool banned = false;
        bool silenced = false;  // service-wide
    };
    struct Channel {
        std::string name;
        bool isDefault = false;
        std::set<std::string> members, banned, silenced;
        std::deque<ChatMessage> history;
    };

    void Handle(Conn& c, std::uint32_t rid, const wire::OpAuth& op);
    void Handle(User& u, Conn& c, std::uint32_t rid, const wire::OpSetUserName& op);
    void Handle(User& u, Conn& c, std::uint32_t rid, const wire::OpCreateChannel& op);
    void Handle(User& u, Conn& c, std::uint32_t rid, const wire::OpJoinChannel& op);
    void Handle(User& u, Conn& c, std::uint32_t rid, const wire::OpLeaveChannel& op);
    void Handle(User& u, Conn& c, std::uint32_t rid, const wire::OpLine& op);
    void Handle(User& u, Conn& c, std::uint32_t rid, const wire::OpWhisper& op);
    void Handle(User& u, Conn& c, std::uint32_t rid, const wire::OpChannelHistory& op);
    void Handle(User& u, Conn& c, std::uint32_t rid, const wire::OpWhisperHistory& op);
    void Handle(User& u, Conn& c, std::uint32_t rid, const wire::OpChannelInfo& op);
    void Handle(User& u, Conn& c, std::uint32_t rid, const wire::OpAddToGroup& op);
    void Handle(User& u, Conn& c, std::uint32_t rid, const wire::OpRemoveFromGroup& op);
    void Handle(User& u, Conn& c, std::uint32_t rid, const wire::OpSubscribe& op);
    void Handle(User& u, Conn& c, std::uint32_t rid, const wire::OpUserInfos& op);
    void Handle(User& u, Conn& c, std::uint32_t rid, const wire::OpSetMetadata& op);
    void Handle(User& u, Conn& c, std::uint32_t rid, const wire::OpModerate& op);
    void Handle(User& u, Conn& c, std::uint32_t rid, const wire::OpAuth& op);

    // Why the user may not be in the channel now; nothing when it may.
    std::optional<std::string> MayBeIn(const User& u, const std::string& channel);
    // A member who no longer may be in a group channel is taken out of it.
    bool CheckMembership(User& u, Channel& ch);
    Channel& ChannelNamed(const std::string& name);
    bool IsGroupChannel(const std::string& name) const;
    bool IsDefault(const std::string& name) const;
    void Forget(ConnId conn);
    void Presence(User& u, int kind);
    void Refuse(Conn& c, std::uint32_t rid, const char* op, const std::string& reason);
    void SendTo(ConnId conn, const wire::Event& e);
    void SendToUser(const User& u, const wire::Event& e);
    std::int64_t Stamp();
    std::int64_t Clock() const;
    std::string NewId();

    Output& out_;
    Directory& dir_;
    ServiceOptions options_;
    std::map<ConnId, Conn> conns_;
    std::map<std::string, User> users_;
    std::map<std::string, Channel> channels_;
    ConnId nextConn_ = 0;
    std::int64_t lastStamp_ = 0;
    std::mt19937_64 random_;
};

}  // namespace chat
