#include "platform/net/SocketServer.h"

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "platform/net/ByteReader.h"
#include "platform/net/SessionBinding.h"

namespace net {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kTickSeconds = 0.1;
constexpr double kAdvanceSeconds = 0.005;
constexpr double kCloseGraceSeconds = 2;  // a closing peer that does not take its goodbye is cut
constexpr std::size_t kWriteBatch = 256;
constexpr int kAcceptBatch = 256;

void Warn(const std::string& what) { std::fprintf(stderr, "cardtable-server: %s\n", what.c_str()); }

struct Counters {
    std::atomic<std::uint64_t> in{0}, out{0};
};

struct Peer {
    explicit Peer(asio::io_context& io) : sock(io) {}
    tcp::socket sock;
    ConnId id = 0;
    std::uint16_t port = 0;
    std::shared_ptr<Counters> counters = std::make_shared<Counters>();

    SocketFrame::Header head{};
    std::vector<std::uint8_t> body;

    struct Out {
        SocketFrame::Header head;
        std::vector<std::uint8_t> body;
    };
    std::deque<Out> out;
    std::vector<Out> inFlight;
    bool writing = false;
    std::size_t queuedBytes = 0;

    std::optional<FrameKind> service;  // the service its first frame was for
    std::string player;                // the signed-in session's player
    bool closing = false, gone = false, overflow = false;
    double closingSince = 0;
    double tokens = 0;
    double refilledAt = 0, lastHeard = 0, lastWrite = 0;
};

}  // namespace

// Handlers hold the Impl by plain pointer: they run only inside the loop, whose thread holds the
// Impl, and those the loop never ran die with its io_context when the Impl goes. Holding it
// shared from handlers would keep the Impl, its io_context and every peer alive in a cycle.
struct SocketServer::Impl : ServerCore::Output, std::enable_shared_from_this<Impl> {
    explicit Impl(SocketServerOptions o) : opt(std::move(o)), core(*this, nullptr, opt.rooms) {}

    SocketServerOptions opt;
    asio::io_context io;
    tcp::acceptor acceptor{io};
    asio::steady_timer tick{io};
    ServerCore core;
    std::map<ConnId, std::shared_ptr<Peer>> peers;
    std::map<FrameKind, Channel*> channels;
    std::thread thread;
    Clock::time_point started = Clock::now();
    bool stopping = false;
    double advancedAt = -1;
    std::atomic<bool> running{false};
    std::atomic<std::size_t> count{0};
    std::uint16_t port = 0;

    mutable std::mutex factsMutex;
    std::map<std::uint16_t, std::pair<ConnId, std::shared_ptr<Counters>>> byPort;

    double Now() const { return std::chrono::duration<double>(Clock::now() - started).count(); }

    // ---- accepting ----
    void Accept() {
        acceptor.async_accept([self = this](const asio::error_code& ec, tcp::socket s) {
            if (self->stopping) return;
            if (!ec) self->OnAccept(std::move(s));
            // Take what else is waiting now: one accept per turn of a busy loop would leave
            // a crowd of new connections in the kernel's queue, unanswered.
            for (int i = 0; i < kAcceptBatch && !ec; ++i) {
                asio::error_code more;
                tcp::socket next(self->io);
                self->acceptor.accept(next, more);
                if (more) break;
                self->OnAccept(std::move(next));
            }
            self->Accept();
        });
    }

    void OnAccept(tcp::socket s) {
        auto p = std::make_shared<Peer>(io);
        p->sock = std::move(s);
        asio::error_code ignored;
        p->sock.set_option(tcp::no_delay(true), ignored);
        p->port = p->sock.remote_endpoint(ignored).port();
        p->id = core.Open();
        const double now = Now();
        p->tokens = opt.burstFrames;
        p->refilledAt = p->lastHeard = p->lastWrite = now;
        peers[p->id] = p;
        count = peers.size();
        {
            std::lock_guard<std::mutex> lock(factsMutex);
            byPort[p->port] = {p->id, p->counters};
        }
        if (opt.maxConnections > 0 && static_cast<int>(peers.size()) > opt.maxConnections) {
            Warn("connection " + std::to_string(p->id) + " refused: the server holds its most connections");
            core.Drop(p->id, DisconnectCause::MaxUsersReached);
            return;
        }
        ReadHeader(p);
    }

    // ---- reading ----
    void ReadHeader(const std::shared_ptr<Peer>& p) {
        asio::async_read(p->sock, asio::buffer(p->head), [self = this, p](const asio::error_code& ec, std::size_t) {
            if (p->gone || p->closing) return;
            if (ec) return self->Lost(p, DisconnectCause::ServerTimeout);
            const auto kind = SocketFrame::KindOf(p->head);
            const std::uint32_t size = SocketFrame::BodySize(p->head);
            if (!kind) return self->Reject(p, "a frame of unknown kind " + std::to_string(p->head[4]));
            if (size > self->opt.maxFrame)
                return self->Reject(p, "a frame of " + std::to_string(size) + " bytes, over the bound of " +
                                           std::to_string(self->opt.maxFrame));
            p->body.resize(size);
            if (size == 0) return self->OnFrame(p);
            asio::async_read(p->sock, asio::buffer(p->body), [self, p](const asio::error_code& ec2, std::size_t) {
                if (p->gone || p->closing) return;
                if (ec2) return self->Lost(p, DisconnectCause::ServerTimeout);
                self->OnFrame(p);
            });
        });
    }

    bool TakeToken(Peer& p, double now) {
        p.tokens = std::min(opt.burstFrames, p.tokens + (now - p.refilledAt) * opt.framesPerSecond);
        p.refilledAt = now;
        if (p.tokens < 1) return false;
        p.tokens -= 1;
        return true;
    }

    void OnFrame(const std::shared_ptr<Peer>& p) {
        const double now = Now();
        p->lastHeard = now;
        if (!TakeToken(*p, now)) return Reject(p, "frames faster than the rate limit");
        const FrameKind kind = *SocketFrame::KindOf(p->head);
        if (kind != FrameKind::Ping && kind != FrameKind::Goodbye) {
            const FrameKind service = kind == FrameKind::SignIn ? FrameKind::Net : kind;
            if (!p->service) p->service = service;
            else if (*p->service != service) return Reject(p, "frames for two services on one connection");
        }
        switch (kind) {
            case FrameKind::SignIn:
                if (!opt.verifySession) return Reject(p, "a sign-in this server does not take");
                if (!p->player.empty()) return Reject(p, "a second sign-in");
                // Reading waits for the answer, so nothing of the connection runs unsigned.
                // The answer comes from another thread, perhaps after the server is gone.
                opt.verifySession(std::string(p->body.begin(), p->body.end()),
                                  [weak = weak_from_this(), p](std::optional<std::string> player) {
                                      auto self = weak.lock();
                                      if (!self) return;
                                      asio::post(self->io, [self = self.get(), p, player = std::move(player)] {
                                          self->OnVerified(p, player);
                                      });
                                  });
                return;
            case FrameKind::Net:
                if (opt.verifySession) {
                    if (p->player.empty()) return Reject(p, "a call before sign-in");
                    if (!BindToSession(*p)) return Reject(p, "a malformed networking frame");
                }
                AdvanceRooms(now);
                if (!core.Receive(p->id, p->body)) return Reject(p, "a malformed networking frame");
                p->counters->in++;
                break;
            case FrameKind::Ping: break;
            case FrameKind::Goodbye: return Lost(p, DisconnectCause::ClientInitiated);
            default: {
                auto it = channels.find(kind);
                if (it == channels.end()) return Reject(p, "a frame for a service this server does not run");
                if (!it->second->Receive(p->id, p->body)) return Reject(p, "a malformed service frame");
            }
        }
        if (!p->gone && !p->closing) ReadHeader(p);
    }

    void OnVerified(const std::shared_ptr<Peer>& p, const std::optional<std::string>& player) {
        if (p->gone || p->closing) return;
        if (!player) {
            Warn("connection " + std::to_string(p->id) + " signed in without a live session; closing it");
            return End(p, DisconnectCause::InvalidAuthentication, false);
        }
        p->player = *player;
        ReadHeader(p);
    }

    // What a signed-in client says of itself is the session's: its user id on connecting, its
    // player id property on entering a room, and that property is not its to change later.
    bool BindToSession(Peer& p) { return SessionBinding::Bind(p.body, p.player, opt.playerIdProperty); }

    // The peer broke a rule: it alone is closed, with a goodbye.
    void Reject(const std::shared_ptr<Peer>& p, const std::string& why) {
        Warn("connection " + std::to_string(p->id) + " sent " + why + "; closing it");
        End(p, DisconnectCause::ServerDisconnect, false);
    }

    // Ends a peer with the goodbye of its service: the rooms' cause, or the channel's own.
    void End(const std::shared_ptr<Peer>& p, DisconnectCause cause, bool shutdown) {
        const Channel* ch = nullptr;
        if (p->service && *p->service != FrameKind::Net)
            if (auto it = channels.find(*p->service); it != channels.end()) ch = it->second;
        if (core.IsOpen(p->id) && !ch) {
            core.Drop(p->id, cause);
            return;
        }
        if (core.IsOpen(p->id)) core.Lost(p->id, cause);
        CloseWith(p->id, ch ? ch->Goodbye(shutdown) : SocketFrame::GoodbyeBody(cause));
    }

    // The link died or the client left: the rooms see it go, nothing is said to it.
    void Lost(const std::shared_ptr<Peer>& p, DisconnectCause cause) {
        if (p->gone) return;
        if (core.IsOpen(p->id)) core.Lost(p->id, cause);
        for (auto& [kind, ch] : channels) ch->Closed(p->id);
        Cut(p);
    }

    void Cut(const std::shared_ptr<Peer>& p) {
        if (p->gone) return;
        p->gone = true;
        asio::error_code ignored;
        p->sock.shutdown(tcp::socket::shutdown_both, ignored);
        p->sock.close(ignored);
        peers.erase(p->id);
        count = peers.size();
        std::lock_guard<std::mutex> lock(factsMutex);
        auto it = byPort.find(p->port);
        if (it != byPort.end() && it->second.first == p->id) byPort.erase(it);
    }

    // ---- writing ----
    void Queue(const std::shared_ptr<Peer>& p, FrameKind kind, std::vector<std::uint8_t> body) {
        if (p->gone || p->overflow) return;
        p->queuedBytes += body.size() + SocketFrame::kHeaderSize;
        if (p->queuedBytes > opt.maxQueuedBytes && !p->closing) {
            // Dropping it here would re-enter the core, which may be mid-call.
            p->overflow = true;
            asio::post(io, [self = this, p] {
                if (p->gone) return;
                Warn("connection " + std::to_string(p->id) + " reads too slowly; dropping it");
                if (self->core.IsOpen(p->id)) self->core.Lost(p->id, DisconnectCause::ServerTimeout);
                self->Cut(p);
            });
            return;
        }
        p->out.push_back({SocketFrame::MakeHeader(kind, body.size()), std::move(body)});
        Flush(p);
    }

    void Flush(const std::shared_ptr<Peer>& p) {
        if (p->writing || p->gone) return;
        if (p->out.empty()) {
            if (p->closing) Cut(p);
            return;
        }
        p->writing = true;
        std::vector<asio::const_buffer> buffers;
        std::size_t n = std::min(p->out.size(), kWriteBatch);
        p->inFlight.clear();
        for (std::size_t i = 0; i < n; ++i) {
            p->inFlight.push_back(std::move(p->out.front()));
            p->out.pop_front();
        }
        buffers.reserve(n * 2);
        for (const auto& o : p->inFlight) {
            buffers.emplace_back(asio::buffer(o.head));
            if (!o.body.empty()) buffers.emplace_back(asio::buffer(o.body));
        }
        asio::async_write(p->sock, buffers, [self = this, p](const asio::error_code& ec, std::size_t bytes) {
            p->writing = false;
            p->queuedBytes -= std::min(p->queuedBytes, bytes);
            p->inFlight.clear();
            if (p->gone) return;
            if (ec) return self->Lost(p, DisconnectCause::ServerTimeout);
            p->lastWrite = self->Now();
            self->Flush(p);
        });
    }

    // ---- ServerCore::Output ----
    void Send(ConnId conn, std::vector<std::uint8_t> frame) override {
        auto it = peers.find(conn);
        if (it == peers.end() || it->second->closing) return;
        it->second->counters->out++;
        Queue(it->second, FrameKind::Net, std::move(frame));
    }

    void Close(ConnId conn, DisconnectCause cause) override { CloseWith(conn, SocketFrame::GoodbyeBody(cause)); }

    void CloseWith(ConnId conn, std::vector<std::uint8_t> goodbye) {
        auto it = peers.find(conn);
        if (it == peers.end()) return;
        auto p = it->second;
        if (p->closing || p->gone) return;
        for (auto& [kind, ch] : channels) ch->Closed(conn);
        Queue(p, FrameKind::Goodbye, std::move(goodbye));
        p->closing = true;
        p->closingSince = Now();
        asio::error_code ignored;
        p->sock.shutdown(tcp::socket::shutdown_receive, ignored);
        Flush(p);
    }

    // ---- time ----
    void Tick() {
        tick.expires_after(std::chrono::milliseconds(static_cast<int>(kTickSeconds * 1000)));
        tick.async_wait([self = this](const asio::error_code& ec) {
            if (ec || self->stopping) return;
            self->OnTick();
            self->Tick();
        });
    }

    // The rooms' clock moves with the frames, but a step walks every room, so frames step it
    // at most every few milliseconds; the tick steps it in any case.
    void AdvanceRooms(double now) {
        if (now - advancedAt < kAdvanceSeconds) return;
        advancedAt = now;
        core.Advance(now);
    }

    void OnTick() {
        const double now = Now();
        advancedAt = now;
        core.Advance(now);
        std::vector<std::shared_ptr<Peer>> all;
        all.reserve(peers.size());
        for (auto& [id, p] : peers) all.push_back(p);
        for (auto& p : all) {
            if (p->gone) continue;
            if (p->closing) {
                if (now - p->closingSince > kCloseGraceSeconds) Cut(p);
                continue;
            }
            if (now - p->lastHeard > opt.timeoutSeconds) {
                Warn("connection " + std::to_string(p->id) + " fell silent; dropping it");
                End(p, DisconnectCause::ServerTimeout, false);
                continue;
            }
            if (now - p->lastWrite >= opt.heartbeatSeconds && !p->writing && p->out.empty()) {
                p->lastWrite = now;
                Queue(p, FrameKind::Ping, {});
            }
        }
    }

    void BeginStop() {
        stopping = true;
        asio::error_code ignored;
        acceptor.close(ignored);
        tick.cancel();
        std::vector<std::shared_ptr<Peer>> all;
        for (auto& [id, p] : peers) all.push_back(p);
        for (auto& p : all) End(p, DisconnectCause::ServerDisconnect, true);
        WaitDrained(Now() + kCloseGraceSeconds);
    }

    void WaitDrained(double deadline) {
        if (peers.empty() || Now() > deadline) {
            io.stop();
            return;
        }
        auto t = std::make_shared<asio::steady_timer>(io, std::chrono::milliseconds(10));
        t->async_wait([self = this, t, deadline](const asio::error_code&) { self->WaitDrained(deadline); });
    }
};

SocketServer::SocketServer(SocketServerOptions options) : impl_(std::make_shared<Impl>(std::move(options))) {}

SocketServer::~SocketServer() { Stop(); }

void SocketServer::AddChannel(FrameKind kind, Channel& channel) { impl_->channels[kind] = &channel; }

bool SocketServer::Start(std::string& error) {
    if (impl_->running) {
        error = "already running";
        return false;
    }
    asio::error_code ec;
    auto address = asio::ip::make_address(impl_->opt.address, ec);
    if (ec) {
        error = "not an address: " + impl_->opt.address;
        return false;
    }
    tcp::endpoint endpoint(address, impl_->opt.port);
    auto& a = impl_->acceptor;
    a.open(endpoint.protocol(), ec);
    if (!ec) a.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) a.bind(endpoint, ec);
    if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "cannot listen on " + impl_->opt.address + ":" + std::to_string(impl_->opt.port) + ": " + ec.message();
        asio::error_code ignored;
        a.close(ignored);
        return false;
    }
    a.non_blocking(true, ec);  // the accept handler drains the queue without waiting
    impl_->port = a.local_endpoint(ec).port();
    impl_->running = true;
    impl_->Accept();
    impl_->Tick();
    impl_->thread = std::thread([impl = impl_] { impl->io.run(); });
    return true;
}

void SocketServer::Stop() {
    if (!impl_->running) return;
    asio::post(impl_->io, [impl = impl_] { impl->BeginStop(); });
    if (impl_->thread.joinable()) impl_->thread.join();
    // What the loop did not get to is dropped with it.
    for (auto& [id, p] : impl_->peers) {
        asio::error_code ignored;
        p->sock.close(ignored);
    }
    impl_->peers.clear();
    impl_->running = false;
}

bool SocketServer::Running() const { return impl_->running; }

std::uint16_t SocketServer::Port() const { return impl_->port; }

void SocketServer::SendOn(ConnId conn, FrameKind kind, std::vector<std::uint8_t> body) {
    auto it = impl_->peers.find(conn);
    if (it == impl_->peers.end() || it->second->closing) return;
    impl_->Queue(it->second, kind, std::move(body));
}

void SocketServer::EndOn(ConnId conn, std::vector<std::uint8_t> goodbye) {
    if (impl_->core.IsOpen(conn)) impl_->core.Lost(conn, DisconnectCause::ServerDisconnect);
    impl_->CloseWith(conn, std::move(goodbye));
}

void SocketServer::Post(std::function<void()> fn) { asio::post(impl_->io, std::move(fn)); }

std::optional<SocketServer::PeerFacts> SocketServer::FactsOfPeer(std::uint16_t peerPort) const {
    std::lock_guard<std::mutex> lock(impl_->factsMutex);
    auto it = impl_->byPort.find(peerPort);
    if (it == impl_->byPort.end()) return std::nullopt;
    return PeerFacts{it->second.first, it->second.second->in.load(), it->second.second->out.load()};
}

std::size_t SocketServer::ConnectionCount() const { return impl_->count.load(); }

void SocketServer::Run(const std::function<void(ServerCore&)>& fn) {
    if (!impl_->running) {
        fn(impl_->core);
        return;
    }
    std::promise<void> done;
    asio::post(impl_->io, [&] {
        fn(impl_->core);
        done.set_value();
    });
    done.get_future().wait();
}

}  // namespace net
