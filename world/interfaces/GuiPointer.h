// The two process-wide floats that the in-game GUI reads: the pointer
// position of mouse events, and the draw target's size during the 2D pass.
#pragma once

#include <atomic>

namespace VNT {

struct GuiPointer {
    static std::atomic<float> x;
    static std::atomic<float> y;
};

}  // namespace VNT
