#include "studio/registerStudioPanes.h"

#include "studio/ExplorerPane.h"
#include "studio/StudioHooks.h"

namespace VNT {

void registerStudioPanes() {
    // Each pane adds its registration here, in the order the main frame
    // lists its panes.
    registerExplorerPane();
}

} // namespace VNT
