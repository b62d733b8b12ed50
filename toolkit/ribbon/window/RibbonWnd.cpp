#include "toolkit/ribbon/window/RibbonWnd.h"

#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

namespace VNT {

namespace {

constexpr win::UINT kRibbonScSysCommand = 0x0112;
constexpr int kRibbonWndKeyMenu = 0x12;
constexpr int kRibbonWndKeyF10 = 0x79;
constexpr int kRibbonWndKeyEscape = 0x1B;

}  // namespace

void CSTKRibbonFrameIntegration::RequestRecalc()
{
    CSTKFrameIntegration::RequestRecalc();
    if (m_frame)
        win::PostMessage(m_frame, kRecalcMessage, 0, 0);
}

void CSTKRibbonFrameIntegration::PostSysCommand(int command, win::POINT screen)
{
    if (m_frame)
        win::PostMessage(m_frame, kRibbonScSysCommand, static_cast<win::WPARAM>(command),
                         static_cast<win::LPARAM>((screen.y & 0xFFFF) << 16 | (screen.x & 0xFFFF)));
}

CSTKRibbonWnd::CSTKRibbonWnd(CSTKRibbonBar& bar, STKPaintThemes::CSTKRibbonTheme& theme) : m_bar(bar), m_theme(theme) {}

win::BOOL CSTKRibbonWnd::CreateRibbon(win::HWND frame)
{
    const char* cls = win::AfxRegisterWndClass(win::CS_DBLCLKS);
    return CreateEx(0, cls, "Ribbon", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 0, 0, frame, nullptr);
}

int CSTKRibbonWnd::RecalcLayout(int frameWidth, int frameHeight)
{
    m_bar.frameHeight = frameHeight;
    const int height = m_bar.CalcHeight(frameWidth);
    if (m_hWnd)
        MoveWindow(0, 0, frameWidth, height, win::TRUE);
    redraw();
    return height;
}

void CSTKRibbonWnd::redraw()
{
    if (m_hWnd)
        win::InvalidateRect(m_hWnd, nullptr, win::FALSE);
}

win::LRESULT CSTKRibbonWnd::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam)
{
    const int x = win::GET_X_LPARAM(lParam);
    const int y = win::GET_Y_LPARAM(lParam);
    win::POINT screen{x, y};
    switch (message) {
    case win::WM_ERASEBKGND:
        return 1;
    case win::WM_PAINT: {
        win::PAINTSTRUCT ps;
        const win::HDC hdc = win::BeginPaint(m_hWnd, &ps);
        win::CDC dc;
        dc.Attach(hdc);
        m_theme.DrawRibbon(&dc, m_bar);
        dc.Detach();
        win::EndPaint(m_hWnd, &ps);
        return 0;
    }
    case win::WM_LBUTTONDOWN:
        win::ClientToScreen(m_hWnd, &screen);
        if (m_bar.IsScrollLeftShown() && RectContains(m_bar.scrollLeftRect, x, y))
            m_scrolling = 1;
        else if (m_bar.IsScrollRightShown() && RectContains(m_bar.scrollRightRect, x, y))
            m_scrolling = 2;
        m_bar.OnLButtonDown(x, y, screen);
        if (m_scrolling) {
            m_repeating = false;
            win::SetTimer(m_hWnd, kScrollTimer, STKRibbonScrollRepeat::FirstDelay(static_cast<int>(win::GetDoubleClickTime())),
                          nullptr);
            win::SetCapture(m_hWnd);
        }
        redraw();
        return 0;
    case win::WM_TIMER:
        if (wParam == kScrollTimer) {
            // Each tick scrolls once more; after the first the ticks come
            // ten times a double-click time.
            const bool shown = m_scrolling == 1 ? m_bar.IsScrollLeftShown() : m_bar.IsScrollRightShown();
            if (!m_scrolling || !shown) {
                win::KillTimer(m_hWnd, kScrollTimer);
                m_scrolling = 0;
                win::ReleaseCapture();
                return 0;
            }
            m_bar.ScrollGroups(m_scrolling == 1);
            if (!m_repeating) {
                m_repeating = true;
                win::SetTimer(m_hWnd, kScrollTimer,
                              STKRibbonScrollRepeat::NextDelay(static_cast<int>(win::GetDoubleClickTime())), nullptr);
            }
            redraw();
            return 0;
        }
        break;
    case win::WM_LBUTTONUP:
    case win::WM_CAPTURECHANGED:
        if (m_scrolling) {
            win::KillTimer(m_hWnd, kScrollTimer);
            m_scrolling = 0;
            if (message == win::WM_LBUTTONUP)
                win::ReleaseCapture();
        }
        return 0;
    case win::WM_LBUTTONDBLCLK:
        win::ClientToScreen(m_hWnd, &screen);
        m_bar.OnLButtonDblClk(x, y, screen);
        RecalcLayout(m_bar.GetWidth(), m_bar.frameHeight);
        if (win::HWND parent = win::GetParent(m_hWnd))
            win::PostMessage(parent, CSTKRibbonFrameIntegration::kRecalcMessage, 0, 0);
        return 0;
    case win::WM_MOUSEWHEEL:
        if (m_bar.OnMouseWheel(static_cast<short>(win::HIWORD(wParam))))
            redraw();
        return 0;
    case win::WM_SYSKEYDOWN:
    case win::WM_KEYDOWN: {
        const int key = static_cast<int>(wParam);
        bool used = false;
        if (key == kRibbonWndKeyEscape) {
            m_bar.EndTracking();
            used = true;
        } else if (key == kRibbonWndKeyMenu || key == kRibbonWndKeyF10 || m_bar.IsTracking() ||
                   message == win::WM_SYSKEYDOWN) {
            used = m_bar.OnTabRowKey(key) || m_bar.OnAltKey(key);
        }
        if (used) {
            redraw();
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace VNT
