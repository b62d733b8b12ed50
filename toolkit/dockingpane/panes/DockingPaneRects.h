// Rectangle arithmetic the docking layout uses.
#pragma once

#include "platform/window/WinTypes.h"

#include <algorithm>

namespace VNT {

// Sent to a window to draw its client area into the DC in wParam.
constexpr win::UINT STK_WM_PRINTCLIENT = 0x0318;

inline win::RECT STKIntersectRect(const win::RECT& a, const win::RECT& b) {
    win::RECT rc{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    if (rc.left >= rc.right || rc.top >= rc.bottom)
        return win::RECT{0, 0, 0, 0};
    return rc;
}

inline win::RECT STKUnionRect(const win::RECT& a, const win::RECT& b) {
    return win::RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                     std::max(a.bottom, b.bottom)};
}

inline void STKOffsetRect(win::RECT* rc, int dx, int dy) {
    rc->left += dx;
    rc->right += dx;
    rc->top += dy;
    rc->bottom += dy;
}

inline bool STKRectEqual(const win::RECT& a, const win::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace VNT
