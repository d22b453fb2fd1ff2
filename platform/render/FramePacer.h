#pragma once
// Holds a frame rate without spinning: after each frame it says how long to sleep until the next
// frame is due. A frame that runs late moves the schedule on instead of rushing later frames to
// catch up.
namespace render {

class FramePacer {
public:
    // Seconds to wait, now being the time (seconds) at the end of a frame's work; a target of 0 or
    // less means 60 frames per second.
    double Wait(double now, int targetFrameRate);
    void Reset() { deadline_ = -1; }

private:
    double deadline_ = -1;
};

}  // namespace render
