/*
 * Shown clears the clock and the stall count on a changed record, while Tick turns overdue waits
 * into verdicts.
 */
#include "core/online/StallWatch.h"

void StallWatch::Shown(const std::optional<std::vector<std::uint8_t>>& record) {
    if (!record || *record == last_) return;
    last_ = *record;
    clock_ = 0;
    stalls_ = 0;
}

StallWatch::Verdict StallWatch::Tick(float dt, bool watching, float limit) {
    // An unwatched spell leaves stalls_ as it is; only a changed record clears it.
    if (!watching) {
        clock_ = 0;
        return Verdict::Fine;
    }
    if (stalls_ >= 2) return Verdict::Fine;  // given up already
    clock_ += dt;
    if (clock_ <= limit) return Verdict::Fine;
    clock_ = 0;
    return ++stalls_ == 1 ? Verdict::Recover : Verdict::GiveUp;
}
