// The studio view's geometry: the game window beside the optional toolbox
// (225 pixels wide, on the right, the view's full height) above the
// optional chat bar (20 pixels high, under the game window), and the place
// of the help popup over the game window.
#pragma once

#include "platform/win/WinBase.h"

namespace VNT {

struct ViewLayout {
    win::RECT game;
    win::RECT toolbox;
    win::RECT chatBar;
};

constexpr int kToolboxWidth = 225;
constexpr int kChatBarHeight = 20;

// The three rectangles for a client area of width x height; a missing side
// window leaves its room to the game window. No size is negative.
ViewLayout layoutView(int width, int height, bool toolbox, bool chatBar);

// The help popup's rectangle in the game window's client coordinates: the
// client rectangle shrunk by 12 on every side, then half the shrunk width
// wide and at most 480 minus its top high.
win::RECT helpPopupRect(int gameWidth, int gameHeight);

}  // namespace VNT
