#pragma once
// Lets stepped apps run against a real socket server as if the links were instant: after a frame
// of the apps, Wait blocks until the server has handled every frame the links sent and every frame
// it queued for them has arrived in their inboxes. A test or tool that fast-forwards the apps'
// clocks calls it between frames, so no timer fires while a message is still on the wire.
#include <vector>

namespace net {

class SocketLink;
class SocketServer;

class SocketSettler {
public:
    explicit SocketSettler(const SocketServer& server) : server_(server) {}
    void Add(SocketLink& link) { links_.push_back(&link); }
    void Remove(SocketLink& link);
    // False when the links were not quiet within the time (real seconds).
    bool Wait(double seconds = 5) const;

private:
    bool Quiet() const;
    const SocketServer& server_;
    std::vector<SocketLink*> links_;
};

}  // namespace net
