/*
 * Works out the view's rectangles from sizes alone, without touching a window.
 */
#include "studio/frame/ViewLayout.h"

#include <algorithm>

namespace VNT {

ViewLayout layoutView(int width, int height, bool toolbox, bool chatBar) {
    // Clamped so that a view narrower than the toolbox gives an empty game area, not a negative
    // one.
    const int w = std::max(0, toolbox ? width - kToolboxWidth : width);
    const int h = std::max(0, chatBar ? height - kChatBarHeight : height);
    ViewLayout layout;
    layout.game = win::RECT{0, 0, w, h};
    layout.toolbox = win::RECT{w, 0, w + kToolboxWidth, height};
    layout.chatBar = win::RECT{0, h, w, h + kChatBarHeight};
    return layout;
}

// A game area of 800 by 600 gives left 12, top 12, right 388 (776 / 2) and bottom 468 (480 - 12).
win::RECT helpPopupRect(int gameWidth, int gameHeight) {
    win::RECT r{12, 12, gameWidth - 12, gameHeight - 12};
    const int shrunkWidth = r.right - r.left;
    const int shrunkHeight = r.bottom - r.top;
    r.right = shrunkWidth / 2;
    r.bottom = std::min(shrunkHeight, 480) - r.top;
    return r;
}

}  // namespace VNT
