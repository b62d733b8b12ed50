/*
 * Does the one-time start-up work of this library, in an order that also settles the order at
 * shutdown. A function-local flag lets the first call through; that call stores the id of a named
 * clipboard format in a global, then puts two batches of run-time classes into one module object.
 * Last, it hooks the process exit to tear down the shared paint manager.
 */
#include "toolkit/commandbars/registerToolkitCommandBars.h"

#include "platform/mfc/base/RuntimeClassModule.h"
#include "platform/window/Clipboard.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/DialogBar.h"
#include "toolkit/commandbars/controls/ComboBoxList.h"
#include "toolkit/commandbars/controls/ControlColor.h"
#include "toolkit/commandbars/controls/ControlKinds.h"
#include "toolkit/commandbars/controls/ControlLists.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"

#include <cstdlib>

namespace VNT {

// Zero until registerToolkitCommandBars has run, because the id is handed out at run time.
win::UINT STKAlphaBitmapClipboardFormat = 0;

void registerToolkitCommandBars() {
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so a call made from within the registration returns at once.
    done = true;
    STKAlphaBitmapClipboardFormat = win::RegisterClipboardFormat(kSTKAlphaBitmapClipboardFormatName);
    // Static, so the module outlives this call. It is fully built before the atexit call below, so
    // at exit the paint manager goes first and the module is destroyed after it.
    static win::RuntimeClassModule module("toolkit_commandbars");
    for (win::CRuntimeClass* cls : {
             RUNTIME_CLASS(CSTKControl),
             RUNTIME_CLASS(CSTKControlButton),
             RUNTIME_CLASS(CSTKControlPopup),
             RUNTIME_CLASS(CSTKControlComboBox),
             RUNTIME_CLASS(CSTKControlEdit),
             RUNTIME_CLASS(CSTKControlLabel),
             RUNTIME_CLASS(CSTKControlCheckBox),
             RUNTIME_CLASS(CSTKControlRadioButton),
             RUNTIME_CLASS(CSTKControlCustom),
             RUNTIME_CLASS(CSTKControlGallery),
             RUNTIME_CLASS(CSTKControls),
             RUNTIME_CLASS(CSTKOriginalControls),
             RUNTIME_CLASS(CSTKCommandBar),
             RUNTIME_CLASS(CSTKToolBar),
             RUNTIME_CLASS(CSTKMenuBar),
             RUNTIME_CLASS(CSTKPopupBar),
             RUNTIME_CLASS(CSTKPopupToolBar),
         })
        module.add(cls);
    for (win::CRuntimeClass* cls : {
             RUNTIME_CLASS(CSTKControlWindowList),
             RUNTIME_CLASS(CSTKControlWorkspaceActions),
             RUNTIME_CLASS(CSTKControlRecentFileList),
             RUNTIME_CLASS(CSTKControlOleItems),
             RUNTIME_CLASS(CSTKControlToolbars),
             RUNTIME_CLASS(CSTKControlToolbar),
             RUNTIME_CLASS(CSTKControlSelector),
             RUNTIME_CLASS(CSTKControlColorSelector),
             RUNTIME_CLASS(CSTKControlButtonColor),
             RUNTIME_CLASS(CSTKControlPopupColor),
             RUNTIME_CLASS(CSTKControlComboBoxPopupBar),
             RUNTIME_CLASS(CSTKControlComboBoxList),
             RUNTIME_CLASS(CSTKDialogBar),
         })
        module.add(cls);
    // The global paint manager goes at exit.
    std::atexit([] { CSTKPaintManager::Done(); });
}

}  // namespace VNT
