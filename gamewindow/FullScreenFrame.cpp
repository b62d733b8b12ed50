/*
 * Looks up the application's main window and asks a full-screen frame to leave by posting its
 * toggle.
 */
#include "gamewindow/FullScreenFrame.h"

#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/window/WindowConstants.h"

namespace VNT {

void leaveFullScreen(win::CWnd* mainFrame) {
    if (!mainFrame || !mainFrame->m_hWnd)
        return;
    const auto* frame = dynamic_cast<const FullScreenFrame*>(mainFrame);
    // The command is a toggle, so a windowed frame would enter full screen if it got one.
    if (frame && frame->isFullScreen())
        mainFrame->PostMessage(win::WM_COMMAND, kFullScreenToggleCommand, 0);
}

win::CWnd* applicationMainFrame() {
    win::CWinApp* app = win::AfxGetApp();
    return app ? app->GetMainWnd() : nullptr;
}

}  // namespace VNT
