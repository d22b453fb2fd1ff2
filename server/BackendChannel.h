#pragma once
// The game backend on the server's socket port: each request frame goes to the backend service
// and its reply goes back on the same connection, in order. The caller's identity comes from the
// session token inside each request. Requests run on a thread of their own, so a slow store
// never holds up the rooms' relay on the socket thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/backend/Service.h"
#include "platform/net/SocketServer.h"

namespace server {

class BackendChannel final : public net::SocketServer::Channel {
public:
    // Add it to the server before the server starts.
    BackendChannel(net::SocketServer& sockets, backend::Service& service);
    // Finishes the request under way; the rest are dropped.
    ~BackendChannel() override;

    bool Receive(net::ConnId conn, const std::vector<std::uint8_t>& body) override;
    // Answers who a session token belongs to, in turn with the requests (never on the socket
    // thread, which must not wait for the store).
    void VerifySession(const std::string& token, net::SocketServerOptions::SessionAnswer done);
    std::vector<std::uint8_t> Goodbye(bool shutdown) const override;

private:
    void Work();
    void Queue(std::function<void()> job);

    net::SocketServer& sockets_;
    backend::Service& service_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace server
