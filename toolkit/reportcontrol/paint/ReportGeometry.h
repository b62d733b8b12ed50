// Small rectangle helpers of the report's drawing and hit testing.
#pragma once

#include "platform/win/WinBase.h"

namespace VNT {

inline void STKRptOffset(win::RECT& rect, int dx, int dy) {
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
}

// Left and top inclusive, right and bottom exclusive.
inline bool STKRptContains(const win::RECT& rect, win::POINT point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

inline bool STKRptEmpty(const win::RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

}  // namespace VNT
