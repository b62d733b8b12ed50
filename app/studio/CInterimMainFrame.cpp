#include "app/studio/CInterimMainFrame.h"

#include "platform/mfc/window/CWinApp.h"
#include "platform/window/Messaging.h"

namespace VNT {

void CInterimMainFrame::PostNcDestroy() {
    win::CWinApp* app = win::AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        win::PostQuitMessage(0);
    }
    CMDIFrameWnd::PostNcDestroy();
}

}  // namespace VNT
