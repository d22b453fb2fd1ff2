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
    // The rate a window holds: the app's target (0 or less: 60), never above the display's refresh
    // (0 or less when unknown: 60), since frames the screen cannot show are wasted work.
    static int FrameRate(int targetFrameRate, int displayRefresh);

private:
    double deadline_ = -1;
};

}  // namespace render
