#pragma once
// Watches an online table for a state it cannot leave: no new record shown for longer than any turn
// may last. The first such stall asks for a recovery; a second one in a row, with still nothing new
// shown, gives up (once). A record shown again unchanged is no progress: a master whose broadcasts
// reach only itself would otherwise recover for ever.
#include <cstdint>
#include <optional>
#include <vector>

class StallWatch {
public:
    enum class Verdict { Fine, Recover, GiveUp };

    // A snapshot became current with this record (none: a replay without one).
    void Shown(const std::optional<std::vector<std::uint8_t>>& record);
    // Advances the clock by dt while watching (it restarts when not) and judges.
    Verdict Tick(float dt, bool watching, float limit);

    // Seconds since the last new record, or since the last recovery.
    float Stalled() const { return clock_; }

private:
    std::vector<std::uint8_t> last_;
    float clock_ = 0;
    int stalls_ = 0;
};
