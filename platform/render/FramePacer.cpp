#include "platform/render/FramePacer.h"

namespace render {

double FramePacer::Wait(double now, int targetFrameRate) {
    const double period = 1.0 / (targetFrameRate > 0 ? targetFrameRate : 60);
    if (deadline_ < 0) deadline_ = now;
    deadline_ += period;
    if (deadline_ < now) deadline_ = now;
    return deadline_ - now;
}

}  // namespace render
