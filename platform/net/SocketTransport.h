#pragma once
// A networking client's transport over TCP to a `cardtable-server`:
//   net::Client::For(app).SetTransport(std::make_unique<net::SocketTransport>(options));
// Frames that arrive on the socket thread are handed to the client during its app's tick.
#include <functional>
#include <memory>
#include <string>

#include "platform/net/SocketLink.h"
#include "platform/net/Transport.h"

namespace net {

class SocketTransport final : public Transport {
public:
    // sessionToken, when set, gives the backend session each new connection signs in with.
    explicit SocketTransport(SocketLinkOptions options, std::function<std::string()> sessionToken = {},
                             std::shared_ptr<IoThread> io = nullptr);

    bool Open(bool reconnect) override;
    bool IsOpen() const override;
    void Send(std::vector<std::uint8_t> frame, double now) override;
    void Close() override;
    std::vector<Arrival> Poll(double now) override;
    std::optional<double> NextDue(double now) const override;

    SocketLink& link() { return link_; }

private:
    SocketLink link_;
    std::function<std::string()> sessionToken_;
};

}  // namespace net
