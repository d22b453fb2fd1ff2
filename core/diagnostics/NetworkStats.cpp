/*
 * Formats the networking client's traffic counters as one block of text: message totals, averages
 * per second, a summary for each direction, then ping and the longest delays. Start has to switch
 * the counting on first, and LogStats writes the finished text to the log.
 */
#include "core/diagnostics/NetworkStats.h"

#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/net/Client.h"

namespace {
// A number right-aligned in width characters.
std::string Pad(long long v, std::size_t width) {
    // A number wider than the column is kept whole. The size test also stops the unsigned
    // subtraction from wrapping round.
    std::string s = std::to_string(v);
    return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

std::string Totals(long long out, long long in) {
    return "Out " + Pad(out, 4) + " | In " + Pad(in, 4) + " | Sum " + Pad(out + in, 4);
}
}  // namespace

void NetworkStats::Start() { net::Client::Get().SetTrafficStatsEnabled(true); }

std::string NetworkStats::StatsText() {
    auto& client = net::Client::Get();
    const auto& t = client.Traffic();
    long long seconds = client.TrafficStatsElapsedMs() / 1000;
    // Less than a full second counts as one, which avoids a division by zero below.
    if (seconds == 0) seconds = 1;
    const long long out = t.Outgoing.Messages, in = t.Incoming.Messages;
    std::string text = Totals(out, in);
    text += "\n" + std::to_string(seconds) + "sec average:";
    // Whole-number division: 50 messages in 20 seconds show as 2.
    text += "\n" + Totals(out / seconds, in / seconds);
    text += "\nIncoming: \n" + t.Incoming.Summary();
    text += "\nOutgoing: \n" + t.Outgoing.Summary();
    text += "\nping: " + std::to_string(client.GetPing()) + "[+/-" + std::to_string(client.GetPingVariance()) +
            "]ms resent:" + std::to_string(t.ResentReliableCommands) + " \n\nmax ms between\nsend: " +
            Pad(t.LongestDeltaBetweenSending, 4) + " \ndispatch: " + Pad(t.LongestDeltaBetweenDispatching, 4) +
            " \n\nlongest dispatch for: \nev(" + std::to_string(t.LongestEventCallbackCode) +
            "):" + Pad(t.LongestEventCallback, 3) + "ms \nop(" + std::to_string(t.LongestOpResponseCallbackOpCode) +
            "):" + Pad(t.LongestOpResponseCallback, 3) + "ms";
    return text;
}

void NetworkStats::LogStats() { engine::Debug::Log(StatsText()); }
