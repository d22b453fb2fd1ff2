#pragma once
// The client's side of a connection to the chat service: carries frames both ways. The
// in-process service gives one per attached client; a socket transport can take its place
// without the client noticing.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/chat/Records.h"

namespace chat {

class Transport {
public:
    struct Arrival {
        std::vector<std::uint8_t> frame;
        bool closed = false;  // the service ended the connection, for `reason`
        CloseReason reason = CloseReason::None;
    };

    virtual ~Transport() = default;
    // Starts a new connection; false when none can be made now. Whatever was still in flight on
    // an earlier connection is dropped.
    virtual bool Open(bool reconnect) = 0;
    virtual bool IsOpen() const = 0;
    // Queues a frame for the service; `now` is the sender's unscaled clock.
    virtual void Send(std::vector<std::uint8_t> frame, double now) = 0;
    // Ends the connection from the client's side.
    virtual void Close() = 0;
    // Hands queued frames on towards the service and returns what has arrived and is due by now.
    virtual std::vector<Arrival> Poll(double now) = 0;
    // When the next frame either way falls due; nothing while idle.
    virtual std::optional<double> NextDue(double now) const = 0;
};

}  // namespace chat
