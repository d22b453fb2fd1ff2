#pragma once
// The in-process chat service: one object shared by the apps of a process. Each app's client is
// attached to it and then signs in with its backend session token and chats as it would against a
// remote service; frames travel through per-client links that tests can delay, hold or cut.
//
//   chat::MemoryDirectory directory;          // or the backend's directory
//   chat::Service service(directory);
//   service.Attach(app);
//   chat::Client::For(app).SetCredentials("app", token, playerId);
//   chat::Client::For(app).Connect();
//
// Apps attached to one service are expected to tick on one thread at a time (as engine::Cluster
// does); the service locks its own state, so a client may also send from elsewhere.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/chat/ServiceCore.h"

namespace engine {
class App;
}

namespace chat {

class Client;

class Service {
public:
    explicit Service(Directory& directory, ServiceOptions options = {});
    // Ends every connection with ServerShutdown.
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // The client's later connections go to this service (a connection it had elsewhere ends).
    void Attach(Client& client);
    void Attach(engine::App& app);

    // ---- test controls ----
    // Cuts the client off: its friends see it leave at once, the client hears the loss at its
    // next frame and reconnects by itself.
    void Drop(Client& client);
    // One-way delays of the client's link, in seconds of the clocks at either end.
    void SetLinkDelay(Client& client, double upSeconds, double downSeconds);
    // A held link carries nothing either way until released; what was queued then flows in order.
    void HoldLink(Client& client, bool hold);
    // The client's next `count` reconnections are refused (-1: all of them, 0: none).
    void RefuseReconnects(Client& client, int count = -1);

    // ---- service facts ----
    std::size_t ConnectionCount() const;
    bool IsOnline(const std::string& user) const;
    std::vector<std::string> ChannelMembers(const std::string& channel) const;
    std::vector<ChatMessage> ChannelHistory(const std::string& channel) const;

private:
    struct Impl;
    class Link;
    Link* LinkOf(Client& client) const;
    std::shared_ptr<Impl> impl_;
};

}  // namespace chat
