/*
 * Connects the player to the chat service and sorts what comes back into clan lines, control
 * messages, private messages and friends' presence. Login sets the credentials, Subscribe attaches
 * the handlers once, and OnConnected then asks for the friends and starts the presence loop. Clan
 * lines pass through OnChatLine and TakeGroupLine into a history and a buffer, which Update hands
 * to the listeners; whispers are either acted on or filed by partner. The sets of handled ids keep
 * lines and whispers that a history repeats from counting twice, and the pending maps tie a later
 * refusal to what was sent.
 */
#include "social/RizaDuzi.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "core/constants/Keys.h"
#include "core/services/PlayFabOperation.h"
#include "platform/chat/Client.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "social/CustomChatConnectionBehavior.h"
#include "social/MessageType.h"

namespace social {

namespace {

const char* const kGlobal = "Global";
const char* const kFriends = "friends";
// Upper bound for each of the two pending maps, which would otherwise grow with every accepted
// request.
constexpr std::size_t kPendingKept = 256;

// Splits on ':' into at most `limit` fields (the last keeps any further ':'); 0: no limit.
std::vector<std::string> Split(const std::string& text, std::size_t limit = 0) {
    // With limit 2, "a:b:c" gives "a" and "b:c"; without a limit it gives three fields. Empty text
    // gives one empty field, so the result has at least one element.
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        if (limit && out.size() + 1 == limit) {
            out.push_back(text.substr(start));
            break;
        }
        std::size_t p = text.find(RizaDuzi::Delimator, start);
        if (p == std::string::npos) {
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, p - start));
        start = p + 1;
    }
    return out;
}

std::optional<int> ToInt(const std::string& s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole string must be a number in the range of int: "12x", an empty string and an
    // overflowing value all give nullopt.
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// Returns the value of the first entry with this key, or null. The pointer leads into the whisper
// and is valid no longer than the whisper's metadata.
const std::string* Meta(const chat::Whisper& w, const std::string& key) {
    for (const auto& e : w.Metadata)
        if (e.Key == key) return &e.Value;
    return nullptr;
}

// Group "42" becomes "GGG-42". Joining, leaving, sending and recognising the clan channel all
// build the name here, so they agree on it.
std::string ClanChannel(const std::string& group) { return std::string(RizaDuzi::GroupChannelPrefix) + "-" + group; }

}  // namespace

// Null when no hub is registered or when the registered one is of another type.
RizaDuzi* RizaDuzi::Instance() { return dynamic_cast<RizaDuzi*>(::RizaDuzi::instance()); }

std::string RizaDuzi::MyId() { return PlayFabOperation::ID(); }

std::int64_t RizaDuzi::NowMs() const {
    auto now = std::chrono::system_clock::now();
    // The gateway's clock takes precedence over the device's, so ages are measured against it
    // whenever a gateway exists.
    if (PlayFabOperation* gw = PlayFabOperation::instance()) now = gw->Now;
    return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
}

// ---------------------------------------------------------------- lifecycle

void RizaDuzi::Awake() {
    // A second hub destroys itself and leaves the registered one in place, with its histories and
    // subscriptions.
    if (::RizaDuzi::instance() && ::RizaDuzi::instance() != this) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    ::RizaDuzi::instance() = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
    if (!FC) FC = gameObject()->GetComponent<CustomChatConnectionBehavior>();
}

void RizaDuzi::OnDestroy() {
    engine::App::Scope scope(gameObject()->app());
    // A duplicate rejected in Awake ends here, before any callbacks are touched.
    if (::RizaDuzi::instance() != this) return;
    chat::Client::For(gameObject()->app()).RemoveCallbacks(this);
    subscribed_ = false;
}

void RizaDuzi::Update() {
    // Hands out at most one line per frame. Without a listener the lines stay buffered. The line
    // is copied and popped before the event, so a listener may change the buffer, for example
    // through DisplayChatHistory.
    if (PublicMessageReceived && !GroupMessagesBuffer.empty()) {
        chat::ChatMessage line = GroupMessagesBuffer.front();
        GroupMessagesBuffer.pop_front();
        PublicMessageReceived.Raise(line);
    }
}

// ---------------------------------------------------------------- connection

void RizaDuzi::Login() {
    PlayFabOperation* gw = PlayFabOperation::instance();
    if (!FC || !gw) {
        engine::Debug::LogError("Chat login needs the connection component and a signed-in gateway");
        return;
    }
    // The credentials are set before Connect so that the connection attempt can use them.
    FC->SetCredentials(ApplicationId, gw->SessionTicket, MyId());
    // A later sign-in only renews the credentials: every line and whisper is handled once.
    Subscribe();
    chat::Client& client = FC->client();
    // A connection that is already up or under way is left alone.
    if (client.State() == chat::ConnectionState::Disconnected) client.Connect();
}

void RizaDuzi::Subscribe() {
    if (subscribed_) return;
    subscribed_ = true;
    chat::Client& c = FC->client();
    // Each handler is registered with this object as its owner, the key by which OnDestroy removes
    // them together.
    c.OnConnectionAccepted.Add([this](const std::vector<chat::ChannelInfo>&) { OnConnected(); }, this);
    c.OnChannelJoined.Add(
        [this](const std::string& ch) {
            engine::Debug::Log("Channel joined: " + ch);
            ChannelsJoined.push_back(ch);
        },
        this);
    c.OnChannelLeft.Add(
        [this](const std::string& ch) {
            auto it = std::find(ChannelsJoined.begin(), ChannelsJoined.end(), ch);
            if (it != ChannelsJoined.end()) ChannelsJoined.erase(it);
        },
        this);
    c.Subscribe<chat::wire::EvLine>([this](const chat::wire::EvLine& e) { OnChatLine(e.message); }, this);
    c.Subscribe<chat::wire::EvWhisper>([this](const chat::wire::EvWhisper& e) { OnWhisper(e.whisper); }, this);
    c.Subscribe<chat::wire::EvUserInfos>(
        [this](const chat::wire::EvUserInfos& e) {
            // These answers fill in the stored presence without raising PlayerStatusChange, unlike
            // the live updates in OnUserEvent.
            for (const auto& u : e.users) RecordAttributes(u.Name, u.LastSeen, u.Metadata, false);
        },
        this);
    c.Subscribe<chat::wire::EvUserEvent>([this](const chat::wire::EvUserEvent& e) { OnUserEvent(e.event); }, this);
    c.OnRequestRefused.Add(
        [this](std::uint32_t rid, const std::string&, const std::string& reason) {
            // The request id tells which kind of message was refused; an id in neither map is
            // ignored. The text is copied and the entry erased before the event, because erasing
            // invalidates the iterator and a listener may send again at once, which changes the
            // map.
            if (auto it = pendingPrivate_.find(rid); it != pendingPrivate_.end()) {
                std::string partner = it->second;
                pendingPrivate_.erase(it);
                PrivateMessageRefused.Raise(partner, reason);
            } else if (auto line = pendingGroupLines_.find(rid); line != pendingGroupLines_.end()) {
                std::string text = line->second;
                pendingGroupLines_.erase(line);
                GroupMessageRefused.Raise(text, reason);
            }
        },
        this);
    // Requests still waiting for an answer when the connection goes have no answer coming.
    c.OnDisconnected.Add([this](chat::CloseReason) { pendingPrivate_.clear(), pendingGroupLines_.clear(); }, this);
}

void RizaDuzi::OnConnected() {
    if (!FC) return;
    FC->GetFriendsInfo();
    FC->client().SetUserName(MyId());
    // A reconnect stops the loop of the previous connection first, so two loops don't publish side
    // by side.
    presenceRefresh_.Stop();
    presenceRefresh_ = StartCoroutine(RefreshPresence());
}

// Friends judge presence by how long ago they last heard of the player; an idle player is
// published again before that reads as Away.
engine::Routine RizaDuzi::RefreshPresence() {
    while (true) {
        co_await engine::WaitForSecondsRealtime(PresenceRefreshSeconds);
        // The loop ends itself once the connection is gone; the next OnConnected starts a new one.
        // Until SendStatusUpdate has been called there is no status to repeat and the round passes
        // without publishing.
        if (!FC || !FC->client().IsConnected()) co_return;
        if (ownStatus_) FC->SetCustomStatus(std::to_string(ownStatus_->first), ownStatus_->second);
    }
}

void RizaDuzi::CreateChannel(const std::string& group) {
    if (FC) FC->client().CreateChannel(ClanChannel(group));
}

void RizaDuzi::JoinChannel(const std::string& group) {
    if (FC) FC->client().JoinChannel(ClanChannel(group));
}

void RizaDuzi::LeaveChannel(const std::string& group) {
    // The stored preference is deleted even when there is no connection component to leave the
    // channel with.
    engine::App::Current().prefs().DeleteKey(Keys::LastMsgPrefKey);
    if (FC) FC->client().LeaveChannel(ClanChannel(group));
}

void RizaDuzi::JoinGroupChannelIfNecessary() {
    const std::string prefix = GroupChannelPrefix;
    // Loops over a copy because the OnChannelLeft handler erases from ChannelsJoined. Without a
    // clan no channel counts as the player's own, so each joined channel with the clan prefix is
    // left.
    for (const auto& ch : std::vector<std::string>(ChannelsJoined))
        if (ch.compare(0, prefix.size(), prefix) == 0 && !IsItMyGroupChat(ch) && FC) FC->client().LeaveChannel(ch);
    PlayFabOperation* gw = PlayFabOperation::instance();
    if (!gw || !gw->HasJoinedClan()) return;
    bool joined = std::any_of(ChannelsJoined.begin(), ChannelsJoined.end(), [&](const std::string& ch) {
        return IsItMyGroupChat(ch);
    });
    if (!joined) {
        engine::Debug::LogWarning("Clan channel not joined; joining it");
        JoinChannel(gw->GetMyGroupId());
    }
}

bool RizaDuzi::IsItMyGroupChat(const std::string& channel) const {
    PlayFabOperation* gw = PlayFabOperation::instance();
    // The full name must match, so another clan's channel fails although it shares the prefix.
    // Without a gateway or a clan the answer is false.
    return gw && gw->HasJoinedClan() && channel == ClanChannel(gw->GetMyGroupId());
}

// Sending is possible while connected or while a connection is coming; held requests go out then.
bool RizaDuzi::CanSend() const {
    return FC && FC->client().HasTransport() && FC->client().State() != chat::ConnectionState::Disconnected;
}

bool RizaDuzi::SendGroupMessage(const std::string& text) {
    PlayFabOperation* gw = PlayFabOperation::instance();
    if (!CanSend() || !gw || !gw->HasJoinedClan()) return false;
    std::uint32_t rid = FC->client().SendLine(ClanChannel(gw->GetMyGroupId()), text);
    // A request id of 0 means that nothing was sent, so there is nothing to remember.
    if (!rid) return false;
    // Kept so that a refusal can give the text back to the listener. The map is ordered by request
    // id, so the 257th entry pushes out the lowest id.
    pendingGroupLines_[rid] = text;
    // A refusal comes within a round trip; older requests were taken.
    while (pendingGroupLines_.size() > kPendingKept) pendingGroupLines_.erase(pendingGroupLines_.begin());
    return true;
}

bool RizaDuzi::SendCommunicationMessage(const std::string& text) {
    return FC && FC->client().SendLine(kGlobal, text) != 0;
}

void RizaDuzi::DisplayChatHistory() {
    PlayFabOperation* gw = PlayFabOperation::instance();
    if (!gw || !gw->HasJoinedClan()) return;
    // Replaces whatever Update had not yet delivered with the stored history. The buffer is
    // emptied after the replay, or Update would raise the same lines again one by one.
    GroupMessagesBuffer.assign(GroupMessagesHistory.begin(), GroupMessagesHistory.end());
    for (const auto& line : GroupMessagesBuffer)
        if (IsItMyGroupChat(line.Channel)) PublicMessageReceived.Raise(line);
    GroupMessagesBuffer.clear();
}

// ---------------------------------------------------------------- chat lines

void RizaDuzi::OnChatLine(const chat::ChatMessage& line) {
    // Has to come before the clan check, which would drop lines on this channel.
    if (line.Channel == kGlobal) {
        OnCommunicationMessage(line);
        return;
    }
    // A usable line has a type character and at least one more. The length check also guarantees
    // that AnnouncementAllowed can read the first character.
    if (line.Content.size() < 2 || !IsItMyGroupChat(line.Channel)) return;
    if (!AnnouncementAllowed(line)) {
        engine::Debug::LogWarning("Clan line from " + line.Sender + " dropped: the sender may not send it");
        return;
    }
    TakeGroupLine(line);
}

void RizaDuzi::TakeGroupLine(const chat::ChatMessage& line) {
    // A line is taken once, however often a history brings it again; lines of the same channel
    // newer than the newest one taken are taken as well as the ones a history fills in.
    if (!takenLines_.insert(line.Id).second) return;
    // A channel seen for the first time starts at 0. The maximum taken below keeps an older line
    // filled in by a history from moving the time back.
    auto& last = LastGroupMessage[line.Channel];
    // With 100 lines stored, the front one goes before the new one is inserted, so the size stays
    // at 100. The insertion point lies after lines with the same time, which keeps those in order
    // of arrival. The buffer, by contrast, takes lines simply as they arrive.
    if (GroupMessagesHistory.size() >= MaxHistory) GroupMessagesHistory.pop_front();
    auto pos = std::upper_bound(GroupMessagesHistory.begin(), GroupMessagesHistory.end(), line.SentAt,
                                [](std::int64_t t, const chat::ChatMessage& m) { return t < m.SentAt; });
    GroupMessagesHistory.insert(pos, line);
    GroupMessagesBuffer.push_back(line);
    last = std::max(last, line.SentAt);
}

// Announcements change what members see of the clan; only those whose role allows the change
// may send them. While no member list is known, they cannot be judged and are taken.
bool RizaDuzi::AnnouncementAllowed(const chat::ChatMessage& line) const {
    const char type = line.Content[0];
    if (type == '0') return true;
    // At most five fields, of which the second matters here: "3:u1:a:b:c:d" gives "3", "u1", "a",
    // "b" and "c:d". Types 3 and 7 speak about the sender itself, so that line passes if u1 sent
    // it and fails for anyone else.
    auto fields = Split(line.Content, 5);
    if (type == '3' || type == '7') return fields.size() >= 2 && fields[1] == line.Sender;
    if (type < '1' || type > '6') return true;
    PlayFabOperation* gw = PlayFabOperation::instance();
    if (!gw) return false;
    // No value means the role is unknown, while an empty role means the sender is not a member.
    // The empty one equals neither role compared below, so such a sender is turned down for types
    // 1 to 6.
    auto role = gw->GetClanMemberRole(line.Sender);
    if (!role) return true;
    if (type == '6') return *role == Roles::ADMIN_ID;
    return *role == Roles::ADMIN_ID || *role == Roles::OFFICER_ID;
}

void RizaDuzi::OnCommunicationMessage(const chat::ChatMessage& line) {
    // The expected form is a code and an id, such as "0:G7" to reload the members of group G7.
    // Further fields are ignored.
    auto fields = Split(line.Content);
    if (fields.size() < 2) return;
    PlayFabOperation* gw = PlayFabOperation::instance();
    if (!gw) return;
    const std::string& code = fields[0];
    const std::string& id = fields[1];
    // Handled ahead of the membership check below, since the player addressed has no clan yet. The
    // id here is the player's entity id, whereas the other codes carry a group id.
    if (code == MessageType::RefreshMyMembership) {
        // Only an applicant hears of its acceptance; the reload asks the backend, which decides.
        if (id == gw->EntityId && !gw->HasJoinedClan() && line.Sender != MyId()) gw->RefreshMyMembership();
        return;
    }
    if (!gw->HasJoinedClan() || id != gw->GetMyGroupId()) return;
    if (code == MessageType::RefreshMembers) {
        // An unknown role lets the refresh through, because reloading the members is what makes
        // roles known. The player's own message also passes, whatever its role.
        auto role = gw->GetClanMemberRole(line.Sender);
        if (line.Sender != MyId() && role && role->empty()) {
            engine::Debug::LogWarning("Member refresh from " + line.Sender + " ignored: not a member of the clan");
            return;
        }
        gw->ListMyGroupMembers();
    } else if (code == MessageType::RefreshApplications) {
        // Applications are loaded for admins and officers, and also while the player's own role is
        // still unknown.
        auto own = gw->GetClanMemberRole(MyId());
        if (own && *own != Roles::ADMIN_ID && *own != Roles::OFFICER_ID) return;
        gw->ListGroupApplications(true);
    }
}

// ---------------------------------------------------------------- whispers

void RizaDuzi::OnWhisper(const chat::Whisper& whisper) {
    if (Meta(whisper, "Action")) {
        // Actions are carried out when they arrive live; one replayed from a history is skipped,
        // so an old invitation does not pop up again. The id is recorded just for new ones, as the
        // insertion is not reached otherwise.
        if (whisper.IsNew && seenWhispers_.insert(whisper.Id).second) OnActionWhisper(whisper);
        return;
    }
    if (whisper.Content.size() < 2) return;
    const std::string me = MyId();
    const std::string& sender = whisper.Sender;
    // The first time this run sees a message it counts; a history that brings it again does not.
    const bool first = seenWhispers_.insert(whisper.Id).second;
    if (sender != me && first) {
        engine::App& app = engine::App::Current();
        // The preference holds the id of one message from this sender, and reaching that message
        // sets the count back to 0. If w2 is stored and a friend's w1, w2 and w3 arrive in that
        // order, the count goes 1, 0, 1. Messages from others than friends are not counted.
        if (app.prefs().GetString(std::string(Keys::Unread) + sender) == whisper.Id) {
            UnreadCount[sender] = 0;
        } else if (PlayFabOperation* gw = PlayFabOperation::instance(); gw && gw->IsThisMyFriendById(sender)) {
            UnreadCount[sender] += 1;
        }
    }
    const std::string key = GetSenderDisplayId(whisper);
    // An own message without the "sender" entry names no partner and is not filed.
    if (first && !key.empty()) {
        DirectMessagesHistory[key].push_back(whisper);
        LastPV[key] = std::max(LastPV[key], whisper.SentAt);
    }
    // Depends on the whisper being new and not on its first sighting, so history fills the store
    // without raising events. The false tells listeners that this is no replay.
    if (whisper.IsNew) {
        // The own copy of a sent message is no news to its sender.
        if (sender != me) NewPrivateMessageReceived.Raise(sender);
        PrivateMessageReceived.Raise(whisper, false);
    }
}

void RizaDuzi::OnActionWhisper(const chat::Whisper& whisper) {
    for (const auto& e : whisper.Metadata) {
        if (e.Key != "Action") continue;
        const std::string& code = e.Value;
        if (code == MessageType::FriendNotification) {
            RefreshFriends.Raise();
        } else if (code == MessageType::InviteToGame) {
            auto f = Split(whisper.Content);
            // "Ann:x:R1:1:50:2:0" gives host name Ann, room R1, mode 1, end score 50, speed 2 and
            // score type 0. The second field is passed over and the whisper's sender is used as
            // host id. Too few fields or a non-number drops the invitation.
            if (f.size() < 7) continue;
            auto mode = ToInt(f[3]), score = ToInt(f[4]), speed = ToInt(f[5]), type = ToInt(f[6]);
            if (!mode || !score || !speed || !type) continue;
            if (InviteFriends) InviteFriends.Raise(f[0], whisper.Sender, f[2], *mode, *score, *speed, *type);
            else BufferInvite(f[0], whisper.Sender, f[2], *mode, *score, *speed, *type);
        } else if (code == MessageType::RejectInvite) {
            RejectInvite.Raise(whisper.Content);
        } else if (code == MessageType::RefreshFriends) {
            if (PlayFabOperation* gw = PlayFabOperation::instance()) gw->GetFriends();
        }
    }
}

bool RizaDuzi::SendPrivateChat(const std::string& player, const std::string& text) {
    PlayFabOperation* gw = PlayFabOperation::instance();
    if (!CanSend() || !gw || player.empty()) return false;
    const std::string me = MyId();
    const std::string vip = gw->VipStatus() ? "1" : "0";
    const std::string level = std::to_string(gw->GetLevel());
    // The message goes out twice: a copy to the player, whose "sender" names the partner, and the
    // message itself. GetSenderDisplayId reads that entry to file the copy in the partner's
    // conversation.
    std::uint32_t own = FC->WhisperWithMetadatas(me, text, {{"vip", vip}, {"level", level}, {"sender", player}});
    if (!own) return false;
    std::uint32_t theirs = FC->WhisperWithMetadatas(player, text, {{"vip", vip}, {"level", level}, {"sender", me}});
    if (!theirs) return false;
    // The partner's request is the one remembered, so a refusal of the own copy raises no event.
    pendingPrivate_[theirs] = player;
    while (pendingPrivate_.size() > kPendingKept) pendingPrivate_.erase(pendingPrivate_.begin());
    return true;
}

std::string RizaDuzi::GetSenderDisplayId(const chat::Whisper& whisper) const {
    // The key is the other side of the conversation: the sender for incoming messages and the
    // noted partner for own ones.
    if (whisper.Sender == MyId()) {
        const std::string* s = Meta(whisper, "sender");
        return s ? *s : std::string();
    }
    return whisper.Sender;
}

void RizaDuzi::GetPrivateMessages(const std::string& player) {
    auto it = DirectMessagesHistory.find(player);
    if (it == DirectMessagesHistory.end()) return;
    // Reversed, so the message filed last is replayed first. The routine owns this copy, and
    // messages filed during its pauses do not disturb it.
    std::vector<chat::Whisper> copy(it->second.rbegin(), it->second.rend());
    // Ends a replay still running, or two conversations would mix in the same event.
    EndDisplayPrivateMessageHistory();
    DisplayPrivateMessageHistoryCo = StartCoroutine(ReplayConversation(std::move(copy)));
}

engine::Routine RizaDuzi::ReplayConversation(std::vector<chat::Whisper> messages) {
    for (std::size_t k = 1; k <= messages.size(); ++k) {
        PrivateMessageReceived.Raise(messages[k - 1], true);
        // The first 10 messages follow quickly, those up to 50 more slowly and the rest at half a
        // second. Sixty messages take 0.1 + 4 + 5 = 9.1 seconds of pauses.
        co_await engine::WaitForSeconds(k <= 10 ? 0.01 : k <= 50 ? 0.1 : 0.5);
    }
}

void RizaDuzi::EndDisplayPrivateMessageHistory() { DisplayPrivateMessageHistoryCo.Stop(); }

void RizaDuzi::ResetUnreadCount(const std::string& player) { UnreadCount[player] = 0; }

int RizaDuzi::GetPrivateUnreadCount(const std::string& player) const {
    auto it = UnreadCount.find(player);
    return it == UnreadCount.end() ? 0 : it->second;
}

int RizaDuzi::GetTotalUnreadCount() const {
    int sum = 0;
    for (const auto& [id, n] : UnreadCount) sum += n;
    return sum;
}

void RizaDuzi::UnlockChat(const std::string& player) {
    // The check keeps a player from being listed twice.
    if (!GetUnlockStatus(player)) UnlockedChat.push_back(player);
}

bool RizaDuzi::GetUnlockStatus(const std::string& player) const {
    return std::find(UnlockedChat.begin(), UnlockedChat.end(), player) != UnlockedChat.end();
}

// ---------------------------------------------------------------- friends and presence

void RizaDuzi::AddFriends(const std::vector<std::string>& ids) {
    // A player without friends has nobody to follow; that is no error.
    if (FC && !ids.empty()) FC->SendRegisterGroup(kFriends, ids);
}

void RizaDuzi::AddFriend(const std::string& id) { AddFriends({id}); }

void RizaDuzi::RemoveFriend(const std::string& id) {
    if (FC) FC->RemoveUserFromGroup(kFriends, {id});
}

void RizaDuzi::SendStatusUpdate(int status, const std::string& room) {
    engine::Debug::Log("SendStatusUpdate " + std::to_string(status) + " " + room);
    // Remembered even without a connection component, so that RefreshPresence can publish it
    // later.
    ownStatus_ = {status, room};
    if (FC) FC->SetCustomStatus(std::to_string(status), room);
}

void RizaDuzi::RecordAttributes(const std::string& user, std::int64_t lastSeen, const chat::MetadataList& metadata,
                                bool raise) {
    FriendLastSeen[user] = lastSeen;
    for (const auto& e : metadata) {
        if (e.Key == "LastRoom") {
            FriendMessage[user] = e.Value;
        } else if (e.Key == "CustomStatus") {
            auto v = ToInt(e.Value);
            // A status that is not a whole number leaves the previous one standing, and the
            // remaining entries are still read.
            if (!v) continue;
            FriendStatus[user] = *v;
            if (raise) PlayerStatusChange.Raise(user, *v);
        }
    }
}

void RizaDuzi::OnUserEvent(const chat::UserEvent& event) {
    if (event.Subject != kFriends) return;
    engine::Debug::LogWarning("Friend event " + event.User + " " + std::to_string(event.Kind));
    PlayFabOperation* gw = PlayFabOperation::instance();
    if (!gw || !gw->IsThisMyFriendById(event.User)) {
        // Takes a user who is no longer a friend out of the followed group, and leaves the stored
        // presence untouched.
        RemoveFriend(event.User);
        return;
    }
    switch (event.Kind) {
        case chat::UserDisconnected:
        case chat::UserConnected: {
            int status = event.Kind == chat::UserConnected ? static_cast<int>(UserStatus::Online)
                                                           : static_cast<int>(UserStatus::Offline);
            // The time and status are stored before the event, so a listener that asks
            // GetPlayerStatus sees the new values.
            FriendLastSeen[event.User] = event.At;
            FriendStatus[event.User] = status;
            PlayerStatusChange.Raise(event.User, status);
            break;
        }
        case chat::MetadataUpdated: RecordAttributes(event.User, event.At, event.Metadata, true); break;
        default: break;
    }
}

std::int64_t RizaDuzi::GetLastSeen(const std::string& id) const {
    auto it = FriendLastSeen.find(id);
    // Someone not heard of yet counts as seen just now, which gives an age of about zero.
    return it == FriendLastSeen.end() ? NowMs() : it->second;
}

int RizaDuzi::GetPlayerStatus(const std::string& id) const {
    auto it = FriendStatus.find(id);
    if (it == FriendStatus.end()) return static_cast<int>(UserStatus::Offline);
    double m = static_cast<double>(NowMs() - GetLastSeen(id)) / 60000.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", m);
    engine::Debug::Log("PlayerStatus -> " + id + " - " + buf);
    const int s = it->second;
    // The stored status holds for under 10 minutes, twice the 5-minute refresh interval, so one
    // missed refresh changes nothing. An Online friend last heard of 12 minutes ago reads as Away
    // and after 20 minutes as Offline. A stored Away stays Away at any age.
    if (m < 10 || s == static_cast<int>(UserStatus::Away)) return s;
    if (m < 15) return static_cast<int>(UserStatus::Away);
    return static_cast<int>(UserStatus::Offline);
}

std::string RizaDuzi::GetPlayerRoom(const std::string& id) const {
    auto it = FriendMessage.find(id);
    return it == FriendMessage.end() ? std::string() : it->second;
}

void RizaDuzi::SendFriendNotification(const std::string& player) {
    engine::Debug::Log("SendFriendNotification " + player);
    // The text is a mere filler, since the receiver goes by the "Action" entry. OnWhisper looks at
    // that entry before its length check, which would drop a one-letter text.
    if (FC) FC->WhisperWithMetadata(player, "N", "Action", MessageType::FriendNotification);
}

void RizaDuzi::SendRefreshFriendRequest(const std::string& player) {
    if (FC) FC->WhisperWithMetadata(player, "N", "Action", MessageType::RefreshFriends);
}

void RizaDuzi::InviteToGame(const std::string& player, const std::string& text) {
    // The text must have the seven fields that OnActionWhisper takes apart, with whole numbers in
    // the last four, or the receiver ignores it.
    if (FC) FC->WhisperWithMetadata(player, text, "Action", MessageType::InviteToGame);
}

void RizaDuzi::RejectTheInvitation(const std::string& player, const std::string& text) {
    if (FC) FC->WhisperWithMetadata(player, text, "Action", MessageType::RejectInvite);
}

// ---------------------------------------------------------------- invitations

void RizaDuzi::CheckInviteBuffer() {
    if (!InviteFriends) return;
    // Moved out first, so an invitation buffered while the listeners run lands in the emptied
    // buffer and does not disturb the loop.
    auto kept = std::move(InviteBuffer);
    InviteBuffer.clear();
    for (const auto& i : kept)
        InviteFriends.Raise(i.host_name, i.host_id, i.room_name, i.game_mode, i.game_end_score, i.speed, i.score_type);
}

}  // namespace social
