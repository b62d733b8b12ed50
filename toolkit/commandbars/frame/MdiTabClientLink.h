// What the command bars ask of a tab client that took over the MDI client
// window of their frame: the window object of the MDI client implements
// this when it shows the documents as tabs. The command bars find it
// through the frame, so they need nothing of the tab client's own library.
#pragma once

#include "platform/window/WinTypes.h"

namespace VNT {

class CSTKMdiTabClientLink {
public:
    // Re-synchronises and redraws the tabs, laying the frame out again with
    // recalcLayout.
    virtual void Refresh(win::BOOL recalcLayout) = 0;

protected:
    ~CSTKMdiTabClientLink() = default;
};

}  // namespace VNT
