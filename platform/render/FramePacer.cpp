/*
 * Turns a target rate into sleep times by advancing a stored deadline one period per frame.
 */
#include "platform/render/FramePacer.h"

#include <algorithm>

namespace render {

int FramePacer::FrameRate(int targetFrameRate, int displayRefresh) {
    const int target = targetFrameRate > 0 ? targetFrameRate : 60;
    return std::min(target, displayRefresh > 0 ? displayRefresh : 60);
}

double FramePacer::Wait(double now, int targetFrameRate) {
    const double period = 1.0 / (targetFrameRate > 0 ? targetFrameRate : 60);
    if (deadline_ < 0) deadline_ = now;
    deadline_ += period;
    // At 10 frames per second, deadline 1.0 and now 1.3 give 1.1, raised to 1.3: no wait.
    if (deadline_ < now) deadline_ = now;
    return deadline_ - now;
}

}  // namespace render
