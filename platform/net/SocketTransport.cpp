#include "platform/net/SocketTransport.h"

namespace net {

SocketTransport::SocketTransport(SocketLinkOptions options, std::shared_ptr<IoThread> io)
    : link_((options.kind = FrameKind::Net, std::move(options)), std::move(io)) {}

bool SocketTransport::Open(bool) {
    if (link_.options().address.host.empty() || link_.options().address.port == 0) return false;
    link_.Open();
    return true;
}

bool SocketTransport::IsOpen() const { return link_.IsOpen(); }

void SocketTransport::Send(std::vector<std::uint8_t> frame, double) { link_.Send(std::move(frame)); }

void SocketTransport::Close() { link_.Close(); }

std::vector<Transport::Arrival> SocketTransport::Poll(double) { return link_.Take(); }

std::optional<double> SocketTransport::NextDue(double now) const {
    if (link_.HasArrivals()) return now;
    return std::nullopt;
}

}  // namespace net
