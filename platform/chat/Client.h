#pragma once
// The chat client of one app (`Client::For(app)`, `Client::Get()`): signs in to the chat service
// with the backend session token, keeps the connection (reconnecting by itself after a loss),
// sends requests and hands every service message to the app during the app's own frame, before
// the components' updates, in the order the service said it.
//
// A request made while the connection is not ready is held and sent once the service has
// accepted the connection. Texts over the length limits are refused here and not sent.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/chat/MessageHandler.h"
#include "platform/chat/Protocol.h"
#include "platform/chat/Records.h"
#include "platform/chat/Transport.h"
#include "platform/engine/Event.h"

namespace engine {
class App;
}

namespace chat {

enum class ConnectionState { Disconnected, Connecting, Connected, Reconnecting };
const char* ToString(ConnectionState s);

struct JoinedChannel {
    std::string Name;
    bool CanLeave = true;
    bool Silenced = false;
};

class Client {
public:
    static Client& For(engine::App& app);
    static Client& Get();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    engine::App& app() const { return app_; }
    void SetTransport(std::unique_ptr<Transport> transport);
    bool HasTransport() const { return transport_ != nullptr; }
    // The stock handler until another is set.
    void SetMessageHandler(std::unique_ptr<MessageHandler> handler);
    MessageHandler& Handler() { return *handler_; }

    // ---- connection ----
    // For the next connection. The token is the backend session's; the service takes the user
    // from it, `userId` is only what the app expects to be.
    void SetCredentials(const std::string& appId, const std::string& token, const std::string& userId);
    // False when the request cannot be made (no service, no credentials, already connected).
    bool Connect();
    // Ends the connection; nothing reconnects.
    void Disconnect();
    // Ends the connection from a handler; a loss with reconnection allowed is retried.
    void CloseConnection(bool allowReconnect, CloseReason reason);
    ConnectionState State() const { return state_; }
    bool IsConnected() const { return state_ == ConnectionState::Connected; }
    CloseReason LastCloseReason() const { return lastReason_; }
    // The signed-in user: the service's word once a connection was accepted.
    const std::string& UserId() const { return userId_; }

    // Seconds before the first reconnection attempt; doubles per refusal up to the maximum.
    double ReconnectDelay = 1.0;
    double MaxReconnectDelay = 30.0;

    // ---- requests: each returns its request id (named by a refusal), 0 when not sent ----
    std::uint32_t Send(wire::Request request);
    std::uint32_t SetUserName(const std::string& name);
    std::uint32_t CreateChannel(const std::string& channel);
    std::uint32_t JoinChannel(const std::string& channel);
    std::uint32_t LeaveChannel(const std::string& channel);
    std::uint32_t SendLine(const std::string& channel, const std::string& content);
    std::uint32_t SendWhisper(const std::string& recipient, const std::string& content, MetadataList metadata = {});
    std::size_t HeldRequests() const { return held_.size(); }

    // ---- what handlers do through their connector ----
    void MarkJoined(const std::string& channel, bool canLeave, bool silenced);
    void MarkLeft(const std::string& channel);
    void RaiseConnectionAccepted(const std::vector<ChannelInfo>& channels);
    void RaiseChannelInformation(const std::string& channel, const std::vector<std::string>& members);
    // Hands a message to the subscribers of its kind, as if it had just arrived.
    void Deliver(const wire::Event& e);
    const std::map<std::string, JoinedChannel>& JoinedChannels() const { return joined_; }

    // ---- subscriptions to one kind of service message ----
    template <class Ev>
    std::uint64_t Subscribe(std::function<void(const Ev&)> fn, const void* owner = nullptr) {
        if (!fn) return 0;
        return subscribers_[wire::Event(Ev{}).index()].Add(
            [fn = std::move(fn)](const wire::Event& e) { fn(std::get<Ev>(e)); }, owner);
    }
    // Removes every subscription and callback added with this owner.
    void RemoveCallbacks(const void* owner);

    // ---- callbacks ----
    engine::Event<const std::vector<ChannelInfo>&> OnConnectionAccepted;
    engine::Event<const std::string&> OnChannelJoined;
    engine::Event<const std::string&> OnChannelLeft;
    engine::Event<const std::string&, const std::vector<std::string>&> OnChannelInformation;
    engine::Event<ConnectionState> OnStateChanged;
    engine::Event<CloseReason> OnDisconnected;
    // request id, request kind, reason
    engine::Event<std::uint32_t, const std::string&, const std::string&> OnRequestRefused;

private:
    explicit Client(engine::App& app);
    struct Slot;

    void Pump();
    std::optional<double> NextWake() const;
    double Now() const;
    void SetState(ConnectionState s);
    bool OpenAndSignIn(bool reconnect);
    void Lose(CloseReason reason, bool allowReconnect);
    void Dispatch(const wire::Event& e);
    void Transmit(std::uint32_t rid, const wire::Request& r);

    engine::App& app_;
    std::unique_ptr<Transport> transport_;
    std::unique_ptr<MessageHandler> handler_;
    std::uint64_t systemId_ = 0, wakeId_ = 0;

    ConnectionState state_ = ConnectionState::Disconnected;
    CloseReason lastReason_ = CloseReason::None;
    std::string appId_, token_, userId_;
    bool haveCredentials_ = false;
    bool welcomed_ = false;  // the current connection was accepted
    std::optional<double> nextAttempt_;
    double delay_ = 1.0;
    bool closePending_ = false;

    std::uint32_t nextRid_ = 0;
    std::deque<std::pair<std::uint32_t, wire::Request>> held_;
    std::deque<std::vector<std::uint8_t>> pending_;
    std::map<std::string, JoinedChannel> joined_;
    std::map<std::size_t, engine::Event<const wire::Event&>> subscribers_;
};

}  // namespace chat
