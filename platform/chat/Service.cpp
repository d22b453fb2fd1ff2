/*
 * Runs the chat core inside the process and joins it to clients through queued links. A client's
 * frame waits in its link's outbox until due, then goes to the core, whose answers land in the
 * inboxes of the links they are meant for and are handed out by Poll. One mutex guards the core,
 * both maps and the links' state; the core calls back into Impl while it is held, so those
 * callbacks must not lock. Links share ownership of Impl and can therefore outlive the service.
 */
#include "platform/chat/Service.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>

#include "platform/chat/Client.h"
#include "platform/chat/Transport.h"
#include "platform/engine/Log.h"

namespace chat {

namespace {
// Slack in seconds for comparing due times, so a rounding error in now + delay does not hold a
// frame back for another poll.
constexpr double kEps = 1e-9;
}

// The maps hold plain pointers, so a link has to take itself out of them before it dies.
struct Service::Impl : ServiceCore::Output {
    Impl(Directory& directory, ServiceOptions options) : core(*this, directory, std::move(options)) {}

    void Send(ConnId conn, std::vector<std::uint8_t> frame) override;
    void Close(ConnId conn, CloseReason reason) override;

    mutable std::mutex mutex;
    ServiceCore core;
    std::map<ConnId, Link*> byConn;
    std::map<const Client*, Link*> byClient;
    bool shutDown = false;
};

// One client's link. Everything but construction runs under the service's lock.
class Service::Link final : public Transport {
public:
    Link(std::shared_ptr<Impl> impl, const Client* owner) : impl_(std::move(impl)), owner_(owner) {}
    ~Link() override;

    bool Open(bool reconnect) override;
    bool IsOpen() const override;
    void Send(std::vector<std::uint8_t> frame, double now) override;
    void Close() override;
    std::vector<Arrival> Poll(double now) override;
    std::optional<double> NextDue(double now) const override;

    struct Outgoing {
        std::vector<std::uint8_t> frame;
        double readyAt = 0;
    };
    struct Incoming {
        ConnId conn = 0;
        std::vector<std::uint8_t> frame;
        bool closed = false;
        CloseReason reason = CloseReason::None;
        std::optional<double> readyAt;  // set by the receiver's clock at its first look
    };

    std::shared_ptr<Impl> impl_;
    const Client* owner_;
    ConnId conn = 0;
    std::deque<Outgoing> outbox;
    std::deque<Incoming> inbox;
    double up = 0, down = 0;
    bool held = false;
    int refuse = 0;
    double lastOutReady = 0, lastInReady = 0;

private:
    void FlushLocked(double now);
};

// Frames for a connection that has gone are dropped. readyAt stays unset because only the
// receiver's clock can date the arrival.
void Service::Impl::Send(ConnId conn, std::vector<std::uint8_t> frame) {
    auto it = byConn.find(conn);
    if (it == byConn.end()) return;
    it->second->inbox.push_back({conn, std::move(frame)});
}

void Service::Impl::Close(ConnId conn, CloseReason reason) {
    auto it = byConn.find(conn);
    if (it == byConn.end()) return;
    Link* link = it->second;
    byConn.erase(it);
    // What the service said before closing still arrives; what the client had queued is lost.
    link->conn = 0;
    link->outbox.clear();
    Link::Incoming notice;
    notice.conn = conn;
    notice.closed = true;
    notice.reason = reason;
    link->inbox.push_back(std::move(notice));
}

Service::Link::~Link() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (conn) {
        impl_->byConn.erase(conn);
        impl_->core.Lost(conn);
        conn = 0;
    }
    auto it = impl_->byClient.find(owner_);
    // Attach can register a new link while the old one still lives, so an old link must not remove
    // its successor's entry.
    if (it != impl_->byClient.end() && it->second == this) impl_->byClient.erase(it);
}

bool Service::Link::Open(bool reconnect) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->shutDown) return false;
    if (reconnect && refuse != 0) {
        // Only positive counts run down: 2 refuses two reconnections and lets the third through,
        // while -1 keeps refusing until it is changed.
        if (refuse > 0) --refuse;
        return false;
    }
    if (conn) {
        impl_->byConn.erase(conn);
        impl_->core.Lost(conn);
    }
    // Frames of the former connection must not reach the new one.
    outbox.clear();
    inbox.clear();
    lastOutReady = lastInReady = 0;
    conn = impl_->core.Open();
    impl_->byConn[conn] = this;
    return true;
}

bool Service::Link::IsOpen() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return conn != 0;
}

void Service::Link::Send(std::vector<std::uint8_t> frame, double now) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (!conn) return;
    // Never earlier than the frame before, which keeps the order when the delay shrinks: a frame
    // sent at 10.0 with 0.5 up is due at 10.5, and one sent at 10.1 with no delay also waits until
    // 10.5.
    double ready = std::max(now + up, lastOutReady);
    lastOutReady = ready;
    outbox.push_back({std::move(frame), ready});
    FlushLocked(now);
}

void Service::Link::FlushLocked(double now) {
    // conn is tested on each round because Receive can end this very connection, which zeroes it
    // and clears the outbox. For the same reason the frame is moved out and popped first.
    while (!held && conn && !outbox.empty() && outbox.front().readyAt <= now + kEps) {
        auto frame = std::move(outbox.front().frame);
        outbox.pop_front();
        impl_->core.Receive(conn, frame);
    }
}

// Ended by the client: unread frames are discarded and no closing notice is queued, unlike
// Impl::Close.
void Service::Link::Close() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (conn) {
        impl_->byConn.erase(conn);
        impl_->core.Lost(conn);
        conn = 0;
    }
    outbox.clear();
    inbox.clear();
}

std::vector<Transport::Arrival> Service::Link::Poll(double now) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Flushing first lets answers to requests that are now due arrive in this same poll when there
    // is no down delay.
    FlushLocked(now);
    if (!held)
        for (auto& e : inbox)
            if (!e.readyAt) {
                // The down delay starts at this first look: seen at 5.0 with 0.2 down, a frame is
                // due at 5.2. A frame queued during a hold is dated at the first poll after
                // release.
                e.readyAt = std::max(now + down, lastInReady);
                lastInReady = *e.readyAt;
            }
    std::vector<Arrival> out;
    while (!inbox.empty()) {
        Incoming& e = inbox.front();
        // held is tested first because a held frame may have no readyAt to read.
        if (held || *e.readyAt > now + kEps) break;
        if (e.closed) out.push_back({{}, true, e.reason});
        else out.push_back({std::move(e.frame)});
        inbox.pop_front();
    }
    return out;
}

std::optional<double> Service::Link::NextDue(double now) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::optional<double> best;
    auto take = [&](double t) {
        if (!best || t < *best) best = t;
    };
    if (!held && conn && !outbox.empty()) take(outbox.front().readyAt);
    // An undated frame needs a poll at once to get its date.
    if (!held && !inbox.empty()) take(inbox.front().readyAt ? *inbox.front().readyAt : now);
    return best;
}

Service::Service(Directory& directory, ServiceOptions options)
    : impl_(std::make_shared<Impl>(directory, std::move(options))) {}

Service::~Service() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->shutDown = true;
    std::vector<ConnId> open;
    // Drop removes entries from byConn through Impl::Close, so the ids are copied first.
    for (const auto& [conn, link] : impl_->byConn) open.push_back(conn);
    for (ConnId c : open) impl_->core.Drop(c, CloseReason::ServerShutdown);
}

void Service::Attach(Client& client) {
    auto link = std::make_unique<Link>(impl_, &client);
    {
        // The lock ends before SetTransport, since closing or destroying a replaced link takes the
        // same mutex.
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->byClient[&client] = link.get();
    }
    client.SetTransport(std::move(link));
}

void Service::Attach(engine::App& app) { Attach(Client::For(app)); }

// Call with the mutex held.
Service::Link* Service::LinkOf(Client& client) const {
    auto it = impl_->byClient.find(&client);
    if (it == impl_->byClient.end()) {
        engine::Debug::LogError("chat service: the client is not attached to this service");
        return nullptr;
    }
    return it->second;
}

void Service::Drop(Client& client) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    Link* link = LinkOf(client);
    if (!link) return;
    if (!link->conn) {
        engine::Debug::LogWarning("chat service: drop of a client that is not connected");
        return;
    }
    impl_->core.Drop(link->conn, CloseReason::ConnectionLost);
}

void Service::SetLinkDelay(Client& client, double upSeconds, double downSeconds) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (Link* link = LinkOf(client)) {
        // Negative delays count as zero; frames already dated keep their time.
        link->up = std::max(0.0, upSeconds);
        link->down = std::max(0.0, downSeconds);
    }
}

void Service::HoldLink(Client& client, bool hold) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Releasing moves nothing by itself: the client's next Send or Poll does.
    if (Link* link = LinkOf(client)) link->held = hold;
}

void Service::RefuseReconnects(Client& client, int count) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (Link* link = LinkOf(client)) link->refuse = count;
}

std::size_t Service::ConnectionCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->core.ConnectionCount();
}

bool Service::IsOnline(const std::string& user) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->core.IsOnline(user);
}

std::vector<std::string> Service::ChannelMembers(const std::string& channel) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->core.ChannelMembers(channel);
}

std::vector<ChatMessage> Service::ChannelHistory(const std::string& channel) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->core.ChannelHistory(channel);
}

}  // namespace chat
