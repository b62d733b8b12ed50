/*
 * Keeps a web view inside a child window of its own. create must succeed before a view exists;
 * after that handle stretches the child on WM_SIZE and drops the view on WM_DESTROY.
 */
#include "studio/panes/WebIsland.h"

#include "platform/mfc/window/CWnd.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

namespace VNT {

bool WebIsland::create(win::HWND owner, web::WebViewEvents events) {
    // Made with no size: the page gets its area from a WM_SIZE passed to handle.
    island_ = win::CreateWindowEx(0, win::AfxRegisterWndClass(0), "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 0, 0,
                                  owner, nullptr, nullptr, nullptr);
    if (!island_)
        return false;
    view_ = web::createWebView(island_, std::move(events));
    return true;
}

bool WebIsland::handle(win::UINT message, win::LPARAM lParam) {
    switch (message) {
    case win::WM_SIZE:
        if (island_)
            win::MoveWindow(island_, 0, 0, win::LOWORD(lParam), win::HIWORD(lParam), win::TRUE);
        return false;
    case win::WM_ERASEBKGND: return true;
    case win::WM_DESTROY: view_.reset(); return false;
    default: return false;
    }
}

}  // namespace VNT
