// The main frame's pane keys: F6 and Shift+F6 (the next and previous pane
// commands of the key table), and Tab and Shift+Tab while the keyboard is
// in the view, move it along the view and the panes the frame shows.
#include "studio/frame/CMainFrame.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/mfc/window/CView.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/dockingpane/panes/DockingPaneContainers.h"

namespace VNT {

namespace {

bool keyDown(int key) { return (win::GetKeyState(key) & 0x8000) != 0; }

}  // namespace

void CMainFrame::OnNextPane() { STKFocusNextPane(m_hWnd, win::FALSE); }

void CMainFrame::OnPreviousPane() { STKFocusNextPane(m_hWnd, win::TRUE); }

win::BOOL CMainFrame::PreTranslateMessage(win::MSG* msg) {
    // Tab in the view goes to the panes; a window of the view that takes
    // Tab itself (a text box, the game in play mode) keeps it.
    if (msg && msg->message == win::WM_KEYDOWN && msg->wParam == static_cast<win::WPARAM>(win::VK_TAB) && !playMode &&
        !keyDown(win::VK_CONTROL) && !keyDown(win::VK_MENU)) {
        win::CFrameWnd* active = GetActiveFrame();
        win::CView* view = active ? active->GetActiveView() : nullptr;
        const win::HWND focus = win::GetFocus();
        const win::HWND viewWindow = view ? view->GetSafeHwnd() : nullptr;
        if (viewWindow && focus && (focus == viewWindow || win::IsChild(viewWindow, focus))) {
            const win::LRESULT wants =
                win::SendMessage(focus, win::WM_GETDLGCODE, msg->wParam, reinterpret_cast<win::LPARAM>(msg));
            if (!(wants & (win::DLGC_WANTTAB | win::DLGC_WANTALLKEYS)) &&
                STKFocusNextPane(m_hWnd, keyDown(win::VK_SHIFT) ? win::TRUE : win::FALSE))
                return win::TRUE;
        }
    }
    return CSTKMDIFrameWnd::PreTranslateMessage(msg);
}

}  // namespace VNT
