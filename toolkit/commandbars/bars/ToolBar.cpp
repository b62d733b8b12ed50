#include "toolkit/commandbars/bars/ToolBar.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CMiniFrameWnd.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"

namespace VNT {

using win::CWnd;
IMPLEMENT_DYNCREATE(CSTKToolBar, CSTKCommandBar)

CSTKToolBar::CSTKToolBar()
{
    m_barType = stkBarTypeNormal;
    m_dwFlags = kBarFlagDockTop | kBarFlagDockBottom | kBarFlagDockLeft | kBarFlagDockRight | kBarFlagFloat |
                kBarFlagHideWrap;
}

win::SIZE CSTKToolBar::CalcDockingLayout(int length, win::DWORD mode, int width)
{
    CSTKPaintManager* pm = GetPaintManager();
    win::HDC screen = win::GetDC(m_hWnd);
    win::CDC dc;
    dc.Attach(screen);
    win::CFont* old = dc.SelectObject(pm->GetControlFont(m_barPosition, win::FALSE));
    const win::RECT borders = pm->GetCommandBarBorders(this);
    win::DWORD layoutMode = mode;
    const win::SIZE size = m_pControls->CalcLayout(&dc, length, &layoutMode, borders, width);
    if (old)
        dc.SelectObject(old);
    dc.Detach();
    win::ReleaseDC(m_hWnd, screen);
    if ((m_dwState & kBarLayoutPending) && (mode & LM_COMMIT)) {
        m_dwState &= ~kBarLayoutPending;
        Redraw(nullptr, win::TRUE);
    }
    return size;
}

win::BOOL CSTKToolBar::CreateBarWindow(win::CWnd* parent, win::BOOL floating)
{
    if (!m_hWnd) {
        const win::POINT at = (m_ptMRUFloat.x || m_ptMRUFloat.y) ? m_ptMRUFloat : win::POINT{100, 100};
        const char* cls = win::AfxRegisterWndClass(win::CS_DBLCLKS, win::LoadCursor(nullptr, win::IDC_ARROW));
        const win::DWORD style = (floating ? win::WS_POPUP : win::WS_CHILD) | win::WS_CLIPSIBLINGS |
                                 win::WS_CLIPCHILDREN | win::MFS_SYNCACTIVE;
        if (!CreateEx(0, cls, m_strTitle, style, at.x, at.y, 0, 0, parent ? parent->GetSafeHwnd() : nullptr,
                      nullptr))
            return win::FALSE;
        ShowWindow(win::SW_SHOWNOACTIVATE);
    }
    auto style = static_cast<win::DWORD>(win::GetWindowLongPtr(m_hWnd, win::GWL_STYLE));
    if (floating) {
        style = (style & ~win::WS_CHILD) | win::WS_POPUP | win::MFS_SYNCACTIVE;
        win::SetWindowLongPtr(m_hWnd, win::GWL_STYLE, static_cast<win::LONG_PTR>(style));
        win::SetParent(m_hWnd, nullptr);
        SetOwner(parent);
    } else {
        style = (style & ~win::WS_POPUP) | win::WS_CHILD;
        win::SetWindowLongPtr(m_hWnd, win::GWL_STYLE, static_cast<win::LONG_PTR>(style));
        if (parent && GetParent() != parent)
            win::SetParent(m_hWnd, parent->GetSafeHwnd());
    }
    return win::TRUE;
}

}  // namespace VNT
