/*
 * Puts a socket link behind the Transport interface. Open starts the link and may follow with a
 * sign-in, Send passes frames straight on, and Poll turns what the link has collected into
 * arrivals. The time arguments are ignored, except that NextDue hands its own back when something
 * waits.
 */
#include "platform/net/SocketTransport.h"

namespace net {

// The comma expression sets the kind before the options move into link_, overriding whatever kind
// the caller chose.
SocketTransport::SocketTransport(SocketLinkOptions options, std::function<std::string()> sessionToken,
                                 std::shared_ptr<IoThread> io)
    : link_((options.kind = FrameKind::Net, std::move(options)), std::move(io)), sessionToken_(std::move(sessionToken)) {}

bool SocketTransport::Open(bool) {
    if (link_.options().address.host.empty() || link_.options().address.port == 0) return false;
    link_.Open();
    // The token is fetched at each Open, so a reopen uses the current one; an empty token skips
    // the sign-in but still opens.
    if (sessionToken_) {
        const std::string token = sessionToken_();
        if (!token.empty()) link_.SendControl(FrameKind::SignIn, std::vector<std::uint8_t>(token.begin(), token.end()));
    }
    // True doesn't mean connected: a failed connect shows up later, in Poll.
    return true;
}

bool SocketTransport::IsOpen() const { return link_.IsOpen(); }

void SocketTransport::Send(std::vector<std::uint8_t> frame, double) { link_.Send(std::move(frame)); }

void SocketTransport::Close() { link_.Close(); }

std::vector<Transport::Arrival> SocketTransport::Poll(double) {
    std::vector<Arrival> out;
    for (auto& a : link_.Take()) {
        switch (a.end) {
            case SocketLink::Arrival::End::None: out.push_back({std::move(a.frame)}); break;
            case SocketLink::Arrival::End::ConnectFailed: out.push_back({{}, true, DisconnectCause::ConnectFailed}); break;
            // The client stopped hearing the server.
            case SocketLink::Arrival::End::Lost: out.push_back({{}, true, DisconnectCause::ClientTimeout}); break;
            case SocketLink::Arrival::End::Goodbye:
                out.push_back({{}, true, SocketFrame::GoodbyeCause(a.goodbye)});
                break;
        }
    }
    return out;
}

std::optional<double> SocketTransport::NextDue(double now) const {
    if (link_.HasArrivals()) return now;
    return std::nullopt;
}

}  // namespace net
