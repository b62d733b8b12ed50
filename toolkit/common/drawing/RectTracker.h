// Drags an inverted rectangle over the desktop (splitters, column sizing)
// while the mouse is captured: drawing goes to the desktop's window DC
// under LockWindowUpdate, so windows below do not paint over it.
#pragma once

#include "platform/window/WinTypes.h"

namespace win {
class CDC;
}

namespace VNT {

struct STKRectTracker {
    // With `invert` the rectangle is inverted plainly, else XORed with the
    // halftone pattern.
    explicit STKRectTracker(win::BOOL invert = win::FALSE);
    STKRectTracker(const STKRectTracker&) = delete;
    STKRectTracker& operator=(const STKRectTracker&) = delete;

    // Tracks until the left button is released (TRUE), Escape is pressed
    // or another window takes the capture (FALSE). The rectangle and the
    // start point are in screen coordinates; the rectangle moves along x
    // (horizontal) or y, its tracked point kept inside `bounds`.
    win::BOOL Track(win::HWND hwnd, const win::RECT& bounds, win::RECT& rect, win::POINT start, win::BOOL horizontal);
    // Inverts the rectangle on the tracking DC.
    void DrawTrackRect(const win::RECT& rect);

    win::CDC* m_pDC = nullptr;  // the desktop DC while tracking
    win::BOOL m_bInvert;
    win::RECT m_rcExtra{0, 0, 0, 0};  // drawn too while not empty
};

}  // namespace VNT
