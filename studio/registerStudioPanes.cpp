#include "studio/registerStudioPanes.h"

#include "studio/ScriptEditor.h"
#include "studio/StudioHooks.h"

namespace VNT {

void registerStudioPanes() {
    // Each pane adds its registration here, in the order the main frame
    // lists its panes.
    registerScriptEditor();
}

} // namespace VNT
