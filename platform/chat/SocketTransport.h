#pragma once
// A chat client's transport over TCP to a `cardtable-server`, on the same port as the networking
// service:  chat::Client::For(app).SetTransport(std::make_unique<chat::SocketTransport>(options));
// Frames that arrive on the socket thread are handed to the client during its app's tick.
#include <memory>

#include "platform/chat/Transport.h"
#include "platform/net/SocketLink.h"

namespace chat {

class SocketTransport final : public Transport {
public:
    explicit SocketTransport(net::SocketLinkOptions options, std::shared_ptr<net::IoThread> io = nullptr);

    bool Open(bool reconnect) override;
    bool IsOpen() const override;
    void Send(std::vector<std::uint8_t> frame, double now) override;
    void Close() override;
    std::vector<Arrival> Poll(double now) override;
    std::optional<double> NextDue(double now) const override;

    net::SocketLink& link() { return link_; }
    // The goodbye body the server ends a chat connection with.
    static std::vector<std::uint8_t> GoodbyeBody(CloseReason reason) { return {static_cast<std::uint8_t>(reason)}; }

private:
    net::SocketLink link_;
};

}  // namespace chat
