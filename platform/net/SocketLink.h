#pragma once
// The client end of one service socket: connects, carries frames of one kind both ways, keeps an
// idle link alive and notices a dead one. Socket work runs on an IoThread; what arrives waits in
// an inbox until the owner takes it during its own frame, so the owner stays steppable.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/IoThread.h"
#include "platform/net/SocketFrame.h"

namespace net {

struct SocketAddress {
    std::string host;
    std::uint16_t port = 0;
    // "HOST:PORT" or "[V6]:PORT"; nothing when it does not read as one.
    static std::optional<SocketAddress> Parse(const std::string& text);
    std::string ToString() const;
};

struct SocketLinkOptions {
    SocketAddress address;
    FrameKind kind = FrameKind::Net;
    std::size_t maxFrame = SocketFrame::kDefaultMaxBody;
    double heartbeatSeconds = 2;  // a ping goes out after this long without sending
    double timeoutSeconds = 15;   // the link is dead after this long without hearing anything
};

class SocketLink {
public:
    // What came in: a frame, or the end of the connection and why.
    struct Arrival {
        enum class End { None, ConnectFailed, Lost, Goodbye };
        std::vector<std::uint8_t> frame;
        End end = End::None;                // not None: the connection is over
        std::vector<std::uint8_t> goodbye;  // the server's goodbye body (its service's reason)
        std::chrono::steady_clock::time_point at;  // when the socket thread took it in
        std::string why;  // for a close: what ended it, for the logs
        bool closed() const { return end != End::None; }
    };
    struct Facts {
        bool connecting = false, connected = false;
        bool changing = false;  // connecting, or a break under way: the link is not settled
        std::uint16_t localPort = 0;
        std::uint16_t endedPort = 0;  // the local port of the connection that ended last
        std::uint64_t sent = 0, received = 0;  // frames of the link's kind
    };

    explicit SocketLink(SocketLinkOptions options, std::shared_ptr<IoThread> io = nullptr);
    ~SocketLink();
    SocketLink(const SocketLink&) = delete;
    SocketLink& operator=(const SocketLink&) = delete;

    // Starts a new connection; an earlier one ends without a notice. A connection that cannot be
    // made arrives as a close with ConnectFailed.
    void Open();
    bool IsOpen() const;
    // Queued until the connection is made; dropped with a logged error when over the frame bound.
    void Send(std::vector<std::uint8_t> body);
    // A frame of another kind on the same connection (a sign-in before the first message).
    void SendControl(FrameKind kind, std::vector<std::uint8_t> body);
    // Ends the connection from this side; no notice follows.
    void Close();
    // What arrived since the last call, in order; a close ends the list.
    std::vector<Arrival> Take();
    bool HasArrivals() const;

    Facts GetFacts() const;
    // Breaks the socket under the link, as a dead network would (tests).
    void Sever();
    const SocketLinkOptions& options() const { return options_; }

private:
    struct Conn;
    SocketLinkOptions options_;
    std::shared_ptr<IoThread> io_;
    std::shared_ptr<Conn> conn_;
    std::uint16_t endedPort_ = 0;
};

}  // namespace net
