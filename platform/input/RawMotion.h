// Relative pointer motion from the X server's raw motion events (XInput 2)
// for an exclusive mouse on the X11 screen. Unlike differences of pointer
// positions it does not stop at the screen's edge and never counts the
// warps that keep the pointer inside the window. It reads a connection of
// its own from the main context of the UI thread that opened it, so all of
// its work happens on that thread.
#pragma once

#include <functional>
#include <memory>

namespace win {

class RawMotion {
public:
    // Whole pixels moved since the last call (fractions are carried).
    using Sink = std::function<void(int dx, int dy)>;

    // Null when the build has no XInput 2, no X display opens, or the
    // server lacks XInput 2.0.
    static std::unique_ptr<RawMotion> open(Sink sink);
    virtual ~RawMotion() = default;

    // Hands the motion that has arrived to the sink; on the opening thread.
    virtual void drain() = 0;
};

}  // namespace win
