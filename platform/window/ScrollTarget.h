// The position a scroll bar's request asks for. A window that scrolls
// through the positions first..last hears WM_VSCROLL and WM_HSCROLL with a
// request in LOWORD(wParam) (ScrollBars.h): a line or a page either way,
// the thumb's position, or either end. Each window has its own unit (a
// row, a line of text, a pixel) and its own steps and range; what a
// request asks for is the same for all of them.
#pragma once

#include "platform/window/WinTypes.h"

#include <optional>

namespace win {

struct ScrollSteps {
    int pos = 0;    // the position now
    int line = 1;   // SB_LINEUP and SB_LINEDOWN move by this
    int page = 1;   // SB_PAGEUP and SB_PAGEDOWN move by this
    int first = 0;  // SB_TOP's position
    int last = 0;   // SB_BOTTOM's position (a `last` below `first` counts as `first`)
};

// The position `code` asks for, within first..last; `thumb` is the
// thumb's position, which SB_THUMBTRACK and SB_THUMBPOSITION ask for.
// None for SB_ENDSCROLL and for codes that ask for no position.
std::optional<int> scrollTarget(WORD code, int thumb, const ScrollSteps& steps);

}  // namespace win
