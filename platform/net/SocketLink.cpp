/*
 * Runs a client connection as a chain of asynchronous steps on the io thread: resolve, connect,
 * then read, write and heartbeat side by side until one of them calls Finish. The owner's calls
 * only touch state under the connection's mutex and post the socket work, so they do not wait for
 * the network. Each handler holds a shared pointer to the connection, which therefore outlives the
 * link object until its last handler has run. Open must come before Send or SendControl, which
 * otherwise drop the frame.
 */
#include "platform/net/SocketLink.h"

#include <asio.hpp>
#include <charconv>
#include <chrono>
#include <deque>
#include <mutex>

#include "platform/engine/Log.h"

namespace net {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// ---- address ----

std::optional<SocketAddress> SocketAddress::Parse(const std::string& text) {
    std::string host, port;
    if (!text.empty() && text[0] == '[') {
        // For "[::1]:80" the bracket closes at index 4, so the host is "::1" and the port text
        // starts at index 6.
        auto close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') return std::nullopt;
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        auto colon = text.rfind(':');
        // A second colon means an unbracketed V6 address, where host and port cannot be told
        // apart.
        if (colon == std::string::npos || text.find(':') != colon) return std::nullopt;
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    unsigned value = 0;
    // from_chars stops at the first character that is no digit, so "80x" parses as 80; comparing p
    // with the end refuses it.
    auto [p, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (host.empty() || port.empty() || ec != std::errc() || p != port.data() + port.size() || value == 0 ||
        value > 65535)
        return std::nullopt;
    return SocketAddress{host, static_cast<std::uint16_t>(value)};
}

std::string SocketAddress::ToString() const {
    // A host with colons gets its brackets back, so that Parse can read the result.
    bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// ---- one connection ----

// Everything but the inbox and counters belongs to the io thread.
struct SocketLink::Conn : std::enable_shared_from_this<Conn> {
    Conn(asio::io_context& io, const SocketLinkOptions& o) : sock(io), resolver(io), timer(io), opt(o) {}

    tcp::socket sock;
    tcp::resolver resolver;
    asio::steady_timer timer;
    SocketLinkOptions opt;

    // This mutex also covers the queue, the flags and the local port, which both threads use. The
    // fields from `up` onward are the io thread's and need no lock.
    mutable std::mutex m;
    std::deque<Arrival> inbox;
    std::vector<std::vector<std::uint8_t>> queued;  // framed, waiting for the writer
    bool abandoned = false, finished = false, connected = false, severing = false;
    std::uint16_t localPort = 0;
    std::uint64_t sent = 0, received = 0;

    bool up = false, writing = false;
    std::vector<std::vector<std::uint8_t>> inFlight;
    SocketFrame::Header head{};
    std::vector<std::uint8_t> body;
    Clock::time_point lastHeard, lastWrite;

    void Start() {
        auto self = shared_from_this();
        resolver.async_resolve(opt.address.host, std::to_string(opt.address.port),
                               [self](const asio::error_code& ec, const tcp::resolver::results_type& results) {
                                   if (ec) return self->Finish(Arrival::End::ConnectFailed, "resolve: " + ec.message());
                                   asio::async_connect(self->sock, results,
                                                       [self](const asio::error_code& ec2, const tcp::endpoint&) {
                                                           self->Connected(ec2);
                                                       });
                               });
    }

    void Connected(const asio::error_code& ec) {
        // An owner that left during the connect is caught here, and Finish then closes the new
        // socket without a notice.
        if (ec || Done()) return Finish(Arrival::End::ConnectFailed, "connect: " + (ec ? ec.message() : "closed"));
        asio::error_code ignored;
        sock.set_option(tcp::no_delay(true), ignored);
        auto local = sock.local_endpoint(ignored);
        {
            std::lock_guard<std::mutex> lock(m);
            connected = true;
            localPort = local.port();
        }
        up = true;
        // Both clocks start now, so time spent connecting counts neither as silence nor as
        // idleness.
        lastHeard = lastWrite = Clock::now();
        ReadHeader();
        // Sends what was queued before the connection stood; until `up` is set, Flush leaves it in
        // the queue.
        Flush();
        Beat();
    }

    bool Done() const {
        std::lock_guard<std::mutex> lock(m);
        return finished || abandoned;
    }

    // Called on the owner's thread.
    void Enqueue(std::vector<std::uint8_t> framed, bool counted) {
        {
            std::lock_guard<std::mutex> lock(m);
            if (finished || abandoned) return;
            queued.push_back(std::move(framed));
            if (counted) ++sent;
        }
        asio::post(sock.get_executor(), [self = shared_from_this()] { self->Flush(); });
    }

    void Flush() {
        // One write runs at a time, since overlapping async_write calls could mix their bytes on
        // the stream. The completion handler calls Flush again for whatever was queued meanwhile.
        if (!up || writing) return;
        {
            std::lock_guard<std::mutex> lock(m);
            if (finished) return;
            inFlight.swap(queued);
        }
        if (inFlight.empty()) return;
        writing = true;
        std::vector<asio::const_buffer> buffers;
        buffers.reserve(inFlight.size());
        // The buffers only point into inFlight, which must stay untouched until the write
        // completes. Clearing it there also hands an empty list to the next swap.
        for (const auto& f : inFlight) buffers.emplace_back(asio::buffer(f));
        asio::async_write(sock, buffers, [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
            self->writing = false;
            self->inFlight.clear();
            if (ec) return self->Finish(Arrival::End::Lost, "write: " + ec.message());
            self->lastWrite = Clock::now();
            self->Flush();
        });
    }

    void ReadHeader() {
        asio::async_read(sock, asio::buffer(head), [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
            if (ec) return self->Finish(Arrival::End::Lost, "read: " + ec.message());
            const std::uint32_t size = SocketFrame::BodySize(self->head);
            // Checked before the resize, so a bad length allocates nothing. A known kind here is
            // also what lets OnFrame dereference KindOf.
            if (size > self->opt.maxFrame || !SocketFrame::KindOf(self->head)) {
                engine::Debug::LogError("Service link: the server sent a frame this client cannot read; closing");
                return self->Finish(Arrival::End::Lost, "an unreadable frame");
            }
            self->body.resize(size);
            if (size == 0) return self->OnFrame();
            asio::async_read(self->sock, asio::buffer(self->body), [self](const asio::error_code& ec2, std::size_t) {
                if (ec2) return self->Finish(Arrival::End::Lost, "read: " + ec2.message());
                self->OnFrame();
            });
        });
    }

    void OnFrame() {
        lastHeard = Clock::now();
        const FrameKind kind = *SocketFrame::KindOf(head);
        if (kind == FrameKind::Goodbye) return Finish(Arrival::End::Goodbye, "the server's goodbye", std::move(body));
        // Other kinds, pings among them, are dropped after having refreshed lastHeard.
        if (kind == opt.kind) {
            std::lock_guard<std::mutex> lock(m);
            if (!abandoned) {
                inbox.push_back({std::move(body), Arrival::End::None, {}, lastHeard});
                ++received;
            }
            body = {};
        }
        // Asks for the next frame only now, because head and body are reused for each one.
        ReadHeader();
    }

    void Beat() {
        // Looking twice per heartbeat bounds the delay: with the default 2 s the timer fires each
        // second, so a ping leaves roughly 2 to 3 s after the last write. The floor of 0.05 s
        // keeps a tiny or zero setting from spinning the timer.
        const auto period = std::chrono::duration<double>(std::max(0.05, opt.heartbeatSeconds / 2));
        timer.expires_after(std::chrono::duration_cast<Clock::duration>(period));
        timer.async_wait([self = shared_from_this()](const asio::error_code& ec) {
            if (ec || self->Done()) return;
            const auto now = Clock::now();
            if (std::chrono::duration<double>(now - self->lastHeard).count() > self->opt.timeoutSeconds)
                return self->Finish(Arrival::End::Lost, "nothing heard for " + std::to_string(int(self->opt.timeoutSeconds)) + " s");
            if (std::chrono::duration<double>(now - self->lastWrite).count() >= self->opt.heartbeatSeconds) {
                // Stamped before the write completes, so the next beat does not queue a second
                // ping behind a slow one.
                self->lastWrite = now;
                self->Enqueue(SocketFrame::Make(FrameKind::Ping, {}), false);
            }
            self->Beat();
        });
    }

    // Io thread: the connection is over; the owner hears why unless it left first.
    void Finish(Arrival::End end, std::string why, std::vector<std::uint8_t> goodbye = {}) {
        {
            std::lock_guard<std::mutex> lock(m);
            // A read, a write and the timer may all fail for one broken socket; the first to
            // arrive names the reason and the others stop here.
            if (finished) return;
            finished = true;
            connected = false;
            if (!abandoned) inbox.push_back({{}, end, std::move(goodbye), {}, std::move(why)});
            queued.clear();
        }
        up = false;
        asio::error_code ignored;
        // Cancelling and closing make the pending operations complete with an error, and their
        // handlers then let go of the connection.
        resolver.cancel();
        timer.cancel();
        sock.shutdown(tcp::socket::shutdown_both, ignored);
        sock.close(ignored);
    }

    // Owner's thread: leave without a notice.
    void Abandon() {
        {
            std::lock_guard<std::mutex> lock(m);
            // Set under the same lock that clears the inbox, so no later frame or close can slip
            // in. The socket itself is closed by the posted Finish, on the thread that owns it.
            abandoned = true;
            inbox.clear();
        }
        asio::post(sock.get_executor(), [self = shared_from_this()] { self->Finish(Arrival::End::Lost, "closed here"); });
    }
};

// ---- link ----

SocketLink::SocketLink(SocketLinkOptions options, std::shared_ptr<IoThread> io)
    : options_(std::move(options)), io_(io ? std::move(io) : IoThread::Shared()) {}

SocketLink::~SocketLink() { Close(); }

void SocketLink::Open() {
    // Also discards arrivals of the earlier connection that were not taken yet.
    Close();
    conn_ = std::make_shared<Conn>(io_->context(), options_);
    auto c = conn_;
    asio::post(io_->context(), [c] { c->Start(); });
}

bool SocketLink::IsOpen() const {
    if (!conn_) return false;
    std::lock_guard<std::mutex> lock(conn_->m);
    return !conn_->finished;
}

void SocketLink::Send(std::vector<std::uint8_t> body) {
    if (!conn_) return;
    if (body.size() > options_.maxFrame) {
        engine::Debug::LogError("Service link: a frame of " + std::to_string(body.size()) +
                                " bytes is over the bound and was not sent");
        return;
    }
    conn_->Enqueue(SocketFrame::Make(options_.kind, body), true);
}

void SocketLink::SendControl(FrameKind kind, std::vector<std::uint8_t> body) {
    // Shares one queue with Send, so a sign-in queued first also leaves first. It is not counted
    // in `sent`.
    if (conn_) conn_->Enqueue(SocketFrame::Make(kind, body), false);
}

void SocketLink::Close() {
    if (!conn_) return;
    {
        std::lock_guard<std::mutex> lock(conn_->m);
        // The port is zero if the connection was never made, and then the previous ended port
        // stays. The lock must be released before Abandon, which takes the same mutex.
        if (conn_->localPort) endedPort_ = conn_->localPort;
    }
    conn_->Abandon();
    conn_.reset();
}

std::vector<SocketLink::Arrival> SocketLink::Take() {
    std::vector<Arrival> out;
    if (!conn_) return out;
    std::lock_guard<std::mutex> lock(conn_->m);
    while (!conn_->inbox.empty()) {
        out.push_back(std::move(conn_->inbox.front()));
        conn_->inbox.pop_front();
        // The connection object stays after its close is taken, so GetFacts still answers until
        // Open or Close.
        if (out.back().closed()) break;
    }
    return out;
}

bool SocketLink::HasArrivals() const {
    if (!conn_) return false;
    std::lock_guard<std::mutex> lock(conn_->m);
    return !conn_->inbox.empty();
}

SocketLink::Facts SocketLink::GetFacts() const {
    Facts f;
    f.endedPort = endedPort_;
    if (!conn_) return f;
    std::lock_guard<std::mutex> lock(conn_->m);
    // A connection that ended by itself has not passed through Close yet, so its port is reported
    // from here.
    if (conn_->finished && conn_->localPort) f.endedPort = conn_->localPort;
    f.connected = conn_->connected;
    f.connecting = !conn_->connected && !conn_->finished;
    // Severing counts as changing from the moment of the request until the io thread has finished
    // the connection.
    f.changing = f.connecting || (conn_->severing && !conn_->finished);
    f.localPort = conn_->localPort;
    f.sent = conn_->sent;
    f.received = conn_->received;
    return f;
}

void SocketLink::Sever() {
    if (!conn_) return;
    {
        std::lock_guard<std::mutex> lock(conn_->m);
        conn_->severing = true;
    }
    // Closing only the socket makes the pending read fail, so the end reaches the inbox as Lost,
    // by the same path as a real break.
    asio::post(io_->context(), [c = conn_] {
        asio::error_code ignored;
        c->sock.close(ignored);
    });
}

}  // namespace net
