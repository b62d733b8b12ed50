// The plain command button: a menu item on a popup bar, a button on a tool
// bar or the menu bar, and the base of most other controls. It decides only
// how a click executes it: on a popup bar when the mouse button is
// released over it, elsewhere through the press-and-track loop, and by
// the keyboard at once. In customise mode a click selects the control for
// customisation instead.
#pragma once

#include "toolkit/commandbars/controls/Control.h"

namespace VNT {

class CSTKControlButton : public CSTKControl {
    DECLARE_DYNCREATE(CSTKControlButton)
public:
    CSTKControlButton();

    void OnClick(win::BOOL keyboard = win::FALSE, win::POINT point = win::POINT{0, 0}) override;
    // Executes an enabled control whose bar is a popup bar (or positioned
    // as one); TRUE when it did.
    win::BOOL OnLButtonUp(win::POINT point) override;
};

}  // namespace VNT
