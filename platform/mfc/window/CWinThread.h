// CWinThread: a user-interface thread's message loop with the framework's
// idle pass.
//
// Run: while the queue is empty, OnIdle(0), OnIdle(1), ... is called until
// it answers FALSE; then messages are pumped until the queue is empty again.
// Any message but a repeated mouse move, WM_PAINT or the caret's timer
// starts a new idle pass at count 0. OnIdle(0) sends WM_IDLEUPDATECMDUI
// (wParam TRUE: disable items without a handler) to every visible top-level
// frame of the thread and, through the permanent objects only, to their
// descendants, so that frames and control bars update their items once per
// pass; OnIdle(1) deletes the temporary window, DC, GDI object and
// image list maps.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/window/WinTypes.h"

namespace win {

class CWnd;
class CFrameWnd;

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    ~CWinThread() override;
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance();
    virtual int Run();
    virtual BOOL OnIdle(LONG count);
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual BOOL IsIdleMessage(MSG* msg);
    // Gets, pre-translates and dispatches one message; FALSE on WM_QUIT.
    virtual BOOL PumpMessage();

    virtual CWnd* GetMainWnd() { return m_pMainWnd; }

    CWnd* m_pMainWnd = nullptr;
    MSG m_msgCur;

private:
    POINT m_ptCursorLast{-1, -1};
    UINT m_nMsgLast = 0;
};

// The calling thread's object (null when the thread has none).
CWinThread* AfxGetThread();
// Through the thread's object when there is one, else a plain
// get/translate/dispatch. FALSE on WM_QUIT.
BOOL AfxPumpMessage();
BOOL AfxIsIdleMessage(MSG* msg);

// Top-level frames of the calling thread, in creation order, as the idle
// pass visits them (frames register themselves).
void AfxRegisterFrame(CFrameWnd* frame);
void AfxUnregisterFrame(CFrameWnd* frame);

}  // namespace win
