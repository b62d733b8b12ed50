// The command update of a ribbon: every control with a command id asks the
// target (the frame and its command route) for its state, so that enable,
// check and text handlers reach the ribbon's controls, the quick-access
// copies and the controls of tabs not shown. In the command bars'
// customise mode every control is enabled instead.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "toolkit/ribbon/bar/RibbonBar.h"

namespace VNT {

class CSTKCommandBars;

struct STKRibbonCommandUpdate {
    // Enabled exactly when the route has a handler, for controls whose
    // update handler set nothing.
    bool disableIfNoHandler = true;
    bool customize = false;
};

// Updates the controls; true when something shown changed (the caller
// redraws, and lays out again for a changed text).
bool RibbonUpdateCommandUI(CSTKRibbonBar& bar, win::CCmdTarget* target, const STKRibbonCommandUpdate& options,
                           bool* textChanged = nullptr);

// The options the command bars give (their defaults without command bars).
STKRibbonCommandUpdate RibbonCommandUpdateOptions(const CSTKCommandBars* commandBars);

}  // namespace VNT
