#pragma once
// The networking service over TCP: accepts connections, reads bounded frames and hands the
// networking ones to a ServerCore, one call at a time on the server's own thread (the rooms'
// thread, which also runs the channels); a few io threads read and write the sockets. A connection
// that sends a malformed or oversized frame, floods, or falls silent is closed alone; the rest go on.
//
//   net::SocketServer server({.address = "127.0.0.1", .port = 0});
//   std::string error;
//   if (!server.Start(error)) ...;
//   server.Port();   // the port it listens on (an ephemeral one for port 0)
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/ServerCore.h"
#include "platform/net/SocketFrame.h"

namespace net {

struct SocketServerOptions {
    std::string address = "127.0.0.1";
    std::uint16_t port = 0;  // 0: an ephemeral port
    std::size_t maxFrame = SocketFrame::kDefaultMaxBody;
    // Per-connection token bucket of frames: this many a second, bursts up to `burstFrames`.
    double framesPerSecond = 400;
    double burstFrames = 2000;
    double heartbeatSeconds = 5;   // a ping goes out after this long without sending
    double timeoutSeconds = 30;    // a connection silent this long is dropped
    std::size_t maxQueuedBytes = 8 << 20;  // a peer that reads slower than this is dropped
    int maxConnections = 0;        // sockets at most; 0: no limit
    // Threads that read and write the sockets, beside the one thread of the rooms and channels;
    // 0: the sockets too are served on that thread.
    int ioThreads = 2;
    // When set, a networking connection signs in first with a backend session token; the rooms
    // then know it as the session's player: its user id, and the `playerIdProperty` of its
    // player properties, whatever the client would publish.
    // It answers through `done`, from any thread; the connection reads nothing more until then.
    using SessionAnswer = std::function<void(std::optional<std::string> player)>;
    std::function<void(const std::string& token, SessionAnswer done)> verifySession;
    std::string playerIdProperty = "PlayerID";
    ServerOptions rooms{.statsInterval = 1};
};

class SocketServer {
public:
    // Another service on the same port: frames of its kind go to it, on the server thread.
    class Channel {
    public:
        virtual ~Channel() = default;
        // False: the frame is malformed and the connection closes.
        virtual bool Receive(ConnId conn, const std::vector<std::uint8_t>& body) = 0;
        // The connection is gone (the channel need not end it).
        virtual void Closed(ConnId) {}
        // The goodbye body that tells this service's client why the server ended its connection:
        // it broke a rule or fell silent, or the server is going down.
        virtual std::vector<std::uint8_t> Goodbye(bool shutdown) const = 0;
    };

    explicit SocketServer(SocketServerOptions options = {});
    // Stops when still running.
    ~SocketServer();
    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    // Before Start.
    void AddChannel(FrameKind kind, Channel& channel);
    // Binds and listens; false with the reason when it cannot.
    bool Start(std::string& error);
    // Every connection hears ServerDisconnect, then the thread ends.
    void Stop();
    bool Running() const;
    std::uint16_t Port() const;

    // On the server thread only (from a Channel): a frame to a connection, and its end with a
    // goodbye of the channel's own.
    void SendOn(ConnId conn, FrameKind kind, std::vector<std::uint8_t> body);
    void EndOn(ConnId conn, std::vector<std::uint8_t> goodbye);
    // Runs fn on the server thread soon; callable from any thread (a channel's own workers).
    void Post(std::function<void()> fn);

    // ---- facts, from any thread ----
    struct PeerFacts {
        ConnId conn = 0;
        std::uint64_t framesIn = 0, framesOut = 0;  // networking frames handled and queued
        bool closing = false;                         // the server said goodbye and is closing it
    };
    // The open connection whose client end has this local port.
    std::optional<PeerFacts> FactsOfPeer(std::uint16_t peerPort) const;
    std::size_t ConnectionCount() const;
    // Runs fn on the server thread and waits for it (tests, facts of the rooms).
    void Run(const std::function<void(ServerCore&)>& fn);

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace net
