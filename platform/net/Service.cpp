/*
 * Runs the server core in the same process as its clients, with a Link per attached client in
 * place of a network. A frame sent by a client waits in its link's outbox until its delay has
 * passed, then goes to the core; what the core says in return comes back through Impl into the
 * inboxes of the links, where Poll collects it. No thread or timer runs here: time moves only when
 * a client calls Send or Poll with its clock. One mutex in Impl guards the core, both maps and the
 * links' state.
 */
#include "platform/net/Service.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>

#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/net/SessionBinding.h"
#include "platform/net/Transport.h"

namespace net {

namespace {
// Slack for comparing times built by adding doubles: a frame sent at 0.1 with a delay of 0.2 is
// ready at 0.30000000000000004, and a look at 0.3 must still deliver it.
constexpr double kEps = 1e-9;
}

// State shared by the service and its links, which each hold it by shared_ptr, so a link may
// outlive the service. The core calls the four overrides from inside calls made with the mutex
// held; they must not lock it again, since std::mutex is not recursive.
struct Service::Impl : ServerCore::Output, ServerCore::Policy {
    explicit Impl(ServerOptions options) : core(*this, this, std::move(options)) {}

    void Send(ConnId conn, std::vector<std::uint8_t> frame) override;
    void Close(ConnId conn, DisconnectCause cause) override;
    std::optional<ServerCore::JoinFailure> TakeJoinFailure(ConnId conn) override;
    std::optional<DisconnectCause> TakeConnectFailure(ConnId conn) override;

    mutable std::mutex mutex;
    ServerCore core;
    // Live connections only. Both maps hold plain pointers that own nothing; ~Link takes its own
    // entries out.
    std::map<ConnId, Link*> byConn;
    std::map<const Client*, Link*> byClient;
    SessionCheck sessions;
    bool shutDown = false;
};

// One client's link. Everything but construction runs under the service's lock.
class Service::Link final : public Transport {
public:
    Link(std::shared_ptr<Impl> impl, const Client* owner, std::function<std::string()> token = {})
        : impl_(std::move(impl)), owner_(owner), token_(std::move(token)) {}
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
        DisconnectCause cause = DisconnectCause::None;
        std::optional<double> readyAt;  // set by the receiver's clock at its first look
    };

    std::shared_ptr<Impl> impl_;
    const Client* owner_;
    ConnId conn = 0;
    std::deque<Outgoing> outbox;
    std::deque<Incoming> inbox;
    double up = 0, down = 0;
    bool held = false;
    // Reconnects still to refuse: a positive count runs down to 0, a negative one refuses until it
    // is changed.
    int refuse = 0;
    // Latest ready time given out in each direction. No later frame gets an earlier one, so a
    // shortened delay can't reorder frames.
    double lastOutReady = 0, lastInReady = 0;
    std::optional<ServerCore::JoinFailure> joinFailure;
    std::optional<DisconnectCause> connectFailure;
    int connectFailures = 0;  // -1: every one
    std::optional<std::string> player;  // the signed-in session's player of this connection

private:
    std::function<std::string()> token_;
    void FlushLocked(double now);
};

// ---- server output ----

void Service::Impl::Send(ConnId conn, std::vector<std::uint8_t> frame) {
    auto it = byConn.find(conn);
    // A link that closes leaves the map before the core hears of it, so anything still said to
    // that connection ends here.
    if (it == byConn.end()) return;
    it->second->inbox.push_back({conn, std::move(frame)});
}

void Service::Impl::Close(ConnId conn, DisconnectCause cause) {
    auto it = byConn.find(conn);
    if (it == byConn.end()) return;
    Link* link = it->second;
    byConn.erase(it);
    // Whatever was in flight on a cut connection is lost.
    link->conn = 0;
    link->outbox.clear();
    link->inbox.clear();
    // The notice carries the old id while the link's is now 0. Poll therefore tests `closed`
    // before it compares ids, or it would discard the notice as stale.
    Link::Incoming notice;
    notice.conn = conn;
    notice.closed = true;
    notice.cause = cause;
    link->inbox.push_back(std::move(notice));
}

std::optional<ServerCore::JoinFailure> Service::Impl::TakeJoinFailure(ConnId conn) {
    auto it = byConn.find(conn);
    if (it == byConn.end() || !it->second->joinFailure) return std::nullopt;
    auto f = it->second->joinFailure;
    it->second->joinFailure.reset();
    return f;
}

std::optional<DisconnectCause> Service::Impl::TakeConnectFailure(ConnId conn) {
    auto it = byConn.find(conn);
    if (it == byConn.end() || !it->second->connectFailure) return std::nullopt;
    Link* link = it->second;
    auto c = link->connectFailure;
    // With a count of 2, the first call leaves 1 and the second reaches 0 and clears the failure.
    // A negative count is never decremented, so the failure stays.
    if (link->connectFailures > 0 && --link->connectFailures == 0) link->connectFailure.reset();
    return c;
}

// ---- link ----

Service::Link::~Link() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (conn) {
        ConnId c = conn;
        impl_->byConn.erase(c);
        conn = 0;
        impl_->core.Lost(c, DisconnectCause::ClientTimeout);  // the app is gone without a word
    }
    auto it = impl_->byClient.find(owner_);
    // Attaching a client again registers the new link before this one is destroyed; that newer
    // entry must stay.
    if (it != impl_->byClient.end() && it->second == this) impl_->byClient.erase(it);
}

bool Service::Link::Open(bool reconnect) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->shutDown) return false;
    if (reconnect && refuse != 0) {
        if (refuse > 0) --refuse;
        return false;
    }
    // Opening over a live connection ends the old one first. Its queues and ready times are
    // dropped too, so the new connection doesn't wait behind old frames.
    if (conn) {
        impl_->byConn.erase(conn);
        impl_->core.Lost(conn, DisconnectCause::ClientInitiated);
    }
    outbox.clear();
    inbox.clear();
    lastOutReady = lastInReady = 0;
    conn = impl_->core.Open();
    impl_->byConn[conn] = this;
    player.reset();
    // The token source and the verifier run with the mutex held, so neither may call back into the
    // service. A refused connection still makes Open return true: the refusal reaches the client
    // as a closed arrival from Poll.
    if (impl_->sessions.verify) {
        const std::string token = token_ ? token_() : std::string();
        if (!token.empty()) player = impl_->sessions.verify(token);
        if (!player) {
            engine::Debug::LogWarning("net service: a connection without a live backend session is refused");
            impl_->core.Drop(conn, DisconnectCause::InvalidAuthentication);
        }
    }
    return true;
}

bool Service::Link::IsOpen() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return conn != 0;
}

void Service::Link::Send(std::vector<std::uint8_t> frame, double now) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (!conn) return;
    // If the delay drops from 0.5 to 0.1, a frame sent at 1.0 is ready at 1.5 and one sent at 1.1
    // also gets 1.5, not 1.2.
    double ready = std::max(now + up, lastOutReady);
    lastOutReady = ready;
    outbox.push_back({std::move(frame), ready});
    FlushLocked(now);
}

// Needs the mutex held. The core's clock advances first, even on a held or closed link, so what
// has expired by `now` is gone before the frames are handled.
void Service::Link::FlushLocked(double now) {
    impl_->core.Advance(now);
    // `conn` is tested on every pass because handling a frame can make the core close this link,
    // which zeroes it and empties the outbox.
    while (!held && conn && !outbox.empty() && outbox.front().readyAt <= now + kEps) {
        auto frame = std::move(outbox.front().frame);
        outbox.pop_front();
        // With a session player set, a frame that Bind turns down is skipped and the core doesn't
        // see it.
        if (player && !SessionBinding::Bind(frame, *player, impl_->sessions.playerIdProperty)) continue;
        impl_->core.Receive(conn, frame);
    }
}

void Service::Link::Close() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (conn) {
        ConnId c = conn;
        impl_->byConn.erase(c);
        conn = 0;
        impl_->core.Lost(c, DisconnectCause::ClientInitiated);
    }
    outbox.clear();
    inbox.clear();
}

std::vector<Transport::Arrival> Service::Link::Poll(double now) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Flushing first lets the core's answers to this client's own frames arrive in the same call
    // when there is no delay down.
    FlushLocked(now);
    if (!held)
        for (auto& e : inbox)
            if (!e.closed && !e.readyAt) {
                // The delay counts from the first look while not held: with 0.2 down, a frame
                // first seen at 5.0 is ready at 5.2, however long it sat in a held inbox.
                e.readyAt = std::max(now + down, lastInReady);
                lastInReady = *e.readyAt;
            }
    std::vector<Arrival> out;
    while (!inbox.empty()) {
        Incoming& e = inbox.front();
        if (e.closed) {
            out.push_back({{}, true, e.cause});
            inbox.pop_front();
            continue;
        }
        if (e.conn != conn) {
            inbox.pop_front();
            continue;
        }
        // `held` must be tested first: a held link may have frames without a ready time, and
        // reading it would be undefined. Stopping at the first frame not ready keeps the order.
        if (held || *e.readyAt > now + kEps) break;
        out.push_back({std::move(e.frame)});
        inbox.pop_front();
    }
    return out;
}

// Earliest time at which a Poll would have something to do, the core's own deadlines included.
// Held frames add nothing, as no passing of time releases them.
std::optional<double> Service::Link::NextDue(double now) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::optional<double> best = impl_->core.NextDeadline();
    auto take = [&](double t) {
        if (!best || t < *best) best = t;
    };
    if (!held && conn && !outbox.empty()) take(outbox.front().readyAt);
    if (!inbox.empty()) {
        const Incoming& e = inbox.front();
        // A frame without a ready time counts as due now, since it takes a Poll to start its
        // delay.
        if (e.closed || e.conn != conn) take(now);
        else if (!held) take(e.readyAt ? *e.readyAt : now);
    }
    return best;
}

// ---- service ----

Service::Service(ServerOptions options) : impl_(std::make_shared<Impl>(std::move(options))) {}

Service::~Service() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->shutDown = true;
    // The ids are copied first because dropping a connection comes back through Impl::Close, which
    // erases from the map being walked.
    std::vector<ConnId> open;
    for (const auto& [conn, link] : impl_->byConn) open.push_back(conn);
    for (ConnId c : open) impl_->core.Drop(c, DisconnectCause::ServerDisconnect);
}

void Service::Attach(Client& client) {
    auto link = std::make_unique<Link>(impl_, &client);
    {
        // The lock ends before SetTransport: if that destroys an earlier Link of this service,
        // ~Link takes the same mutex and would deadlock.
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->byClient[&client] = link.get();
    }
    client.SetTransport(std::move(link));
}

void Service::Attach(engine::App& app) { Attach(Client::For(app)); }

// The token source is kept in the link and asked again at each Open, so a reconnect presents the
// token current at that time.
void Service::Attach(Client& client, std::function<std::string()> sessionToken) {
    auto link = std::make_unique<Link>(impl_, &client, std::move(sessionToken));
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->byClient[&client] = link.get();
    }
    client.SetTransport(std::move(link));
}

// Sessions are verified in Link::Open, so connections already up are not checked again.
void Service::RequireSessions(SessionCheck check) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->sessions = std::move(check);
}

// Call with the mutex held, and use the result only while holding it, since the link can be
// destroyed once it is released.
Service::Link* Service::LinkOf(Client& client) const {
    auto it = impl_->byClient.find(&client);
    if (it == impl_->byClient.end()) {
        engine::Debug::LogError("net service: the client is not attached to this service");
        return nullptr;
    }
    return it->second;
}

void Service::Drop(Client& client, DisconnectCause cause) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    Link* link = LinkOf(client);
    if (!link) return;
    if (!link->conn) {
        engine::Debug::LogWarning("net service: drop of a client that is not connected");
        return;
    }
    impl_->core.Drop(link->conn, cause);
}

// Negative delays count as 0. Frames that already have a ready time keep it.
void Service::SetLinkDelay(Client& client, double upSeconds, double downSeconds) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (Link* link = LinkOf(client)) {
        link->up = std::max(0.0, upSeconds);
        link->down = std::max(0.0, downSeconds);
    }
}

// Releasing a link delivers nothing by itself; the queued frames move at the client's next Send or
// Poll.
void Service::HoldLink(Client& client, bool hold) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (Link* link = LinkOf(client)) link->held = hold;
}

void Service::RefuseReconnects(Client& client, int count) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (Link* link = LinkOf(client)) link->refuse = count;
}

void Service::FailNextJoin(Client& client, int code, std::string message) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (Link* link = LinkOf(client)) link->joinFailure = ServerCore::JoinFailure{code, std::move(message)};
}

void Service::FailNextConnect(Client& client, DisconnectCause cause, int count) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (Link* link = LinkOf(client)) {
        // A count of 0 cancels a failure set earlier.
        link->connectFailure = count == 0 ? std::nullopt : std::optional<DisconnectCause>(cause);
        link->connectFailures = count;
    }
}

std::optional<ServerCore::RoomFacts> Service::FindRoom(const std::string& name) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->core.FindRoom(name);
}

std::vector<std::string> Service::RoomNames() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->core.RoomNames();
}

std::size_t Service::ConnectionCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->core.ConnectionCount();
}

double Service::Now() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->core.Now();
}

}  // namespace net
