#include "platform/net/SocketServer.h"

#include <algorithm>
#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <cmath>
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
constexpr double kSweepSeconds = 1;  // every peer's silence and heartbeat are looked at this often at least
constexpr double kCloseGraceSeconds = 2;  // a closing peer that does not take its goodbye is cut
constexpr std::size_t kWriteBatch = 256;
constexpr int kAcceptBatch = 256;
constexpr std::size_t kReadChunk = 64 * 1024;

void Warn(const std::string& what) { std::fprintf(stderr, "cardtable-server: %s\n", what.c_str()); }

struct Counters {
    std::atomic<std::uint64_t> in{0}, out{0};
    std::atomic<bool> closing{false};  // a goodbye is on its way
};

struct Frame {
    FrameKind kind;
    std::vector<std::uint8_t> body;
};

struct Peer;

// What the rooms' thread asks of one io thread: read on, or write what was queued, for these
// peers. One hand-over (and one wake-up) carries every errand asked while the last was pending.
struct Errands {
    enum class What { Read, Write };
    std::mutex m;
    std::vector<std::pair<std::shared_ptr<Peer>, What>> list;
    bool posted = false;
};

// One connection. Its socket lives on one io thread (`home`), which alone touches the socket and
// the read and write buffers; the rooms' thread owns the rest and hands frames over through
// `out`, under `m`.
struct Peer {
    Peer(asio::io_context& h, Errands& e) : home(h), errands(e), sock(h) {}
    asio::io_context& home;
    Errands& errands;  // the home's
    tcp::socket sock;
    ConnId id = 0;
    std::uint16_t port = 0;
    std::shared_ptr<Counters> counters = std::make_shared<Counters>();

    struct Out {
        SocketFrame::Header head;
        std::vector<std::uint8_t> body;
    };

    // ---- io thread ----
    std::vector<std::uint8_t> in;  // bytes read and not yet taken as frames
    std::vector<Out> inFlight;
    bool writing = false;
    bool shut = false;  // the socket is closed

    // ---- shared ----
    std::mutex m;
    std::deque<Out> out;
    bool flushPosted = false;
    bool cutWhenDrained = false;
    std::atomic<std::size_t> queuedBytes{0};
    std::atomic<double> lastWrite{0};

    // ---- rooms' thread ----
    std::optional<FrameKind> service;  // the service its first frame was for
    std::string player;                // the signed-in session's player
    std::vector<Frame> waiting;        // frames read while a sign-in is checked
    bool closing = false, gone = false, overflow = false;
    double closingSince = 0;
    double tokens = 0;
    double refilledAt = 0, lastHeard = 0;
};

}  // namespace

// The rooms, the channels and every peer's bookkeeping run on one thread (`io`); sockets are read
// and written on a few io threads of their own (`homes`), which hand whole frames over in batches
// and write what the rooms queued. With no io threads the sockets live on the rooms' thread.
//
// Handlers hold the Impl by plain pointer: they run only inside the loops, whose threads the Impl
// outlives, and those never run die with their io_context when the Impl goes. Holding it shared
// from handlers would keep the Impl, its io_contexts and every peer alive in a cycle.
struct SocketServer::Impl : ServerCore::Output, std::enable_shared_from_this<Impl> {
    explicit Impl(SocketServerOptions o) : opt(std::move(o)), core(*this, nullptr, opt.rooms) {
        for (int i = 0; i < opt.ioThreads; ++i) {
            homes.push_back(std::make_unique<asio::io_context>());
            homeErrands.push_back(std::make_unique<Errands>());
        }
    }

    SocketServerOptions opt;
    // Declared before `io`, so they outlive the rooms' loop and the peers its handlers hold.
    std::vector<std::unique_ptr<asio::io_context>> homes;
    std::vector<std::unique_ptr<Errands>> homeErrands;  // one a home, in the same order
    Errands ownErrands;  // for peers on the rooms' thread (no io threads)
    std::vector<std::thread> homeThreads;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    std::size_t nextHome = 0;
    asio::io_context io;
    tcp::acceptor acceptor{io};
    asio::steady_timer tick{io};
    ServerCore core;
    std::map<ConnId, std::shared_ptr<Peer>> peers;
    ConnId sweepFrom = 0;  // where the next tick's look at the peers starts
    std::map<FrameKind, Channel*> channels;
    std::thread thread;
    Clock::time_point started = Clock::now();
    bool stopping = false;
    std::atomic<bool> running{false};
    std::atomic<std::size_t> count{0};
    std::uint16_t port = 0;

    mutable std::mutex factsMutex;
    std::map<std::uint16_t, std::pair<ConnId, std::shared_ptr<Counters>>> byPort;

    double Now() const { return std::chrono::duration<double>(Clock::now() - started).count(); }

    Errands& ErrandsOf(const asio::io_context& home) {
        for (std::size_t i = 0; i < homes.size(); ++i)
            if (homes[i].get() == &home) return *homeErrands[i];
        return ownErrands;
    }

    // Any thread: hands an errand to the peer's io thread.
    void Ask(const std::shared_ptr<Peer>& p, Errands::What what) {
        Errands& e = p->errands;
        bool post = false;
        {
            std::lock_guard<std::mutex> lock(e.m);
            e.list.emplace_back(p, what);
            post = !e.posted;
            e.posted = true;
        }
        if (post) asio::post(p->home, [self = this, &e] { self->RunErrands(e); });
    }

    // Io thread.
    void RunErrands(Errands& e) {
        std::vector<std::pair<std::shared_ptr<Peer>, Errands::What>> list;
        {
            std::lock_guard<std::mutex> lock(e.m);
            list.swap(e.list);
            e.posted = false;
        }
        for (auto& [p, what] : list) {
            if (what == Errands::What::Read) TakeFrames(p);
            else Flush(p);
        }
    }

    asio::io_context& NextHome() {
        if (homes.empty()) return io;
        nextHome = (nextHome + 1) % homes.size();
        return *homes[nextHome];
    }

    // ---- accepting (rooms' thread) ----
    void Accept() {
        asio::io_context& home = NextHome();
        acceptor.async_accept(home, [self = this, &home](const asio::error_code& ec, tcp::socket s) {
            if (self->stopping) return;
            if (!ec) self->OnAccept(std::move(s), home);
            // Take what else is waiting now: one accept per turn of a busy loop would leave
            // a crowd of new connections in the kernel's queue, unanswered.
            for (int i = 0; i < kAcceptBatch && !ec; ++i) {
                asio::error_code more;
                asio::io_context& next = self->NextHome();
                tcp::socket accepted = self->acceptor.accept(next, more);
                if (more) break;
                self->OnAccept(std::move(accepted), next);
            }
            self->Accept();
        });
    }

    void OnAccept(tcp::socket s, asio::io_context& home) {
        // The socket has no operation yet, so setting it up here races with nothing.
        auto p = std::make_shared<Peer>(home, ErrandsOf(home));
        p->sock = std::move(s);
        asio::error_code ignored;
        p->sock.set_option(tcp::no_delay(true), ignored);
        p->sock.non_blocking(true, ignored);
        p->port = p->sock.remote_endpoint(ignored).port();
        p->id = core.Open();
        const double now = Now();
        p->tokens = opt.burstFrames;
        p->refilledAt = p->lastHeard = now;
        p->lastWrite = now;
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
        asio::post(p->home, [self = this, p] { self->TakeFrames(p); });
    }

    // ---- reading (io thread) ----
    // Hands every whole frame read to the rooms' thread, which asks for more when it has dealt
    // with them; waits for the socket when there is none.
    void TakeFrames(const std::shared_ptr<Peer>& p) {
        if (p->shut) return;
        std::vector<Frame> frames;
        std::size_t at = 0;
        std::string bad;
        while (p->in.size() - at >= SocketFrame::kHeaderSize) {
            SocketFrame::Header head;
            std::copy_n(p->in.begin() + static_cast<std::ptrdiff_t>(at), SocketFrame::kHeaderSize, head.begin());
            const auto kind = SocketFrame::KindOf(head);
            const std::uint32_t size = SocketFrame::BodySize(head);
            if (!kind) {
                bad = "a frame of unknown kind " + std::to_string(head[4]);
                break;
            }
            if (size > opt.maxFrame) {
                bad = "a frame of " + std::to_string(size) + " bytes, over the bound of " + std::to_string(opt.maxFrame);
                break;
            }
            if (p->in.size() - at - SocketFrame::kHeaderSize < size) break;
            const auto body = p->in.begin() + static_cast<std::ptrdiff_t>(at + SocketFrame::kHeaderSize);
            frames.push_back({*kind, std::vector<std::uint8_t>(body, body + size)});
            at += SocketFrame::kHeaderSize + size;
        }
        p->in.erase(p->in.begin(), p->in.begin() + static_cast<std::ptrdiff_t>(at));
        // An idle peer keeps no big buffer from a big frame.
        if (p->in.empty() && p->in.capacity() > kReadChunk) std::vector<std::uint8_t>().swap(p->in);
        if (!frames.empty() || !bad.empty()) {
            // The frames before a broken one still count; the rooms' thread then closes it.
            asio::post(io, [self = this, p, frames = std::move(frames), bad = std::move(bad)]() mutable {
                self->OnFrames(p, std::move(frames), bad);
            });
            return;
        }
        Read(p);
    }

    // Waits until the socket has bytes, then takes what is there through one buffer of the
    // thread's, so idle peers hold no read buffer.
    void Read(const std::shared_ptr<Peer>& p) {
        p->sock.async_wait(tcp::socket::wait_read, [self = this, p](const asio::error_code& ec) {
            if (p->shut) return;
            thread_local std::vector<std::uint8_t> scratch(kReadChunk);
            asio::error_code rec = ec;
            std::size_t n = 0;
            if (!rec) n = p->sock.read_some(asio::buffer(scratch), rec);
            if (rec == asio::error::would_block || rec == asio::error::try_again) return self->Read(p);
            if (rec) {
                asio::post(self->io, [self, p] { self->Lost(p, DisconnectCause::ServerTimeout); });
                return;
            }
            p->in.insert(p->in.end(), scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(n));
            self->TakeFrames(p);
        });
    }

    // ---- frames (rooms' thread) ----
    void OnFrames(const std::shared_ptr<Peer>& p, std::vector<Frame> frames, const std::string& bad) {
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (p->gone || p->closing) return;
            if (!OnFrame(p, frames[i])) {
                // A sign-in is being checked: the rest waits for its answer.
                if (p->gone || p->closing) return;
                p->waiting.assign(std::make_move_iterator(frames.begin() + static_cast<std::ptrdiff_t>(i) + 1),
                                  std::make_move_iterator(frames.end()));
                if (!bad.empty()) return Reject(p, bad);
                return;
            }
        }
        if (p->gone || p->closing) return;
        if (!bad.empty()) return Reject(p, bad);
        Ask(p, Errands::What::Read);
    }

    bool TakeToken(Peer& p, double now) {
        p.tokens = std::min(opt.burstFrames, p.tokens + (now - p.refilledAt) * opt.framesPerSecond);
        p.refilledAt = now;
        if (p.tokens < 1) return false;
        p.tokens -= 1;
        return true;
    }

    // False when the connection reads no further for now (closed, or a sign-in is checked).
    bool OnFrame(const std::shared_ptr<Peer>& p, Frame& f) {
        const double now = Now();
        p->lastHeard = now;
        if (!TakeToken(*p, now)) return Reject(p, "frames faster than the rate limit"), false;
        const FrameKind kind = f.kind;
        if (kind != FrameKind::Ping && kind != FrameKind::Goodbye) {
            const FrameKind service = kind == FrameKind::SignIn ? FrameKind::Net : kind;
            if (!p->service) p->service = service;
            else if (*p->service != service) return Reject(p, "frames for two services on one connection"), false;
        }
        switch (kind) {
            case FrameKind::SignIn:
                if (!opt.verifySession) return Reject(p, "a sign-in this server does not take"), false;
                if (!p->player.empty()) return Reject(p, "a second sign-in"), false;
                // Reading waits for the answer, so nothing of the connection runs unsigned.
                // The answer comes from another thread, perhaps after the server is gone.
                opt.verifySession(std::string(f.body.begin(), f.body.end()),
                                  [weak = weak_from_this(), p](std::optional<std::string> player) {
                                      auto self = weak.lock();
                                      if (!self) return;
                                      asio::post(self->io, [self = self.get(), p, player = std::move(player)] {
                                          self->OnVerified(p, player);
                                      });
                                  });
                return false;
            case FrameKind::Net:
                if (opt.verifySession) {
                    if (p->player.empty()) return Reject(p, "a call before sign-in"), false;
                    if (!BindToSession(*p, f.body)) return Reject(p, "a malformed networking frame"), false;
                }
                AdvanceRooms(now);
                if (!core.Receive(p->id, f.body)) return Reject(p, "a malformed networking frame"), false;
                p->counters->in++;
                break;
            case FrameKind::Ping: break;
            case FrameKind::Goodbye: return Lost(p, DisconnectCause::ClientInitiated), false;
            default: {
                auto it = channels.find(kind);
                if (it == channels.end()) return Reject(p, "a frame for a service this server does not run"), false;
                if (!it->second->Receive(p->id, f.body)) return Reject(p, "a malformed service frame"), false;
            }
        }
        return !p->gone && !p->closing;
    }

    void OnVerified(const std::shared_ptr<Peer>& p, const std::optional<std::string>& player) {
        if (p->gone || p->closing) return;
        if (!player) {
            Warn("connection " + std::to_string(p->id) + " signed in without a live session; closing it");
            return End(p, DisconnectCause::InvalidAuthentication, false);
        }
        p->player = *player;
        OnFrames(p, std::move(p->waiting), {});
    }

    // What a signed-in client says of itself is the session's: its user id on connecting, its
    // player id property on entering a room, and that property is not its to change later.
    bool BindToSession(Peer& p, std::vector<std::uint8_t>& body) {
        if (body.empty()) return false;
        const std::uint8_t kind = body[0];
        constexpr std::uint8_t kConnect = 0, kCreate = 3, kJoin = 4, kPlayerProps = 8;
        if (kind != kConnect && kind != kCreate && kind != kJoin && kind != kPlayerProps) return true;
        wire::Message m;
        try {
            m = wire::Decode(body);
        } catch (const DecodeError&) {
            return false;
        }
        const Value id(p.player);
        if (auto* op = std::get_if<wire::OpConnect>(&m)) op->userId = p.player;
        else if (auto* op = std::get_if<wire::OpCreateRoom>(&m)) op->playerProps[opt.playerIdProperty] = id;
        else if (auto* op = std::get_if<wire::OpJoinRoom>(&m)) op->playerProps[opt.playerIdProperty] = id;
        else if (auto* op = std::get_if<wire::OpSetPlayerProps>(&m)) op->changes.erase(opt.playerIdProperty);
        body = wire::Encode(m);
        return true;
    }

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
        peers.erase(p->id);
        count = peers.size();
        {
            std::lock_guard<std::mutex> lock(factsMutex);
            auto it = byPort.find(p->port);
            if (it != byPort.end() && it->second.first == p->id) byPort.erase(it);
        }
        asio::post(p->home, [p] { Shut(*p); });
    }

    // On the socket's io thread.
    static void Shut(Peer& p) {
        if (p.shut) return;
        p.shut = true;
        asio::error_code ignored;
        p.sock.shutdown(tcp::socket::shutdown_both, ignored);
        p.sock.close(ignored);
    }

    // ---- writing ----
    // Rooms' thread: queues a frame; one hand-over to the io thread carries all queued this turn.
    void Queue(const std::shared_ptr<Peer>& p, FrameKind kind, std::vector<std::uint8_t> body) {
        if (p->gone || p->overflow) return;
        const std::size_t queued = p->queuedBytes += body.size() + SocketFrame::kHeaderSize;
        if (queued > opt.maxQueuedBytes && !p->closing) {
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
        bool post = false;
        {
            std::lock_guard<std::mutex> lock(p->m);
            p->out.push_back({SocketFrame::MakeHeader(kind, body.size()), std::move(body)});
            post = !p->flushPosted;
            p->flushPosted = true;
        }
        if (post) Ask(p, Errands::What::Write);
    }

    // Rooms' thread: the peer is cut once what it was sent has gone out.
    void CutWhenDrained(const std::shared_ptr<Peer>& p) {
        {
            std::lock_guard<std::mutex> lock(p->m);
            p->cutWhenDrained = true;
            if (p->flushPosted) return;
            p->flushPosted = true;
        }
        Ask(p, Errands::What::Write);
    }

    // Io thread.
    void Flush(const std::shared_ptr<Peer>& p) {
        if (p->writing || p->shut) return;
        bool drainedAndDone = false;
        {
            std::lock_guard<std::mutex> lock(p->m);
            p->flushPosted = false;
            const std::size_t n = std::min(p->out.size(), kWriteBatch);
            p->inFlight.clear();
            for (std::size_t i = 0; i < n; ++i) {
                p->inFlight.push_back(std::move(p->out.front()));
                p->out.pop_front();
            }
            drainedAndDone = p->inFlight.empty() && p->cutWhenDrained;
        }
        if (p->inFlight.empty()) {
            if (drainedAndDone) asio::post(io, [self = this, p] { self->Cut(p); });
            return;
        }
        p->writing = true;
        std::vector<asio::const_buffer> buffers;
        buffers.reserve(p->inFlight.size() * 2);
        for (const auto& o : p->inFlight) {
            buffers.emplace_back(asio::buffer(o.head));
            if (!o.body.empty()) buffers.emplace_back(asio::buffer(o.body));
        }
        asio::async_write(p->sock, buffers, [self = this, p](const asio::error_code& ec, std::size_t bytes) {
            p->writing = false;
            std::size_t queued = p->queuedBytes.load();
            while (!p->queuedBytes.compare_exchange_weak(queued, queued - std::min(queued, bytes))) {
            }
            p->inFlight.clear();
            if (p->shut) return;
            if (ec) {
                asio::post(self->io, [self, p] { self->Lost(p, DisconnectCause::ServerTimeout); });
                return;
            }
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
        p->counters->closing = true;
        p->closingSince = Now();
        asio::post(p->home, [p] {
            asio::error_code ignored;
            if (!p->shut) p->sock.shutdown(tcp::socket::shutdown_receive, ignored);
        });
        CutWhenDrained(p);
    }

    // ---- time ----
    // The rooms' clock moves with the frames (a step looks only at what is due) and with the tick.
    void AdvanceRooms(double now) { core.Advance(now); }

    void Tick() {
        tick.expires_after(std::chrono::milliseconds(static_cast<int>(kTickSeconds * 1000)));
        tick.async_wait([self = this](const asio::error_code& ec) {
            if (ec || self->stopping) return;
            self->OnTick();
            self->Tick();
        });
    }

    // Each tick looks at a slice of the peers, so that all are looked at about once in
    // `SweepSeconds`: walking thousands of peers every tick would hold up the frames behind it.
    double SweepSeconds() const {
        return std::clamp(std::min(opt.heartbeatSeconds, opt.timeoutSeconds) / 5, kTickSeconds, kSweepSeconds);
    }

    void OnTick() {
        const double now = Now();
        core.Advance(now);
        const auto slices = static_cast<std::size_t>(std::lround(SweepSeconds() / kTickSeconds));
        const std::size_t budget = (peers.size() + slices - 1) / std::max<std::size_t>(1, slices);
        enum class Due { Cut, Silent, Ping };
        std::vector<std::pair<std::shared_ptr<Peer>, Due>> due;
        auto it = peers.lower_bound(sweepFrom);
        for (std::size_t n = 0; n < budget; ++n, ++it) {
            if (it == peers.end()) it = peers.begin();
            const auto& p = it->second;
            if (p->closing) {
                if (now - p->closingSince > kCloseGraceSeconds) due.emplace_back(p, Due::Cut);
            } else if (now - p->lastHeard > opt.timeoutSeconds) {
                due.emplace_back(p, Due::Silent);
            } else if (now - p->lastWrite >= opt.heartbeatSeconds && p->queuedBytes == 0) {
                due.emplace_back(p, Due::Ping);
            }
        }
        sweepFrom = it == peers.end() ? 0 : it->first;
        // Acted on after the walk: cutting a peer takes it out of `peers`.
        for (auto& [p, what] : due) {
            if (p->gone) continue;
            switch (what) {
                case Due::Cut: Cut(p); break;
                case Due::Silent:
                    Warn("connection " + std::to_string(p->id) + " fell silent; dropping it");
                    End(p, DisconnectCause::ServerTimeout, false);
                    break;
                case Due::Ping:
                    p->lastWrite = now;
                    Queue(p, FrameKind::Ping, {});
                    break;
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
    for (auto& home : impl_->homes) {
        impl_->guards.emplace_back(home->get_executor());
        impl_->homeThreads.emplace_back([h = home.get()] { h->run(); });
    }
    impl_->thread = std::thread([impl = impl_] { impl->io.run(); });
    return true;
}

void SocketServer::Stop() {
    if (!impl_->running) return;
    asio::post(impl_->io, [impl = impl_] { impl->BeginStop(); });
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->guards.clear();
    for (auto& home : impl_->homes) home->stop();
    for (auto& t : impl_->homeThreads) t.join();
    impl_->homeThreads.clear();
    // What the loops did not get to is dropped with them.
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
    return PeerFacts{it->second.first, it->second.second->in.load(), it->second.second->out.load(),
                     it->second.second->closing.load()};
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
