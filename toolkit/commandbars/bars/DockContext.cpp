/*
 * Runs the mouse interaction that drags, docks, floats and resizes one bar. StartDrag and
 * StartResize record the starting state and enter Track, a modal loop that holds the capture and
 * hands each mouse move to MoveTo, ResizeToolBar or StretchDialogBar. These steps share m_ptLast
 * and the wanted rectangles: each adds the distance from the last point and then stores the new
 * point, so a step that skipped this would count the same distance twice. ToggleDocking switches
 * between docked and floating without tracking, using the positions remembered on the bar.
 */
#include "toolkit/commandbars/bars/DockContext.h"

#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/DialogBar.h"
#include "toolkit/commandbars/bars/DockBar.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/common/system/MultiMonitor.h"

#include <algorithm>

namespace VNT {

namespace {

// Screen coordinates; an empty rectangle when the bar has no window.
win::RECT windowRect(const CSTKToolBar* bar) {
    win::RECT r{0, 0, 0, 0};
    if (bar->GetSafeHwnd())
        win::GetWindowRect(bar->GetSafeHwnd(), &r);
    return r;
}

win::RECT offset(const win::RECT& r, int dx, int dy) {
    return win::RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The rectangle moved by the least amount that puts the point inside it.
win::RECT around(const win::RECT& r, int x, int y) {
    // With r at 100..200 and x at 250, dx is 50 and the result spans 150..250, so the point ends
    // up on the edge. A point already inside moves nothing.
    int dx = 0, dy = 0;
    if (x < r.left)
        dx = x - r.left;
    else if (x > r.right)
        dx = x - r.right;
    if (y < r.top)
        dy = y - r.top;
    else if (y > r.bottom)
        dy = y - r.bottom;
    return offset(r, dx, dy);
}

// The bar flag that lets a bar dock at the side.
win::DWORD sideFlag(int side) {
    static const win::DWORD flags[4] = {kBarFlagDockTop, kBarFlagDockBottom, kBarFlagDockLeft, kBarFlagDockRight};
    // An unknown side gives no flag, so the caller's mask test fails and the bar does not dock
    // there.
    return side >= 0 && side < 4 ? flags[side] : 0;
}

// Rectangles that merely share an edge do not touch.
bool touches(const win::RECT& a, const win::RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

constexpr win::DWORD kFloatMeasure = win::LM_HORZ | LM_MRUWIDTH | LM_COMMIT;
// Pending paints handled before each step, at most: a window that never
// validates cannot hold the loop.
constexpr int kPaintsPerStep = 64;

}  // namespace

void CSTKDockContext::BeginMove(int x, int y) {
    // 1 stands for moving; any other value in Track is the hit-test code of the edge being
    // dragged.
    m_nMode = 1;
    m_ptLast = win::POINT{x, y};
    // The docked and the floating rectangle start out equal and drift apart later, when docking or
    // floating gives the bar another size. Both contain the cursor.
    m_rcDock = m_rcFloat = around(windowRect(m_pBar), x, y);
}

void CSTKDockContext::BeginResize(int hitTest, int x, int y) {
    m_nMode = hitTest;
    m_ptLast = win::POINT{x, y};
    m_rcFloat = windowRect(m_pBar);
}

void CSTKDockContext::StartDrag(int x, int y) {
    // Passing over dock bars during the drag overwrites the remembered dock place, so it is saved
    // before tracking starts.
    const win::RECT savedRect = m_pBar->GetMRUDockRect();
    const int savedPosition = m_pBar->GetMRUDockPosition();
    const bool wasFloating = m_pBar->GetPosition() == stkBarFloating;
    BeginMove(x, y);
    win::SetCursor(win::LoadCursor(nullptr, win::IDC_SIZEALL));
    CSTKMouseManager& mouse = CSTKMouseManager::Instance();
    // The lock must cover the whole loop and be taken back afterwards, since the counter belongs
    // to a shared instance.
    ++mouse.m_nLock;
    Track();
    --mouse.m_nLock;
    if (m_pBar->GetPosition() == stkBarFloating) {
        m_pBar->SetMRUFloatPosition(win::POINT{m_rcFloat.left, m_rcFloat.top});
        // A bar that was dragged off its dock bar gets its old dock place back, so ToggleDocking
        // returns it to where it was before the drag. A bar that was floating already keeps the
        // place it last docked at.
        if (!wasFloating) {
            m_pBar->SetMRUDockRect(savedRect);
            m_pBar->SetMRUDockPosition(savedPosition);
        }
    }
    m_nMode = 0;
}

void CSTKDockContext::StartResize(int hitTest, int x, int y) {
    BeginResize(hitTest, x, y);
    Track();
    // Tracking lets m_rcFloat follow the mouse, while the window takes only sizes its layout
    // allows. The real rectangle is read back so that the remembered position and width match the
    // window.
    m_rcFloat = windowRect(m_pBar);
    if (m_pBar->GetPosition() == stkBarFloating)
        m_pBar->SetMRUFloatPosition(win::POINT{m_rcFloat.left, m_rcFloat.top});
    m_pBar->SetMRUWidth(m_rcFloat.right - m_rcFloat.left);
    m_nMode = 0;
}

win::BOOL CSTKDockContext::ToggleDocking() {
    CSTKCommandBars* bars = m_pBar->GetCommandBars();
    if (!bars)
        return win::FALSE;
    if (m_pBar->GetPosition() == stkBarFloating) {
        if (!(m_pBar->GetFlags() & 0x0F))
            return win::FALSE;
        CSTKDockBar* dock = bars->GetDockBar(m_pBar->GetMRUDockPosition());
        if (!dock)
            return win::FALSE;
        win::RECT r = m_pBar->GetMRUDockRect();
        const bool placed = r.right > r.left || r.bottom > r.top;
        // The MRU rectangle is kept in the dock bar's client coordinates, but docking expects
        // screen ones.
        if (placed && dock->GetSafeHwnd()) {
            win::POINT a{r.left, r.top};
            win::POINT b{r.right, r.bottom};
            win::ClientToScreen(dock->GetSafeHwnd(), &a);
            win::ClientToScreen(dock->GetSafeHwnd(), &b);
            r = win::RECT{a.x, a.y, b.x, b.y};
        }
        // A bar never docked at a place goes to a new last row.
        if (!bars->DockCommandBar(m_pBar, placed ? &r : nullptr, dock))
            return win::FALSE;
        bars->RecalcFrameLayout(win::FALSE);
        return win::TRUE;
    }
    if (!(m_pBar->GetFlags() & kBarFlagFloat) || !bars->GetOptions().bDblClickFloat)
        return win::FALSE;
    win::POINT at = m_pBar->GetMRUFloatPosition();
    // A remembered position with a zero or negative coordinate counts as unset; the bar then
    // floats over its docked place. The conversion has to happen before floating, while the parent
    // is still the dock bar.
    if (at.x <= 0 || at.y <= 0) {
        const win::RECT& dockRect = m_pBar->GetMRUDockRect();
        at = win::POINT{dockRect.left, dockRect.top};
        if (win::HWND parent = m_pBar->GetSafeHwnd() ? win::GetParent(m_pBar->GetSafeHwnd()) : nullptr)
            win::ClientToScreen(parent, &at);
    }
    if (!bars->FloatCommandBar(m_pBar))
        return win::FALSE;
    // The size is measured only after floating, since a docked bar's size does not fit the
    // floating state.
    const win::SIZE size = m_pBar->CalcDynamicLayout(0, kFloatMeasure);
    m_pBar->MoveWindow(win::RECT{at.x, at.y, at.x + size.cx, at.y + size.cy});
    return win::TRUE;
}

// Track does not return to the application's message loop while the button is down, so no idle
// processing happens. Sending the idle message by hand lets the frame catch up after each step.
void CSTKDockContext::runDelayedLayout() {
    CSTKCommandBars* bars = m_pBar->GetCommandBars();
    win::CWnd* site = bars ? bars->GetSite() : nullptr;
    // A frame keeps a delayed layout for its idle update.
    if (site && site->GetSafeHwnd() && dynamic_cast<win::CFrameWnd*>(site))
        site->SendMessage(win::WM_IDLEUPDATECMDUI, 0, 0);
}

void CSTKDockContext::Track() {
    const win::HWND hwnd = m_pBar->GetSafeHwnd();
    // Another window holding the capture means some other tracking is running, so this one does
    // not start.
    if (!hwnd || win::GetCapture())
        return;
    win::SetCapture(hwnd);
    if (!m_pBar->GetCommandBars()) {
        win::ReleaseCapture();
        return;
    }
    // Losing the capture ends the loop, for example when another window takes it.
    while (win::GetCapture() == hwnd) {
        win::MSG msg;
        // Paint messages have the lowest priority and could starve while the mouse keeps moving,
        // so they are drawn off first.
        for (int i = 0;
             i < kPaintsPerStep && win::PeekMessage(&msg, nullptr, win::WM_PAINT, win::WM_PAINT, win::PM_REMOVE); ++i)
            win::DispatchMessage(&msg);
        if (!win::GetMessage(&msg, nullptr, 0, 0)) {
            // GetMessage has consumed WM_QUIT, so it is posted again for the outer message loop to
            // see and end on.
            win::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        bool done = false;
        switch (msg.message) {
        case win::WM_LBUTTONUP: done = true; break;
        case win::WM_MOUSEMOVE:
            // Windows also sends mouse moves without any movement; those are dispatched normally
            // and cause no step.
            if (msg.pt.x != m_ptLast.x || msg.pt.y != m_ptLast.y) {
                if (m_nMode == 1)
                    MoveTo(msg.pt.x, msg.pt.y);
                else if (m_pBar->IsDialogBar())
                    StretchDialogBar(msg.pt.x, msg.pt.y);
                else
                    ResizeToolBar(msg.pt.x, msg.pt.y);
            } else {
                win::DispatchMessage(&msg);
            }
            break;
        case win::WM_KEYDOWN:
            // Escape ends the loop where the last step left the bar; other
            // keys are swallowed.
            done = msg.wParam == static_cast<win::WPARAM>(win::VK_ESCAPE);
            break;
        default: win::DispatchMessage(&msg); break;
        }
        runDelayedLayout();
        // Dispatched messages can destroy the bar's window, so the handle is checked before the
        // next round.
        if (done || !win::IsWindow(hwnd))
            break;
    }
    // The capture is released only if it is still the bar's own, so another window's capture is
    // left alone.
    if (win::GetCapture() == hwnd)
        win::ReleaseCapture();
}

void CSTKDockContext::MoveTo(int x, int y) {
    CSTKCommandBars* bars = m_pBar->GetCommandBars();
    if (!bars)
        return;
    // Both rectangles follow the cursor whether the bar is docked or floating, so the other one is
    // ready when the state changes.
    m_rcDock = offset(m_rcDock, x - m_ptLast.x, y - m_ptLast.y);
    m_rcFloat = offset(m_rcFloat, x - m_ptLast.x, y - m_ptLast.y);
    CSTKDockBar* before = m_pBar->GetDockBar();
    CSTKDockBar* dock = bars->CanDock(win::POINT{x, y}, before);
    if (dock && (m_pBar->GetFlags() & sideFlag(dock->GetPosition()))) {
        bars->DockCommandBar(m_pBar, &m_rcDock, dock);
        // Entering another dock bar changes the bar's size, so the layout runs at once and the
        // docked rectangle is read back. Within the same dock bar it keeps following the cursor,
        // even where the row layout holds the bar elsewhere.
        if (dock != before || m_pBar->GetPosition() == stkBarFloating) {
            bars->RecalcFrameLayout(win::FALSE);
            m_rcDock = windowRect(m_pBar);
        }
        m_ptLast = win::POINT{x, y};
        return;
    }
    // A bar that may not float stays docked where it was until the cursor reaches a dock bar that
    // accepts it.
    if (m_pBar->GetFlags() & kBarFlagFloat) {
        if (m_pBar->GetPosition() != stkBarFloating) {
            bars->FloatCommandBar(m_pBar);
            const win::SIZE size = m_pBar->CalcDynamicLayout(0, kFloatMeasure);
            // The floating size can be much shorter than the docked one. With the rectangle
            // starting at 0, the cursor at 350 and a floating width of 120, 0..120 would miss the
            // cursor, so it is shifted to 230..350.
            m_rcFloat = around(
                win::RECT{m_rcFloat.left, m_rcFloat.top, m_rcFloat.left + size.cx, m_rcFloat.top + size.cy}, x, y);
            // The dock bar the bar left lays out without it.
            bars->RecalcFrameLayout(win::FALSE);
        }
        m_rcFloat = ClampToWorkArea(m_rcFloat);
        m_pBar->MoveWindow(m_rcFloat, win::TRUE);
    }
    m_ptLast = win::POINT{x, y};
}

win::RECT CSTKDockContext::ClampToWorkArea(const win::RECT& rect) {
    const win::RECT work = CSTKMultiMonitor::Instance().GetWorkAreaAtCursor();
    int dx = 0, dy = 0;
    // At least 10 pixels stay within reach on the monitor under the cursor. With the work area
    // ending at 1040, a top of 1100 gives dy = -70 and the bar starts at 1030.
    if (rect.top > work.bottom - 10)
        dy = work.bottom - 10 - rect.top;
    else if (rect.bottom < work.top + 10)
        dy = work.top + 10 - rect.bottom;
    if (rect.left > work.right - 10)
        dx = work.right - 10 - rect.left;
    else if (rect.right < work.left + 10)
        dx = work.left + 10 - rect.right;
    return offset(rect, dx, dy);
}

void CSTKDockContext::ResizeToolBar(int x, int y) {
    const int dx = x - m_ptLast.x;
    const int dy = y - m_ptLast.y;
    int length;
    win::DWORD mode;
    // The dragged edge moves in m_rcFloat only. A horizontal drag passes the new width to the
    // layout; a vertical one passes the new height, marked by LM_LENGTHY.
    switch (m_nMode) {
    case win::HTLEFT:
        m_rcFloat.left += dx;
        length = m_rcFloat.right - m_rcFloat.left;
        mode = win::LM_HORZ | LM_COMMIT;
        break;
    case win::HTRIGHT:
        m_rcFloat.right += dx;
        length = m_rcFloat.right - m_rcFloat.left;
        mode = win::LM_HORZ | LM_COMMIT;
        break;
    case win::HTTOP:
        m_rcFloat.top += dy;
        length = m_rcFloat.bottom - m_rcFloat.top;
        mode = win::LM_HORZ | LM_LENGTHY | LM_COMMIT;
        break;
    default:
        m_rcFloat.bottom += dy;
        length = m_rcFloat.bottom - m_rcFloat.top;
        mode = win::LM_HORZ | LM_LENGTHY | LM_COMMIT;
        break;
    }
    // An edge dragged past the opposite one gives a negative length, which is measured as 0.
    const win::SIZE size = m_pBar->CalcDynamicLayout(std::max(length, 0), mode);
    const win::RECT current = windowRect(m_pBar);
    // The layout moves in jumps, so many steps answer the current size and change nothing. Their
    // distances still add up in m_rcFloat until another arrangement fits.
    if (size.cx != current.right - current.left || size.cy != current.bottom - current.top) {
        win::RECT r = current;
        // The edge opposite the dragged one stays fixed, so the bar grows towards the mouse.
        switch (m_nMode) {
        case win::HTLEFT:
            r.left = r.right - size.cx;
            r.bottom = r.top + size.cy;
            break;
        case win::HTTOP:
            r.top = r.bottom - size.cy;
            r.right = r.left + size.cx;
            break;
        default:
            r.right = r.left + size.cx;
            r.bottom = r.top + size.cy;
            break;
        }
        const win::RECT work = CSTKMultiMonitor::Instance().GetWorkArea(m_pBar->GetSafeHwnd());
        // Only a bar entirely outside the work area is brought back; one that is partly visible
        // stays as it is.
        if (!touches(r, work)) {
            if (r.right <= work.left)
                r = offset(r, work.left - r.left, 0);
            else if (r.left >= work.right)
                r = offset(r, work.right - r.right, 0);
            if (r.bottom <= work.top)
                r = offset(r, 0, work.top - r.top);
            else if (r.top >= work.bottom)
                r = offset(r, 0, work.bottom - r.bottom);
        }
        m_pBar->MoveWindow(r, win::TRUE);
        m_pBar->Redraw(nullptr, win::TRUE);
    }
    m_ptLast = win::POINT{x, y};
}

void CSTKDockContext::StretchDialogBar(int x, int y) {
    const int dx = x - m_ptLast.x;
    const int dy = y - m_ptLast.y;
    const int mode = m_nMode;
    // A corner code appears in one horizontal and one vertical test, so it moves two edges at
    // once.
    if (mode == win::HTLEFT || mode == win::HTTOPLEFT || mode == win::HTBOTTOMLEFT)
        m_rcFloat.left += dx;
    if (mode == win::HTRIGHT || mode == win::HTTOPRIGHT || mode == win::HTBOTTOMRIGHT)
        m_rcFloat.right += dx;
    if (mode == win::HTTOP || mode == win::HTTOPLEFT || mode == win::HTTOPRIGHT)
        m_rcFloat.top += dy;
    if (mode == win::HTBOTTOM || mode == win::HTBOTTOMLEFT || mode == win::HTBOTTOMRIGHT)
        m_rcFloat.bottom += dy;
    const win::RECT current = windowRect(m_pBar);
    // Compares the wanted size with the real one, since m_rcFloat keeps following the mouse even
    // when the bar did not take an earlier size.
    const bool resized = m_rcFloat.right - m_rcFloat.left != current.right - current.left ||
                         m_rcFloat.bottom - m_rcFloat.top != current.bottom - current.top;
    auto* dialogBar = dynamic_cast<CSTKDialogBar*>(m_pBar);
    // A size whose rectangle has left the work area is not applied. The minimum size is enforced
    // by MoveWithinLimits, not here.
    if (dialogBar && resized && touches(m_rcFloat, CSTKMultiMonitor::Instance().GetWorkArea(m_pBar->GetSafeHwnd()))) {
        dialogBar->MoveWithinLimits(m_rcFloat.left, m_rcFloat.top, m_rcFloat.right, m_rcFloat.bottom, mode);
        m_pBar->Redraw(nullptr, win::TRUE);
    }
    m_ptLast = win::POINT{x, y};
}

}  // namespace VNT
