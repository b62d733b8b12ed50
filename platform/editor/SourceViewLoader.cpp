// The editor windows' source view on the X11 screen, from the source view's
// module: loaded the first time an editor window is made there, so that a
// start without a script editor loads none of its libraries.
#include "platform/editor/CodeEditSurface.h"

#include "platform/gtk/GtkIsland.h"
#include "platform/gtk/GtkModule.h"
#include "platform/window/x11/X11Backend.h"

namespace win {

std::unique_ptr<CodeEditSurface> createCodeEditSurface(HWND hwnd, editor::CodeDocument& doc,
                                                       CodeEditSurfaceHost& host) {
    if (!hwnd || !x11Installed() || !startGtk())
        return nullptr;
    // Without the module the window paints itself (reported once).
    static const SourceViewModule* module = [] {
        auto entry = reinterpret_cast<SourceViewModuleEntry>(
            gtkModuleEntry("sourceview", kSourceViewModuleEntry, "The script editor's source view"));
        return entry ? entry() : nullptr;
    }();
    return module ? module->create(hwnd, doc, host) : nullptr;
}

}  // namespace win
