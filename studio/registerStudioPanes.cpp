#include "studio/registerStudioPanes.h"

#include "studio/StudioHooks.h"

#include "app/studio/CMainFrame.h"
#include "studio/OutputView.h"

namespace VNT {

void registerStudioPanes() {
    // Each pane adds its registration here, in the order the main frame
    // lists its panes.
    CMainFrame::registerPaneWindow(192, createOutputPane);
}

} // namespace VNT
