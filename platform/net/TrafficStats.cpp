/*
 * Keeps message, byte and per-kind totals: Count adds each message to all three, and Summary lists
 * the kinds in the map's sorted order.
 */
#include "platform/net/TrafficStats.h"

namespace net {

void TrafficCounters::Count(const std::string& kind, std::size_t bytes) {
    ++Messages;
    Bytes += static_cast<std::int64_t>(bytes);
    ++ByKind[kind];
}

std::string TrafficCounters::Summary() const {
    std::string s = "Messages: " + std::to_string(Messages) + " | Bytes: " + std::to_string(Bytes);
    for (const auto& [kind, n] : ByKind) s += "\n" + kind + ": " + std::to_string(n);
    return s;
}

}  // namespace net
