#pragma once
// The load run's networking transport: a socket link like net::SocketTransport that also notes
// when each relayed "Play" call came off the socket, so the relay is timed without the bot's own
// frame loop in it.
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/SocketLink.h"
#include "platform/net/Transport.h"

namespace loadtest {

class TimedTransport final : public net::Transport {
public:
    TimedTransport(net::SocketLinkOptions options, std::function<std::string()> sessionToken,
                   std::shared_ptr<net::IoThread> io);

    bool Open(bool reconnect) override;
    bool IsOpen() const override { return link_.IsOpen(); }
    void Send(std::vector<std::uint8_t> frame, double) override { link_.Send(std::move(frame)); }
    void Close() override { link_.Close(); }
    std::vector<Arrival> Poll(double now) override;
    std::optional<double> NextDue(double now) const override;

    // When the oldest "Play" not yet taken came in.
    std::optional<std::chrono::steady_clock::time_point> TakePlayArrival();
    // What ended the last connection, as the link tells it.
    const std::string& LastEnd() const { return lastEnd_; }

private:
    net::SocketLink link_;
    std::function<std::string()> sessionToken_;
    std::deque<std::chrono::steady_clock::time_point> plays_;
    std::string lastEnd_;
};

}  // namespace loadtest
