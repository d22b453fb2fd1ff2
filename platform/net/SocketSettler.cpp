#include "platform/net/SocketSettler.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/net/SocketLink.h"
#include "platform/net/SocketServer.h"

namespace net {

void SocketSettler::Remove(SocketLink& link) { links_.erase(std::remove(links_.begin(), links_.end(), &link), links_.end()); }

bool SocketSettler::Quiet() const {
    // First everything sent was handled (its answers are counted by then), then everything
    // answered arrived: in that order no answer can slip in between the two looks.
    for (const SocketLink* link : links_) {
        auto f = link->GetFacts();
        if (f.changing) return false;
        // The server has yet to notice the end of the last connection.
        if (f.endedPort && (f.endedPort != f.localPort || !f.connected) && server_.FactsOfPeer(f.endedPort))
            return false;
        if (!f.connected) continue;
        auto p = server_.FactsOfPeer(f.localPort);
        if (!p || p->framesIn != f.sent) return false;
    }
    for (const SocketLink* link : links_) {
        auto f = link->GetFacts();
        if (!f.connected) continue;
        auto p = server_.FactsOfPeer(f.localPort);
        // A goodbye is not a counted frame: until the link has taken it, it is still on the wire.
        if (!p || p->framesOut != f.received || p->closing) return false;
    }
    return true;
}

bool SocketSettler::Wait(double seconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (int spins = 0;; ++spins) {
        if (Quiet()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (spins < 50) std::this_thread::yield();
        else std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

}  // namespace net
