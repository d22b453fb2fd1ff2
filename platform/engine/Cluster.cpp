/*
 * Steps several apps in lockstep: one delta is chosen per frame and each app ticks with it, in
 * list order.
 */
#include "platform/engine/Cluster.h"

#include <algorithm>

namespace engine {

float Cluster::NextDelta() const {
    if (!fastForward) return dt_;
    std::optional<double> gap;
    for (App* a : apps_) {
        // Any app due within one frame makes it a plain frame.
        auto w = a->NextWakeTime(dt_);
        if (!w) continue;
        double g = *w - a->time().unscaledTime;
        if (g <= dt_) return dt_;
        if (!gap || g < *gap) gap = g;
    }
    if (!gap || *gap <= dt_) return dt_;
    // The extra microsecond carries the frame just past the wake time; with maxJump 5, a gap of 8
    // gives 5.
    return static_cast<float>(std::min(*gap + 1e-6, maxJump));
}

void Cluster::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        float d = NextDelta();
        for (App* a : apps_) a->tick(d);
    }
}

bool Cluster::RunUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        Step();
    }
    return pred();
}

void Cluster::RunFor(double seconds) {
    if (apps_.empty()) return;
    // The first app's clock measures the span; 1e-9 keeps rounding from adding a frame.
    double end = apps_.front()->time().unscaledTime + seconds - 1e-9;
    while (apps_.front()->time().unscaledTime < end) Step();
}

}  // namespace engine
