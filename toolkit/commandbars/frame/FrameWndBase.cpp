#include "toolkit/commandbars/frame/FrameWndBase.h"

#include "platform/window/Input.h"
#include "toolkit/commandbars/keys/ShortcutManager.h"

namespace VNT {

void STKDropFrameAccelerators(win::CFrameWnd* frame, CSTKCommandBars* commandBars) {
    if (!frame || !commandBars || !frame->m_hAccelTable)
        return;
    const CSTKShortcutManager* shortcuts = commandBars->GetShortcutManager();
    if (!shortcuts || !shortcuts->GetAcceleratorTable())
        return;
    // The frame owns its table: it is destroyed, not just forgotten.
    win::DestroyAcceleratorTable(frame->m_hAccelTable);
    frame->m_hAccelTable = nullptr;
}

}  // namespace VNT
