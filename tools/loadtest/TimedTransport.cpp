/*
 * Passes frames between a networking client and a socket link, and keeps the socket arrival time
 * of each "Play" call in a queue. Poll fills the queue in frame order and the receiver takes one
 * time per call it handles, so the two stay paired only if every call takes its time.
 */
#include "tools/loadtest/TimedTransport.h"

#include "platform/net/ByteReader.h"
#include "platform/net/Protocol.h"

namespace loadtest {

// The comma expression sets the frame kind before the options are moved into the link.
TimedTransport::TimedTransport(net::SocketLinkOptions options, std::function<std::string()> sessionToken,
                               std::shared_ptr<net::IoThread> io)
    : link_((options.kind = net::FrameKind::Net, std::move(options)), std::move(io)), sessionToken_(std::move(sessionToken)) {}

bool TimedTransport::Open(bool) {
    link_.Open();
    // Times left from an earlier connection would be paired with the wrong plays.
    plays_.clear();
    const std::string token = sessionToken_ ? sessionToken_() : std::string();
    if (!token.empty()) link_.SendControl(net::FrameKind::SignIn, std::vector<std::uint8_t>(token.begin(), token.end()));
    return true;
}

std::vector<net::Transport::Arrival> TimedTransport::Poll(double) {
    std::vector<Arrival> out;
    for (auto& a : link_.Take()) {
        if (a.closed()) {
            lastEnd_ = a.why;
            net::DisconnectCause cause = net::DisconnectCause::ClientTimeout;
            if (a.end == net::SocketLink::Arrival::End::ConnectFailed) cause = net::DisconnectCause::ConnectFailed;
            if (a.end == net::SocketLink::Arrival::End::Goodbye) cause = net::SocketFrame::GoodbyeCause(a.goodbye);
            out.push_back({{}, true, cause});
            // An end is the last thing reported from this batch.
            break;
        }
        // Decoding here serves just to spot plays; a frame that cannot be decoded is still passed
        // on below.
        try {
            auto m = net::wire::Decode(a.frame);
            if (auto* rpc = std::get_if<net::wire::EvRpc>(&m); rpc && rpc->name == "Play") plays_.push_back(a.at);
        } catch (const net::DecodeError&) {
        }
        out.push_back({std::move(a.frame)});
    }
    return out;
}

std::optional<double> TimedTransport::NextDue(double now) const {
    // Waiting arrivals make the transport due at once; otherwise it names no time of its own.
    if (link_.HasArrivals()) return now;
    return std::nullopt;
}

std::optional<std::chrono::steady_clock::time_point> TimedTransport::TakePlayArrival() {
    if (plays_.empty()) return std::nullopt;
    auto at = plays_.front();
    plays_.pop_front();
    return at;
}

}  // namespace loadtest
