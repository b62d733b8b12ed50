/*
 * Routes the play-mode commands to two flags and ends the message loop once the application's main
 * window is gone. mainPlayModeFrame lets callers reach those flags through the PlayModeFrame
 * interface.
 */
#include "app/studio/CInterimMainFrame.h"

#include "app/studio/ViewVerbs.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/window/Messaging.h"

namespace VNT {

using win::UINT;

BEGIN_MESSAGE_MAP(CInterimMainFrame, win::CMDIFrameWnd)
    ON_COMMAND(kCommandGameLayout, OnTogglePlayMode)
    ON_UPDATE_COMMAND_UI(kCommandGameLayout, OnUpdateTogglePlayMode)
    ON_COMMAND(kCommandLockPlayMode, OnLockPlayMode)
END_MESSAGE_MAP()

PlayModeFrame* mainPlayModeFrame() {
    win::CWinApp* app = win::AfxGetApp();
    return dynamic_cast<PlayModeFrame*>(app ? app->GetMainWnd() : nullptr);
}

// Off turns on, on turns off, but on and locked stays as it is.
void CInterimMainFrame::OnTogglePlayMode() {
    if (!playMode)
        playMode = true;
    else if (!playModeLocked)
        playMode = false;
}

void CInterimMainFrame::OnUpdateTogglePlayMode(win::CCmdUI* ui) {
    ui->SetCheck(playMode ? 1 : 0);
}

void CInterimMainFrame::OnLockPlayMode() {
    playModeLocked = true;
    playMode = true;
}

void CInterimMainFrame::PostNcDestroy() {
    win::CWinApp* app = win::AfxGetApp();
    // A frame that is not the main window goes without ending the message loop.
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        win::PostQuitMessage(0);
    }
    CMDIFrameWnd::PostNcDestroy();
}

}  // namespace VNT
