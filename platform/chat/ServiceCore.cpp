/*
 * Holds the chat state (connections, users, channels) and answers each decoded request by changing
 * it and sending events through Output. A connection starts without a user and gets nothing but
 * Auth accepted; after that Receive passes its requests to the Handle overload for their type.
 * Memberships, silences and whispers belong to the user, so several connections of one user share
 * them. The class takes no lock, so calls must come one at a time. Send is called while sets are
 * being walked, so an Output must queue and not call back in.
 */
#include "platform/chat/ServiceCore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/engine/Log.h"

namespace chat {

namespace {
void Warn(const std::string& what) { engine::Debug::LogWarning("chat service: " + what); }
}  // namespace

ServiceCore::ServiceCore(Output& out, Directory& directory, ServiceOptions options)
    : out_(out), dir_(directory), options_(std::move(options)) {
    // A nonzero seed makes the ids repeatable; zero draws the seed from two calls to the random
    // device.
    random_.seed(options_.seed ? options_.seed : (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}());
    // Created up front without members: the welcome offers them and users join by request.
    for (const auto& name : options_.defaultChannels) ChannelNamed(name).isDefault = true;
}

std::int64_t ServiceCore::Clock() const {
    if (options_.clock) return options_.clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Every stamp is later than the one before, even when the clock stands still or steps back.
std::int64_t ServiceCore::Stamp() {
    // After a stamp of 1000, a clock still at 1000 gives 1001, and one set back to 990 then gives
    // 1002.
    lastStamp_ = std::max(Clock(), lastStamp_ + 1);
    return lastStamp_;
}

std::string ServiceCore::NewId() {
    std::uint64_t hi = random_(), lo = random_();
    hi = (hi & ~0xF000ull) | 0x4000ull;                   // version 4
    lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // RFC 4122 variant
    // Room for 36 characters and the terminator. The third group begins with 4 and the fourth with
    // 8, 9, a or b.
    char buf[37];
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return buf;
}

ConnId ServiceCore::Open() {
    ConnId id = ++nextConn_;
    conns_[id] = Conn{id, {}};
    return id;
}

bool ServiceCore::IsGroupChannel(const std::string& name) const {
    const auto& p = options_.groupChannelPrefix;
    // The name must go on past the prefix, so the group id cut from it is not empty: with prefix
    // "g:", "g:7" counts and "g:" does not.
    return !p.empty() && name.size() > p.size() && name.compare(0, p.size(), p) == 0;
}

bool ServiceCore::IsDefault(const std::string& name) const {
    return std::find(options_.defaultChannels.begin(), options_.defaultChannels.end(), name) !=
           options_.defaultChannels.end();
}

// Finds or creates. An empty stored name marks a new entry, so callers must pass a name that is
// not empty.
ServiceCore::Channel& ServiceCore::ChannelNamed(const std::string& name) {
    Channel& ch = channels_[name];
    if (ch.name.empty()) {
        ch.name = name;
        ch.isDefault = IsDefault(name);
    }
    return ch;
}

void ServiceCore::SendTo(ConnId conn, const wire::Event& e) { out_.Send(conn, wire::EncodeEvent(e)); }

void ServiceCore::SendToUser(const User& u, const wire::Event& e) {
    auto frame = wire::EncodeEvent(e);
    for (ConnId c : u.conns) out_.Send(c, frame);
}

// Tells only the asking connection; rid lets the client match the refusal to its request.
void ServiceCore::Refuse(Conn& c, std::uint32_t rid, const char* op, const std::string& reason) {
    Warn(std::string(op) + " from " + (c.user.empty() ? "an unauthenticated connection" : c.user) + " refused: " +
         reason);
    SendTo(c.id, wire::EvRefused{rid, op, reason});
}

void ServiceCore::Receive(ConnId id, const std::vector<std::uint8_t>& frame) {
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    Conn& c = it->second;
    std::uint32_t rid = 0;
    wire::Request req;
    try {
        req = wire::DecodeRequest(frame, rid);
    } catch (const wire::DecodeError& e) {
        // The sender gets no answer and stays connected.
        Warn(std::string("malformed request dropped: ") + e.what());
        return;
    }
    if (c.user.empty()) {
        if (auto* auth = std::get_if<wire::OpAuth>(&req)) Handle(c, rid, *auth);
        else Refuse(c, rid, wire::KindName(req), "not signed in");
        return;
    }
    User& u = users_[c.user];
    std::visit([&](const auto& op) { Handle(u, c, rid, op); }, req);
}

// ---- sign-in ----

void ServiceCore::Handle(Conn& c, std::uint32_t, const wire::OpAuth& op) {
    auto who = dir_.Authenticate(op.token);
    if (!who || who->PlayerId.empty()) {
        Warn("sign-in refused: no live backend session behind the token");
        // Sent before Close so that the reason still arrives. The id is copied below because the
        // erase destroys c.
        SendTo(c.id, wire::EvAuthFailed{"invalid or expired session"});
        ConnId id = c.id;
        conns_.erase(id);
        out_.Close(id, CloseReason::AuthenticationFailed);
        return;
    }
    User& u = users_[who->PlayerId];
    u.id = who->PlayerId;
    // Tested before the connection is added to the user, so this sign-in does not show a banned
    // user as online.
    if (u.banned) {
        SendTo(c.id, wire::EvBan{});
        ConnId id = c.id;
        conns_.erase(id);
        out_.Close(id, CloseReason::Banned);
        return;
    }
    c.user = u.id;
    // Read before the insert: friends hear of the first connection only, not of a second one
    // beside it.
    bool first = u.conns.empty();
    u.conns.insert(c.id);
    u.lastSeen = Stamp();

    wire::EvWelcome welcome;
    welcome.userId = u.id;
    welcome.displayId = u.id + "#" + std::to_string(c.id);
    // A default channel the user also belongs to would otherwise be listed twice.
    std::set<std::string> listed;
    auto list = [&](const std::string& name) {
        if (!listed.insert(name).second) return;
        auto ch = channels_.find(name);
        bool member = u.channels.count(name) > 0;
        bool silenced = ch != channels_.end() && ch->second.silenced.count(u.id) > 0;
        welcome.channels.push_back({name, member, IsDefault(name), silenced || u.silenced});
    };
    for (const auto& name : options_.defaultChannels) list(name);
    // Walks a copy because the body erases from u.channels.
    for (const auto& name : std::set<std::string>(u.channels)) {
        if (IsGroupChannel(name) && MayBeIn(u, name)) {
            // The membership ended while the user was away.
            ChannelNamed(name).members.erase(u.id);
            u.channels.erase(name);
            continue;
        }
        list(name);
    }
    SendTo(c.id, welcome);
    if (first) Presence(u, UserConnected);
}

void ServiceCore::Handle(User&, Conn& c, std::uint32_t rid, const wire::OpAuth&) {
    Refuse(c, rid, "Auth", "already signed in");
}

void ServiceCore::Handle(User& u, Conn& c, std::uint32_t rid, const wire::OpSetUserName& op) {
    // The name others see as the sender is the authenticated id; no other name can be taken.
    if (op.name != u.id) {
        Refuse(c, rid, "SetUserName", "the user name is the signed-in player's id");
        return;
    }
    SendTo(c.id, wire::EvUserName{u.id});
}

// ---- channels ----

std::optional<std::string> ServiceCore::MayBeIn(const User& u, const std::string& channel) {
    // The result is the reason against, so nullopt means allowed. The channel need not exist yet.
    if (channel.empty()) return "no channel named";
    auto ch = channels_.find(channel);
    if (ch != channels_.end() && ch->second.banned.count(u.id)) return "banned from the channel";
    if (IsGroupChannel(channel)) {
        // With prefix "g:", channel "g:7" belongs to group "7"; an empty role there means no
        // entry.
        std::string group = channel.substr(options_.groupChannelPrefix.size());
        if (dir_.GroupRole(group, u.id).empty()) return "not a member of the group";
    }
    return std::nullopt;
}

// Asks the directory again about group channels, so a player who left the group loses the channel
// at the next line, history or info request. A lapsed membership is removed from both the channel
// and the user, because the two sets must agree.
bool ServiceCore::CheckMembership(User& u, Channel& ch) {
    if (!ch.members.count(u.id)) return false;
    if (!IsGroupChannel(ch.name) || !MayBeIn(u, ch.name)) return true;
    ch.members.erase(u.id);
    u.channels.erase(ch.name);
    return false;
}

void ServiceCore::Handle(User& u, Conn& c, std::uint32_t, const wire::OpCreateChannel& op) {
    if (auto why = MayBeIn(u, op.channel)) {
        SendTo(c.id, wire::EvCreate{op.channel, false, *why});
        return;
    }
    if (channels_.count(op.channel)) {
        SendTo(c.id, wire::EvCreate{op.channel, false, "the channel exists"});
        return;
    }
    // The creator is not made a member; it has to join.
    ChannelNamed(op.channel);
    SendTo(c.id, wire::EvCreate{op.channel, true, {}});
}

void ServiceCore::Handle(User& u, Conn& c, std::uint32_t, const wire::OpJoinChannel& op) {
    if (auto why = MayBeIn(u, op.channel)) {
        SendTo(c.id, wire::EvJoin{op.channel, false, *why, false});
        return;
    }
    // Joining creates a channel that does not exist, so no create is required first. Joining twice
    // changes nothing and is confirmed again.
    Channel& ch = ChannelNamed(op.channel);
    ch.members.insert(u.id);
    u.channels.insert(ch.name);
    // Every connection of the user hears the join: they share the membership.
    SendToUser(u, wire::EvJoin{ch.name, true, {}, ch.silenced.count(u.id) > 0 || u.silenced});
}

void ServiceCore::Handle(User& u, Conn& c, std::uint32_t, const wire::OpLeaveChannel& op) {
    auto it = channels_.find(op.channel);
    // erase returns how many it removed, so one call both tests and ends the membership.
    if (it == channels_.end() || !it->second.members.erase(u.id)) {
        SendTo(c.id, wire::EvLeave{op.channel, false, "not a member"});
        return;
    }
    u.channels.erase(op.channel);
    SendToUser(u, wire::EvLeave{op.channel, true, {}});
}

void ServiceCore::Handle(User& u, Conn& c, std::uint32_t rid, const wire::OpLine& op) {
    auto it = channels_.find(op.channel);
    if (it == channels_.end() || !CheckMembership(u, it->second)) {
        Refuse(c, rid, "Line", "not a member of " + op.channel);
        return;
    }
    Channel& ch = it->second;
    if (ch.silenced.count(u.id) || u.silenced) {
        Refuse(c, rid, "Line", "silenced");
        return;
    }
    if (op.content.empty() || CharacterCount(op.content) > MaxLineLength) {
        Refuse(c, rid, "Line", "empty or longer than " + std::to_string(MaxLineLength) + " characters");
        return;
    }
    ChatMessage m{NewId(), ch.name, u.id, op.content, Stamp()};
    // The oldest lines go once channelHistoryKept is passed; with 0 a line is still delivered but
    // not kept.
    ch.history.push_back(m);
    while (ch.history.size() > options_.channelHistoryKept) ch.history.pop_front();
    auto frame = wire::EncodeEvent(wire::EvLine{m});
    // The sender is a member too and gets its own line back, with the id and time the service gave
    // it.
    for (const auto& member : ch.members) {
        auto mu = users_.find(member);
        if (mu == users_.end()) continue;
        for (ConnId conn : mu->second.conns) out_.Send(conn, frame);
    }
}

void ServiceCore::Handle(User& u, Conn& c, std::uint32_t, const wire::OpChannelHistory& op) {
    auto it = channels_.find(op.channel);
    wire::EvChannelHistory answer{op.channel, {}};
    if (it != channels_.end() && CheckMembership(u, it->second)) {
        const auto& h = it->second.history;
        // A limit of zero or less gives no lines, and the page size caps the rest: with 250 lines
        // kept, a limit of 100 and a page of 50, from is 200 and the newest 50 go out, oldest
        // first.
        std::size_t limit = std::min<std::size_t>(op.limit > 0 ? static_cast<std::size_t>(op.limit) : 0,
                                                  options_.channelHistoryPage);
        std::size_t from = h.size() > limit ? h.size() - limit : 0;
        answer.messages.assign(h.begin() + static_cast<std::ptrdiff_t>(from), h.end());
    } else {
        // The answer below still goes out, empty, instead of a refusal.
        Warn("history of " + op.channel + " refused to " + u.id + ": not a member");
    }
    SendTo(c.id, answer);
}

void ServiceCore::Handle(User& u, Conn& c, std::uint32_t, const wire::OpChannelInfo& op) {
    auto it = channels_.find(op.channel);
    if (it == channels_.end() || !CheckMembership(u, it->second)) {
        SendTo(c.id, wire::EvChannelInfo{op.channel, false, "not a member", {}});
        return;
    }
    const auto& m = it->second.members;
    SendTo(c.id, wire::EvChannelInfo{op.channel, true, {}, {m.begin(), m.end()}});
}

// ---- whispers ----

void ServiceCore::Handle(User& u, Conn& c, std::uint32_t rid, const wire::OpWhisper& op) {
    if (op.recipient.empty() || op.content.empty()) {
        Refuse(c, rid, "Whisper", "no recipient or no text");
        return;
    }
    if (CharacterCount(op.content) > MaxWhisperLength) {
        Refuse(c, rid, "Whisper", "longer than " + std::to_string(MaxWhisperLength) + " characters");
        return;
    }
    // Whispers to oneself skip the directory, ban and mute tests.
    const bool self = op.recipient == u.id;
    if (!self && !dir_.Exists(op.recipient)) {
        Refuse(c, rid, "Whisper", "no such player");
        return;
    }
    if (!self && (dir_.HasBanned(op.recipient, u.id) || dir_.HasBanned(u.id, op.recipient))) {
        Refuse(c, rid, "Whisper", "a ban stands between the players");
        return;
    }
    // One metadata entry with a control key lets a muted player's whisper through; the ban test
    // above still applies.
    bool control = std::any_of(op.metadata.begin(), op.metadata.end(), [&](const MetadataEntry& e) {
        return std::find(options_.controlMetadataKeys.begin(), options_.controlMetadataKeys.end(), e.Key) !=
               options_.controlMetadataKeys.end();
    });
    if (!self && !control && (u.silenced || dir_.IsChatMuted(u.id))) {
        Refuse(c, rid, "Whisper", "muted");
        return;
    }
    // May create the record of a player who has never signed in, which is why the id is set; the
    // whisper then waits in the history.
    User& to = users_[op.recipient];
    to.id = op.recipient;
    Whisper w{NewId(), u.id, op.recipient, op.content, op.metadata, Stamp(), false};
    to.whispers.push_back(w);
    while (to.whispers.size() > options_.whisperHistoryKept) to.whispers.pop_front();
    // Set after the copy was stored, so history shows the whisper as not new. The sender gets no
    // copy unless it whispers to itself.
    w.IsNew = true;
    SendToUser(to, wire::EvWhisper{w});
}

void ServiceCore::Handle(User& u, Conn& c, std::uint32_t rid, const wire::OpWhisperHistory& op) {
    // A user reads only the whispers addressed to it.
    if (op.user != u.id) {
        Refuse(c, rid, "WhisperHistory", "only the own whispers can be read");
        return;
    }
    wire::EvWhisperHistory answer{u.id, {}};
    // With 120 whispers kept and a page of 50, from is 70; the newest page goes out, oldest first.
    std::size_t from = u.whispers.size() > options_.whisperHistoryPage ? u.whispers.size() - options_.whisperHistoryPage : 0;
    answer.whispers.assign(u.whispers.begin() + static_cast<std::ptrdiff_t>(from), u.whispers.end());
    SendTo(c.id, answer);
}

// ---- personal groups, presence and metadata ----

void ServiceCore::Handle(User& u, Conn& c, std::uint32_t rid, const wire::OpAddToGroup& op) {
    if (op.group.empty() || op.users.empty()) {
        Refuse(c, rid, "AddToGroup", "no group or no users");
        return;
    }
    // Success sends no answer. The ids are not checked against the directory here; friendship is
    // tested when something about them would be shown.
    auto& g = u.groups[op.group];
    for (const auto& id : op.users)
        if (!id.empty() && id != u.id) g.insert(id);
}

void ServiceCore::Handle(User& u, Conn& c, std::uint32_t rid, const wire::OpRemoveFromGroup& op) {
    auto it = u.groups.find(op.group);
    if (it == u.groups.end()) {
        Refuse(c, rid, "RemoveFromGroup", "no such group");
        return;
    }
    // An emptied group stays, so a later removal from it is not refused.
    for (const auto& id : op.users) it->second.erase(id);
}

void ServiceCore::Handle(User& u, Conn&, std::uint32_t, const wire::OpSubscribe& op) {
    // A new mask replaces the old one. The subject need not name an existing group: Presence looks
    // it up by group name when something happens.
    if (op.mask == 0) u.subscriptions.erase(op.subject);
    else u.subscriptions[op.subject] = op.mask;
}

void ServiceCore::Handle(User& u, Conn& c, std::uint32_t, const wire::OpUserInfos& op) {
    wire::EvUserInfos answer{op.group, {}};
    auto g = u.groups.find(op.group);
    if (g != u.groups.end())
        for (const auto& id : g->second) {
            // Adding someone to a group shows nothing of them to a player who is not their friend.
            if (!dir_.AreFriends(u.id, id)) continue;
            auto other = users_.find(id);
            // A friend without a record here is reported offline with LastSeen 0.
            UserInfo info{id, 0, false, {}};
            if (other != users_.end()) {
                info.Online = !other->second.conns.empty();
                // An online user is seen now, however long it has been quiet.
                info.LastSeen = info.Online ? std::max(Clock(), other->second.lastSeen) : other->second.lastSeen;
                info.Metadata = other->second.metadata;
            }
            answer.users.push_back(std::move(info));
        }
    SendTo(c.id, answer);
}

void ServiceCore::Handle(User& u, Conn& c, std::uint32_t, const wire::OpSetMetadata& op) {
    for (const auto& e : op.entries) {
        // Merges by key: keys not named in the request keep their values, and nothing here removes
        // a key.
        auto it = std::find_if(u.metadata.begin(), u.metadata.end(), [&](const MetadataEntry& m) { return m.Key == e.Key; });
        if (it != u.metadata.end()) it->Value = e.Value;
        else u.metadata.push_back(e);
    }
    u.lastSeen = Stamp();
    SendTo(c.id, wire::EvSetMetadata{true});
    Presence(u, MetadataUpdated);
}

// Tells every online friend who follows the user through one of its personal groups.
void ServiceCore::Presence(User& u, int kind) {
    for (auto& [id, watcher] : users_) {
        if (id == u.id || watcher.conns.empty()) continue;
        for (const auto& [group, members] : watcher.groups) {
            if (!members.count(u.id)) continue;
            auto sub = watcher.subscriptions.find(group);
            // Kinds share bits: mask 9 covers connected (8) as well as disconnected (9), while
            // mask 8 covers only connected.
            if (sub == watcher.subscriptions.end() || !MaskCovers(sub->second, kind)) continue;
            // Asked last, after the tests that need no directory call.
            if (!dir_.AreFriends(id, u.id)) continue;
            // lastSeen serves as the event's time, so callers stamp it first. A watcher who has
            // the user in two subscribed groups gets one event for each.
            UserEvent ev{group, u.id, kind, u.lastSeen, kind == MetadataUpdated ? u.metadata : MetadataList{}};
            SendToUser(watcher, wire::EvUserEvent{ev});
        }
    }
}

// ---- moderation ----

void ServiceCore::Handle(User& u, Conn& c, std::uint32_t rid, const wire::OpModerate& op) {
    using A = wire::OpModerate::Action;
    if (!dir_.IsAdministrator(u.id)) {
        Refuse(c, rid, "Moderate", "administrators only");
        return;
    }
    if (op.user.empty()) {
        Refuse(c, rid, "Moderate", "no user named");
        return;
    }
    // Creates the record if needed, so a player can be banned or silenced before its first
    // sign-in.
    User& target = users_[op.user];
    target.id = op.user;
    if (op.channel.empty()) {
        switch (op.action) {
            case A::Ban: {
                target.banned = true;
                // Sent while the connections still exist; Drop then ends them.
                SendToUser(target, wire::EvBan{});
                // Drop erases from target.conns through Forget, hence the copy. An administrator
                // who bans itself loses its own connection here, so c must not be used afterwards.
                for (ConnId conn : std::set<ConnId>(target.conns)) Drop(conn, CloseReason::Banned);
                return;
            }
            case A::Unban: target.banned = false; return;
            case A::Silence:
            case A::Unsilence:
                // This flag is separate from the silences of single channels: lifting one leaves
                // the other in force.
                target.silenced = op.action == A::Silence;
                SendToUser(target, wire::EvSilence{{}, target.silenced});
                return;
            case A::Kick: Refuse(c, rid, "Moderate", "a kick names a channel"); return;
        }
        // An action outside the enumerators ends here and does not reach the channel part with an
        // empty name.
        return;
    }
    // Creates the channel if needed, so a ban can precede it; a later create then reports that it
    // exists.
    Channel& ch = ChannelNamed(op.channel);
    switch (op.action) {
        case A::Kick:
        case A::Ban:
            // A kick only ends the membership and the user may join again; a ban also makes
            // MayBeIn refuse.
            if (op.action == A::Ban) ch.banned.insert(target.id);
            ch.members.erase(target.id);
            target.channels.erase(ch.name);
            if (op.action == A::Ban) SendToUser(target, wire::EvBan{ch.name});
            else SendToUser(target, wire::EvKick{ch.name});
            return;
        // The membership the ban ended is not restored, and the user is not told.
        case A::Unban: ch.banned.erase(target.id); return;
        case A::Silence:
        case A::Unsilence:
            if (op.action == A::Silence) ch.silenced.insert(target.id);
            else ch.silenced.erase(target.id);
            SendToUser(target, wire::EvSilence{ch.name, op.action == A::Silence});
            return;
    }
}

// ---- connections ----

void ServiceCore::Forget(ConnId id) {
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    // Copied because the erase destroys the record it is read from.
    std::string user = it->second.user;
    conns_.erase(it);
    if (user.empty()) return;
    User& u = users_[user];
    u.conns.erase(id);
    // Only the last connection to go makes the user offline; until then friends hear nothing.
    if (u.conns.empty()) {
        u.lastSeen = Stamp();
        Presence(u, UserDisconnected);
    }
}

// For a connection the link itself has ended: no Close goes back to it.
void ServiceCore::Lost(ConnId conn) { Forget(conn); }

void ServiceCore::Drop(ConnId conn, CloseReason reason) {
    // A second drop of the same connection does nothing.
    if (!conns_.count(conn)) return;
    Forget(conn);
    out_.Close(conn, reason);
}

bool ServiceCore::IsOnline(const std::string& user) const {
    auto it = users_.find(user);
    return it != users_.end() && !it->second.conns.empty();
}

std::vector<std::string> ServiceCore::ChannelMembers(const std::string& channel) const {
    auto it = channels_.find(channel);
    if (it == channels_.end()) return {};
    return {it->second.members.begin(), it->second.members.end()};
}

std::vector<ChatMessage> ServiceCore::ChannelHistory(const std::string& channel) const {
    auto it = channels_.find(channel);
    if (it == channels_.end()) return {};
    return {it->second.history.begin(), it->second.history.end()};
}

// Unknown connections and those not signed in both give nullopt.
std::optional<std::string> ServiceCore::UserOf(ConnId conn) const {
    auto it = conns_.find(conn);
    if (it == conns_.end() || it->second.user.empty()) return std::nullopt;
    return it->second.user;
}

}  // namespace chat
