// A window that draws a game; the run loop asks it for frames and tells it
// how much time each cycle had to spare.
#pragma once

namespace VNT {

class IRunView {
public:
    // Ask the window to repaint.
    virtual void invalidate() = 0;
    // The run loop's smoothed slack of the cycle, in seconds.
    virtual void setFrameTimeError(double seconds) = 0;

protected:
    ~IRunView() = default;
};

}  // namespace VNT
