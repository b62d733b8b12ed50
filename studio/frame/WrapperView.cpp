/*
 * Keeps one control matched to a view by letting the view handle each message first and then
 * acting on creation and sizing. The control is reached through wrapped() and made through
 * createWrapped(), so its concrete type is not needed here.
 */
#include "studio/frame/WrapperView.h"

#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

namespace VNT {

win::BOOL CWrapperView::PreCreateWindow(win::CREATESTRUCT& cs) {
    const win::BOOL made = CView::PreCreateWindow(cs);
    // Cleared after the base call, so an edge that the base class adds goes too.
    cs.dwExStyle &= ~static_cast<win::DWORD>(win::WS_EX_CLIENTEDGE);
    return made;
}

win::BOOL CWrapperView::OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) {
    win::LRESULT own = 0;
    const win::BOOL handled = CView::OnWndMsg(message, wParam, lParam, &own);
    if (result)
        *result = own;
    // A handled WM_CREATE with a nonzero result has failed, so no control is made for it.
    if (handled && own != 0)
        return handled;
    win::CWnd& control = wrapped();
    if (message == win::WM_CREATE) {
        const win::RECT start{0, 0, 100, 100};
        const win::DWORD style = win::WS_CHILD | win::WS_VISIBLE | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN;
        // Answering WM_CREATE with -1 makes Windows destroy the view, so no view stays without its
        // control.
        if (!createWrapped(style, start, this, 0)) {
            if (result)
                *result = -1;
            return win::TRUE;
        }
        const win::HWND hwnd = control.GetSafeHwnd();
        win::SetWindowLongPtr(hwnd, win::GWL_EXSTYLE,
                              win::GetWindowLongPtr(hwnd, win::GWL_EXSTYLE) | win::WS_EX_CLIENTEDGE);
        // SWP_FRAMECHANGED makes the new edge count; Windows caches the frame otherwise.
        win::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                          win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE |
                              win::SWP_FRAMECHANGED);
    } else if (message == win::WM_SIZE) {
        // Sizes can arrive before the control exists.
        if (win::IsWindow(control.GetSafeHwnd()))
            control.MoveWindow(0, 0, win::LOWORD(lParam), win::HIWORD(lParam), win::TRUE);
    }
    return handled;
}

win::BOOL CWrapperView::OnCmdMsg(win::UINT id, int code, void* extra, win::AFX_CMDHANDLERINFO* handlerInfo) {
    if (CView::OnCmdMsg(id, code, extra, handlerInfo))
        return win::TRUE;
    win::CWnd& control = wrapped();
    return win::IsWindow(control.GetSafeHwnd()) ? control.OnCmdMsg(id, code, extra, handlerInfo) : win::FALSE;
}

}  // namespace VNT
