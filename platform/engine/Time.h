#pragma once
#include <cstdint>

namespace engine {

// The app's clock: advanced once a frame by tick().
struct Time {
    double time = 0;              // scaled seconds since start
    double unscaledTime = 0;      // real seconds since start (headless: the sum of frame deltas)
    float deltaTime = 0;          // scaled seconds of this frame
    float unscaledDeltaTime = 0;  // real seconds of this frame
    float timeScale = 1;
    std::uint64_t frameCount = 0;
    int targetFrameRate = 60;     // frames per second the window loop aims at
    bool keepAwake = false;       // keep the screen on
};

}  // namespace engine
