#pragma once
// A backend client's transport over TCP to a `cardtable-server`, on the same port as the
// networking service:  backend::Client::For(app).SetTransport(std::make_unique<backend::SocketTransport>(o));
// Connects on the first request and again on the first request after a loss. Requests still
// unanswered when the connection is lost are answered with ServiceUnavailable, so no handler
// waits forever.
#include <cstdint>
#include <memory>
#include <set>

#include "platform/backend/Transport.h"
#include "platform/net/SocketLink.h"

namespace backend {

class SocketTransport final : public Transport {
public:
    explicit SocketTransport(net::SocketLinkOptions options, std::shared_ptr<net::IoThread> io = nullptr);

    bool Send(std::string frame) override;
    std::vector<std::string> Poll() override;

    net::SocketLink& link() { return link_; }

private:
    net::SocketLink link_;
    std::set<std::int64_t> unanswered_;  // request ids sent on the current connection
};

}  // namespace backend
