#include "toolkit/ribbon/window/RibbonPopupWnd.h"

#include "platform/mfc/window/CDC.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

namespace VNT {

CSTKRibbonPopupWnd::CSTKRibbonPopupWnd(DrawHandler draw, ClickHandler click)
    : m_draw(std::move(draw)), m_click(std::move(click))
{
}

CSTKRibbonPopupWnd::~CSTKRibbonPopupWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

win::BOOL CSTKRibbonPopupWnd::Open(win::HWND owner, win::POINT screen, win::SIZE size)
{
    m_size = size;
    const char* cls = win::AfxRegisterWndClass(0);
    return CreateEx(win::WS_EX_TOOLWINDOW | win::WS_EX_TOPMOST, cls, "", win::WS_POPUP | win::WS_VISIBLE, screen.x,
                    screen.y, size.cx, size.cy, owner, nullptr);
}

win::LRESULT CSTKRibbonPopupWnd::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    switch (message) {
    case win::WM_ERASEBKGND:
        return 1;
    case win::WM_PAINT: {
        win::PAINTSTRUCT ps;
        const win::HDC hdc = win::BeginPaint(m_hWnd, &ps);
        win::CDC dc;
        dc.Attach(hdc);
        const win::RECT all{0, 0, m_size.cx, m_size.cy};
        dc.FillSolidRect(&all, win::RGB(255, 255, 255));
        if (m_draw)
            m_draw(&dc, m_size);
        dc.Detach();
        win::EndPaint(m_hWnd, &ps);
        return 0;
    }
    case win::WM_LBUTTONDOWN:
        if (m_click && m_click(win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam))) {
            closeRequested = true;
            win::ShowWindow(m_hWnd, win::SW_HIDE);
        } else {
            win::InvalidateRect(m_hWnd, nullptr, win::FALSE);
        }
        return 0;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace VNT
