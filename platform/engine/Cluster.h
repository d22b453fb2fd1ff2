#pragma once
// Steps several apps frame by frame with a fixed delta, without sleeping.
#include <functional>
#include <vector>

#include "platform/engine/App.h"

namespace engine {

class Cluster {
public:
    explicit Cluster(std::vector<App*> apps = {}, float fixedDelta = 1.0f / 60) : apps_(std::move(apps)), dt_(fixedDelta) {}
    void Add(App& a) { apps_.push_back(&a); }
    const std::vector<App*>& apps() const { return apps_; }
    float fixedDelta() const { return dt_; }

    // One frame of every app, in order.
    void Step(int frames = 1);
    // Steps until pred holds (checked after each frame); false when maxFrames ran out first.
    bool RunUntil(const std::function<bool()>& pred, int maxFrames);
    // Steps for the given span of time.
    void RunFor(double seconds);

    // Fast-forward: when nothing of any app needs the next frame, the frame's delta stretches to
    // the earliest wake-up (at most maxJump seconds). Event order is the same as with fixed steps.
    bool fastForward = false;
    double maxJump = 5.0;

private:
    float NextDelta() const;
    std::vector<App*> apps_;
    float dt_;
};

}  // namespace engine
