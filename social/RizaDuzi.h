#pragma once
// The chat hub: the one long-lived object through which the app uses the chat service. It signs
// the player in, keeps the clan channel joined, carries the control traffic between clients
// (communication messages on "Global", clan announcements, action whispers), files private
// messages with their history and unread counts, follows the friends' presence, publishes the
// player's own presence and keeps game invitations that arrive while nobody shows them.
//
// Senders are the chat service's sender field, the backend id the service authenticated; ids
// written inside message texts are never taken as the sender.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/constants/Callbacks.h"
#include "core/services/RizaDuzi.h"
#include "platform/chat/Records.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

namespace social {

class CustomChatConnectionBehavior;

using PublicMessageFunc = engine::Event<const chat::ChatMessage&>;
using PrivateMessageFunc = engine::Event<const chat::Whisper&, bool>;

class RizaDuzi : public engine::Component, public ::RizaDuzi {
public:
    static constexpr const char* GroupChannelPrefix = "GGG";
    static constexpr std::size_t MaxHistory = 100;
    static constexpr char Delimator = ':';
    // Own presence is published again this often, so idle friends keep seeing it as current.
    static constexpr double PresenceRefreshSeconds = 300;

    // The current app's hub, when one exists.
    static RizaDuzi* Instance();

    // ---- settings and references ----
    CustomChatConnectionBehavior* FC = nullptr;
    std::string ApplicationId = "cardtable";  // installation setting

    // ---- events ----
    PublicMessageFunc PublicMessageReceived;
    PrivateMessageFunc PrivateMessageReceived;
    StringFunc NewPrivateMessageReceived;
    StringIntFunc PlayerStatusChange;
    VoidFunc RefreshFriends;
    StringFunc RejectInvite;
    // A private message the service refused: partner, reason.
    engine::Event<const std::string&, const std::string&> PrivateMessageRefused;
    // A clan line the service refused: the line, reason.
    engine::Event<const std::string&, const std::string&> GroupMessageRefused;

    // ---- state ----
    std::vector<std::string> ChannelsJoined;
    std::deque<chat::ChatMessage> GroupMessagesHistory;  // oldest first
    std::deque<chat::ChatMessage> GroupMessagesBuffer;
    // Per clan channel: the newest sent time of a line taken in this run.
    std::map<std::string, std::int64_t> LastGroupMessage;
    std::map<std::string, std::vector<chat::Whisper>> DirectMessagesHistory;
    // Per conversation partner: the newest sent time of a private message filed.
    std::map<std::string, std::int64_t> LastPV;
    std::map<std::string, int> UnreadCount;
    std::vector<std::string> UnlockedChat;
    std::map<std::string, int> FriendStatus;
    std::map<std::string, std::string> FriendMessage;
    std::map<std::string, std::int64_t> FriendLastSeen;
    engine::RoutineHandle DisplayPrivateMessageHistoryCo;

    // ---- lifecycle ----
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // ---- connection and channels ----
    void Login() override;
    void CreateChannel(const std::string& group);
    void JoinChannel(const std::string& group);
    void LeaveChannel(const std::string& group);
    void JoinGroupChannelIfNecessary();
    bool IsItMyGroupChat(const std::string& channel) const;
    // False when nothing was sent (no clan, too long, no connection component).
    bool SendGroupMessage(const std::string& text);
    bool SendCommunicationMessage(const std::string& text);
    void DisplayChatHistory();

    // ---- private messages ----
    // False when nothing was sent; a refusal by the service comes later as PrivateMessageRefused.
    bool SendPrivateChat(const std::string& player, const std::string& text);
    void GetPrivateMessages(const std::string& player);
    void EndDisplayPrivateMessageHistory();
    std::string GetSenderDisplayId(const chat::Whisper& whisper) const;
    void ResetUnreadCount(const std::string& player);
    int GetPrivateUnreadCount(const std::string& player) const;
    int GetTotalUnreadCount() const;
    void UnlockChat(const std::string& player);
    bool GetUnlockStatus(const std::string& player) const;

    // ---- friends, presence and control whispers ----
    void AddFriends(const std::vector<std::string>& ids);
    void AddFriend(const std::string& id);
    void RemoveFriend(const std::string& id);
    void SendStatusUpdate(int status, const std::string& room) override;
    int GetPlayerStatus(const std::string& id) const;
    std::string GetPlayerRoom(const std::string& id) const;
    std::int64_t GetLastSeen(const std::string& id) const;
    void SendFriendNotification(const std::string& player);
    void SendRefreshFriendRequest(const std::string& player);
    void InviteToGame(const std::string& player, const std::string& text);
    void RejectTheInvitation(const std::string& player, const std::string& text);

    // ---- invitations ----
    // Raises InviteFriends for each kept invitation in order and empties the buffer; with no
    // listener the invitations stay kept.
    void CheckInviteBuffer();

    // ---- what arrives (public for the tests of the formats) ----
    void OnChatLine(const chat::ChatMessage& line);
    void OnWhisper(const chat::Whisper& whisper);

private:
    void Subscribe();
    bool CanSend() const;
    void OnConnected();
    void OnCommunicationMessage(const chat::ChatMessage& line);
    bool AnnouncementAllowed(const chat::ChatMessage& line) const;
    void TakeGroupLine(const chat::ChatMessage& line);
    void OnActionWhisper(const chat::Whisper& whisper);
    void RecordAttributes(const std::string& user, std::int64_t lastSeen, const chat::MetadataList& metadata,
                          bool raise);
    void OnUserEvent(const chat::UserEvent& event);
    std::int64_t NowMs() const;
    engine::Routine ReplayConversation(std::vector<chat::Whisper> messages);
    engine::Routine RefreshPresence();
    static std::string MyId();

    bool subscribed_ = false;
    std::set<std::string> takenLines_;      // ids of clan lines taken in this run
    std::set<std::string> seenWhispers_;    // ids of whispers handled in this run
    std::map<std::uint32_t, std::string> pendingPrivate_;  // request id -> partner
    std::map<std::uint32_t, std::string> pendingGroupLines_;  // request id -> line
    std::optional<std::pair<int, std::string>> ownStatus_;
    engine::RoutineHandle presenceRefresh_;
};

}  // namespace social
