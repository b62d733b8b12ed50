// The tips of a control's own parts (toolbar buttons, tabs, status-bar
// parts): a tooltip the control owns, with one tool per part (the tool's
// window is the control, its id the part's) whose text is either given or
// asked of the control by TTN_GETDISPINFO, which the control passes on to
// its parent. The control relays its mouse messages to the tip and
// replaces the tools whenever its parts move.
#pragma once

#include "platform/window/WinTypes.h"

#include <string>
#include <vector>

namespace win {

struct ControlTipTool {
    UINT_PTR id = 0;
    RECT rect{};           // the part, in the control's client coordinates
    bool callback = true;  // asked by TTN_GETDISPINFO; else `text`
    std::string text;
};

// A tooltip owned by the control (null when it cannot be made).
HWND createControlTip(HWND control);
// Gives the tip the tools of the control's parts; `current` holds the
// tools it was given last time and becomes the new ones. The same parts in
// the same order keep their tools (rectangles and texts updated, a tip that
// shows stays); otherwise the tools are replaced.
void setControlTipTools(HWND tip, HWND control, const std::vector<ControlTipTool>& tools,
                        std::vector<ControlTipTool>* current);
// The tip's part of the control's message handling, called before the
// control's own: WM_CREATE makes the tip when `wanted`, WM_DESTROY destroys
// it, mouse messages are relayed to it, and a WM_NOTIFY from it goes on to
// the control's parent (the frame or dialog that knows the texts): true
// for that one only, with the parent's answer in `result`.
bool controlTipMessage(HWND* tip, HWND control, bool wanted, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT* result);

}  // namespace win
