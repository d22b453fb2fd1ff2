#pragma once
// The in-process networking service: one object shared by the apps of a process. Each app's client
// is attached to it and then connects, joins and plays as it would against a remote service;
// frames travel through per-client links that tests can delay, hold or cut.
//
//   net::Service service;
//   engine::App a, b;
//   service.Attach(a);  service.Attach(b);
//   net::Client::For(a).ConnectUsingSettings({"Shelem1.0", "eu"});
//
// Apps attached to one service are expected to tick on one thread at a time (as engine::Cluster
// does); the service locks its own state, so a client may also send from elsewhere.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/DisconnectCause.h"
#include "platform/net/ServerCore.h"

namespace engine {
class App;
}

namespace net {

class Client;

// Connections that sign in with a backend session: the service takes each member's user id and
// player-id property from the session, never from what the client says of itself.
struct SessionCheck {
    // The player of a live session token; none refuses the connection (InvalidAuthentication).
    std::function<std::optional<std::string>(const std::string& token)> verify;
    std::string playerIdProperty = "PlayerID";
};

class Service {
public:
    explicit Service(ServerOptions options = {});
    // Ends every connection with ServerDisconnect.
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // The client's later connections go to this service (a connection it had elsewhere ends).
    void Attach(Client& client);
    void Attach(engine::App& app);
    // With a session check, each connection of this client signs in with the token `sessionToken`
    // gives at that moment.
    void Attach(Client& client, std::function<std::string()> sessionToken);
    // From now on every new connection must sign in with a live session.
    void RequireSessions(SessionCheck check);

    // ---- test controls ----
    // Cuts the client off: the room sees it leave (or go inactive under a player time-to-live) at
    // once, the client hears OnDisconnected(cause) at its next frame.
    void Drop(Client& client, DisconnectCause cause = DisconnectCause::ServerTimeout);
    // One-way delays of the client's link, in seconds of the clocks at either end.
    void SetLinkDelay(Client& client, double upSeconds, double downSeconds);
    // A held link carries nothing either way until released; what was queued then flows in order.
    void HoldLink(Client& client, bool hold);
    // The client's next `count` reconnections are refused (-1: all of them, 0: none).
    void RefuseReconnects(Client& client, int count = -1);
    // The client's next create or join fails with this code.
    void FailNextJoin(Client& client, int code, std::string message = {});
    // The client's next `count` connections are refused with this cause (-1: all of them).
    void FailNextConnect(Client& client, DisconnectCause cause, int count = 1);

    // ---- server facts ----
    std::optional<ServerCore::RoomFacts> FindRoom(const std::string& name) const;
    std::vector<std::string> RoomNames() const;
    std::size_t ConnectionCount() const;
    double Now() const;

private:
    struct Impl;
    class Link;
    Link* LinkOf(Client& client) const;
    std::shared_ptr<Impl> impl_;
};

}  // namespace net
