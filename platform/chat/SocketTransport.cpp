/*
 * Carries chat frames over a socket link: sending and closing pass straight through, and Poll
 * turns whatever the link has taken in into arrivals, giving each closing a CloseReason.
 */
#include "platform/chat/SocketTransport.h"

namespace chat {

// The comma expression overwrites the caller's frame kind with Chat before the options are moved
// into the link.
SocketTransport::SocketTransport(net::SocketLinkOptions options, std::shared_ptr<net::IoThread> io)
    : link_((options.kind = net::FrameKind::Chat, std::move(options)), std::move(io)) {}

bool SocketTransport::Open(bool) {
    if (link_.options().address.host.empty() || link_.options().address.port == 0) return false;
    link_.Open();
    return true;
}

bool SocketTransport::IsOpen() const { return link_.IsOpen(); }

void SocketTransport::Send(std::vector<std::uint8_t> frame, double) { link_.Send(std::move(frame)); }

void SocketTransport::Close() { link_.Close(); }

std::vector<Transport::Arrival> SocketTransport::Poll(double) {
    std::vector<Arrival> out;
    for (auto& a : link_.Take()) {
        if (!a.closed()) {
            out.push_back({std::move(a.frame)});
            continue;
        }
        CloseReason reason = CloseReason::ConnectionLost;
        // Only a one-byte goodbye no greater than NoChannels is cast to a reason; an empty, longer
        // or out-of-range body leaves ConnectionLost.
        if (a.end == net::SocketLink::Arrival::End::Goodbye && a.goodbye.size() == 1 &&
            a.goodbye[0] <= static_cast<std::uint8_t>(CloseReason::NoChannels))
            reason = static_cast<CloseReason>(a.goodbye[0]);
        out.push_back({{}, true, reason});
    }
    return out;
}

std::optional<double> SocketTransport::NextDue(double now) const {
    if (link_.HasArrivals()) return now;
    return std::nullopt;
}

}  // namespace chat
