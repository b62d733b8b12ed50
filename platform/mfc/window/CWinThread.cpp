/*
 * Runs a thread's message loop and its idle work. The current thread object and the list of
 * registered frames are both thread_local, so the free functions act on the calling thread alone.
 * Run peeks at the queue, PumpMessage fetches into m_msgCur and dispatches, and Run then hands the
 * same m_msgCur to IsIdleMessage to decide whether idle work starts again.
 */
#include "platform/mfc/window/CWinThread.h"

#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CImageList.h"
#include "platform/window/Messaging.h"

#include <algorithm>
#include <vector>

namespace win {

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

namespace {

CWinThread*& currentThread() {
    thread_local CWinThread* thread = nullptr;
    return thread;
}

std::vector<CFrameWnd*>& frames() {
    thread_local std::vector<CFrameWnd*> list;
    return list;
}

constexpr UINT WM_SYSTIMER = 0x0118;

}  // namespace

void AfxRegisterFrame(CFrameWnd* frame) { frames().push_back(frame); }

void AfxUnregisterFrame(CFrameWnd* frame) {
    auto& list = frames();
    list.erase(std::remove(list.begin(), list.end(), frame), list.end());
}

CWinThread* AfxGetThread() { return currentThread(); }

CWinThread::CWinThread() {
    // The first object constructed on a thread becomes its current one; a later one leaves it in
    // place, and the destructor clears the slot only for the object that holds it.
    if (!currentThread())
        currentThread() = this;
}

CWinThread::~CWinThread() {
    if (currentThread() == this)
        currentThread() = nullptr;
}

// GetMessage leaves WM_QUIT in m_msgCur when it ends the loop, so wParam is the exit code given to
// PostQuitMessage.
int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

BOOL CWinThread::IsIdleMessage(MSG* msg) {
    if (msg->message == WM_MOUSEMOVE) {
        // Two moves in a row at (10, 20): the first answers TRUE, the second FALSE. Another
        // message in between changes m_nMsgLast, so the next move counts again.
        const bool same = m_nMsgLast == msg->message && m_ptCursorLast.x == msg->pt.x && m_ptCursorLast.y == msg->pt.y;
        m_ptCursorLast = msg->pt;
        m_nMsgLast = msg->message;
        return !same;
    }
    m_nMsgLast = msg->message;
    return msg->message != WM_PAINT && msg->message != WM_SYSTIMER;
}

BOOL AfxIsIdleMessage(MSG* msg) {
    if (CWinThread* thread = AfxGetThread())
        return thread->IsIdleMessage(msg);
    return msg->message != WM_PAINT && msg->message != 0x0118;
}

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
    CWnd* main = GetMainWnd();
    return CWnd::WalkPreTranslateTree(main ? main->m_hWnd : nullptr, msg);
}

BOOL CWinThread::PumpMessage() {
    if (!GetMessage(&m_msgCur, nullptr, 0, 0))
        return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        TranslateMessage(&m_msgCur);
        DispatchMessage(&m_msgCur);
    }
    return TRUE;
}

BOOL AfxPumpMessage() {
    if (CWinThread* thread = AfxGetThread())
        return thread->PumpMessage();
    MSG msg;
    if (!GetMessage(&msg, nullptr, 0, 0))
        return FALSE;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    return TRUE;
}

BOOL CWinThread::OnIdle(LONG count) {
    if (count <= 0) {
        // A copy: a frame may close itself while it updates.
        const std::vector<CFrameWnd*> list = frames();
        for (CFrameWnd* frame : list) {
            // A frame handled earlier in the pass may have unregistered this one, so the copied
            // pointer is only compared with the live list before it is used.
            if (std::find(frames().begin(), frames().end(), frame) == frames().end())
                continue;
            HWND hwnd = frame->m_hWnd;
            if (!hwnd || !IsWindowVisible(hwnd) || frame->GetParentFrame())
                continue;
            AfxCallWndProc(frame, hwnd, WM_IDLEUPDATECMDUI, TRUE, 0);
            // The update handler may have destroyed the window or the object; the map lookup
            // proves the pair still holds before frame is used again.
            if (CWnd::FromHandlePermanent(hwnd) == frame)
                frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
        return TRUE;
    }
    CWnd::DeleteTempMap();
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    CImageList::DeleteTempMap();
    return FALSE;
}

int CWinThread::Run() {
    BOOL idle = TRUE;
    LONG idleCount = 0;
    for (;;) {
        while (idle && !PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++))
                idle = FALSE;
        }
        do {
            if (!PumpMessage())
                return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                idle = TRUE;
                idleCount = 0;
            }
        } while (PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

}  // namespace win
