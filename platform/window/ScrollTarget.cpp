#include "platform/window/ScrollTarget.h"

#include "platform/window/ScrollBars.h"

#include <algorithm>

namespace win {

std::optional<int> scrollTarget(WORD code, int thumb, const ScrollSteps& steps) {
    const int last = std::max(steps.first, steps.last);
    // Wide enough that a step past either end of an int range still clamps.
    long long to = steps.pos;
    switch (code) {
    case SB_LINEUP: to -= steps.line; break;
    case SB_LINEDOWN: to += steps.line; break;
    case SB_PAGEUP: to -= steps.page; break;
    case SB_PAGEDOWN: to += steps.page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: to = thumb; break;
    case SB_TOP: return steps.first;
    case SB_BOTTOM: return last;
    default: return std::nullopt;
    }
    return static_cast<int>(std::clamp<long long>(to, steps.first, last));
}

}  // namespace win
