#pragma once
// Traffic of one client since its statistics were switched on or reset.
#include <cstdint>
#include <map>
#include <string>

namespace net {

struct TrafficCounters {
    std::int64_t Messages = 0;
    std::int64_t Bytes = 0;
    std::map<std::string, std::int64_t> ByKind;  // messages per message kind

    void Count(const std::string& kind, std::size_t bytes);
    // One line of totals and one per kind.
    std::string Summary() const;
};

struct TrafficStats {
    TrafficCounters Incoming;
    TrafficCounters Outgoing;
    double StartedAt = 0;                     // the app's unscaled time when counting began
    int LongestDeltaBetweenSending = 0;       // ms
    int LongestDeltaBetweenDispatching = 0;   // ms
    int LongestEventCallback = 0;             // ms spent in one event's handlers
    int LongestEventCallbackCode = 0;         // that event's kind
    int LongestOpResponseCallback = 0;        // ms spent in one operation response's handlers
    int LongestOpResponseCallbackOpCode = 0;  // that response's kind
    int ResentReliableCommands = 0;           // nothing is resent over an in-process link
};

}  // namespace net
