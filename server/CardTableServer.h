#pragma once
// The services of `cardtable-server` in one object: the networking service, the game backend and
// the chat service on the service port, the image server on its HTTP port, the backend's outbox
// sent with the settings' mail account and its feedback reports through the settings' relay.
// Start brings them up, Stop takes them down in order and closes the database last.
#include <cstdint>
#include <memory>
#include <string>

#include "server/ServerSettings.h"

namespace net {
class SocketServer;
}
namespace backend {
class Service;
}
namespace chat {
class BackendDirectory;
}

namespace server {

class BackendCallerIdentity;
class BackendChannel;
class ChatChannel;
class FeedbackRelay;
class ImageServer;
class MailPump;

class CardTableServer {
public:
    explicit CardTableServer(ServerSettings settings);
    ~CardTableServer();
    CardTableServer(const CardTableServer&) = delete;
    CardTableServer& operator=(const CardTableServer&) = delete;

    bool Start(std::string& error);
    void Stop();
    std::uint16_t Port() const;
    std::uint16_t ImagePort() const;
    net::SocketServer& sockets() { return *sockets_; }
    // Null until started.
    backend::Service* backendService() { return backend_.get(); }

private:
    void Release();

    ServerSettings settings_;
    std::unique_ptr<backend::Service> backend_;
    std::unique_ptr<net::SocketServer> sockets_;
    std::unique_ptr<BackendChannel> backendChannel_;
    std::unique_ptr<chat::BackendDirectory> chatDirectory_;
    std::unique_ptr<ChatChannel> chatChannel_;
    std::unique_ptr<BackendCallerIdentity> callers_;
    std::unique_ptr<ImageServer> images_;
    std::unique_ptr<MailPump> mail_;
    std::unique_ptr<FeedbackRelay> feedback_;
    bool running_ = false;
};

// Logs a line to stderr with the time, as every part of the server does.
void ServerLog(const std::string& line);

}  // namespace server
