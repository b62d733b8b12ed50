/*
 * Runs a nested message loop for one window and lets handlers end it. RunModalLoop alternates
 * between an idle phase, which notifies the owner while the queue is empty, and a pumping phase,
 * which lasts until the queue is empty again. EndModalLoop, called from a handler in either phase,
 * stores the result and clears the flag that the default ContinueModal reads.
 */
#include "platform/mfc/window/CWinThread.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/window/Messaging.h"

namespace win {

int CWnd::RunModalLoop(DWORD flags) {
    HWND hwnd = m_hWnd;
    if (!hwnd)
        return -1;
    m_bContinueModal = TRUE;
    // Stays the answer if a ContinueModal override stops the loop without EndModalLoop.
    m_nModalResult = -1;
    HWND owner = ::win::GetParent(hwnd);
    BOOL idle = TRUE;
    LONG idleCount = 0;
    MSG msg;
    for (;;) {
        while (idle && !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!(flags & MLF_NOIDLEMSG) && owner && idleCount == 0)
                ::win::SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(hwnd));
            if (!IsWindow(hwnd))
                return -1;
            if ((flags & MLF_NOKICKIDLE) || !owner ||
                !::win::SendMessage(owner, WM_KICKIDLE, MSGF_DIALOGBOX, idleCount++))
                idle = FALSE;
            // A handler may have destroyed the window or ended the loop.
            if (!IsWindow(hwnd))
                return -1;
            if (!ContinueModal())
                break;
        }
        // The break above leaves only the idle loop, so the test is repeated here to leave the
        // outer one before the pump can block.
        if (!ContinueModal())
            break;
        do {
            if (!AfxPumpMessage()) {
                // The pump has taken WM_QUIT off the queue; posting it again lets the enclosing
                // loop end too.
                PostQuitMessage(0);
                return -1;
            }
            // The object goes with its window: once the window is gone
            // nothing of it is touched.
            if (!IsWindow(hwnd) || FromHandlePermanent(hwnd) != this)
                return -1;
            if (!ContinueModal())
                return m_nModalResult;
            if (AfxIsIdleMessage(&msg)) {
                idle = TRUE;
                idleCount = 0;
            }
        } while (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    }
    m_bContinueModal = FALSE;
    return m_nModalResult;
}

void CWnd::EndModalLoop(int result) {
    m_nModalResult = result;
    if (m_bContinueModal) {
        m_bContinueModal = FALSE;
        PostMessage(WM_NULL);  // wakes the loop
    }
}

}  // namespace win
