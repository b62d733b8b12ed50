// The tool bar's window messages: presses that drag or resize the bar
// through its dock context, the double click that docks or floats it, the
// sizing borders of the floating frame, the gripper's cursor, the
// recalculation of its layout and the stand-alone WM_SIZEPARENT layout.

#include "toolkit/commandbars/bars/ToolBar.h"

#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CMiniFrameWnd.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/DockContext.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"

#include <algorithm>

namespace VNT {

namespace {

// Each half is cast to short so that it keeps its sign: a low word of 0xFFF6 gives x = -10, not
// 65526, as happens on a monitor left of the primary one.
win::POINT pointOf(win::LPARAM lParam) {
    return win::POINT{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
}

// The width of the floating frame's sizing border.
constexpr int kFrameBorder = 3;
// Bars a drag may move: any dock side or floating.
constexpr win::DWORD kDraggableFlags = 0x1F;

// The zero position and size are ignored because of the flags; only the place in the z-order
// changes, and the active window stays active.
void raiseWithoutActivation(win::HWND hwnd) {
    win::SetWindowPos(hwnd, win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
}

}  // namespace

// TRUE means the press was used up; FALSE lets WindowProc pass it to the base class, which is how
// presses on controls get there. The raise comes before the hit test, so a floating bar comes
// forward even when a control is pressed.
win::BOOL CSTKToolBar::onLButtonDown(win::POINT point) {
    if (m_barPosition == stkBarFloating)
        raiseWithoutActivation(m_hWnd);
    if (m_pControls->HitTest(point))
        return win::FALSE;
    CSTKMouseManager::Instance().SendTrackLostAll();
    // A press on the bare bar is consumed even when no drag can start. StartDrag is given screen
    // coordinates, while the message's point is relative to the client area, hence the conversion.
    if (m_pDockContext && (m_dwFlags & kDraggableFlags) && GetCommandBars()) {
        win::POINT screen = point;
        win::ClientToScreen(m_hWnd, &screen);
        m_pDockContext->StartDrag(screen.x, screen.y);
    }
    return win::TRUE;
}

win::BOOL CSTKToolBar::onLButtonDblClk(win::POINT point) {
    if (!m_pDockContext || m_pControls->HitTest(point))
        return win::FALSE;
    m_pDockContext->ToggleDocking();
    return win::TRUE;
}

// The point and the window rectangle are both in screen coordinates. Top and bottom are tested
// before the sides, so a corner pixel counts as top or bottom and no diagonal code is returned
// here. With top = 100 and bottom = 200, y from 100 to 102 is the top border and y from 197 to 199
// the bottom one.
win::LRESULT CSTKToolBar::onNcHitTest(win::LPARAM lParam) {
    const win::POINT p = pointOf(lParam);
    win::RECT r;
    win::GetWindowRect(m_hWnd, &r);
    if (p.y < r.top + kFrameBorder)
        return win::HTTOP;
    if (p.y >= r.bottom - kFrameBorder)
        return win::HTBOTTOM;
    if (p.x < r.left + kFrameBorder)
        return win::HTLEFT;
    if (p.x >= r.right - kFrameBorder)
        return win::HTRIGHT;
    return CSTKCommandBar::WindowProc(win::WM_NCHITTEST, 0, lParam);
}

// The sizing hit codes run without a gap from HTLEFT to HTBOTTOMRIGHT, so two comparisons pick
// them out; a press on the caption falls below the range and goes to the base class. Unlike in
// onLButtonDown the point is already in screen coordinates and is passed on unconverted.
win::BOOL CSTKToolBar::onNcLButtonDown(win::WPARAM hitTest, win::LPARAM lParam) {
    if (!m_pDockContext || hitTest < static_cast<win::WPARAM>(win::HTLEFT) ||
        hitTest > static_cast<win::WPARAM>(win::HTBOTTOMRIGHT))
        return win::FALSE;
    // Activating the top-level window can bring it to the front, so the bar is raised after this
    // step and not before it.
    if (win::HWND top = win::GetAncestor(GetOwner() ? GetOwner()->GetSafeHwnd() : m_hWnd, win::GA_ROOT))
        win::SetActiveWindow(top);
    raiseWithoutActivation(m_hWnd);
    CSTKMouseManager::Instance().SendTrackLostAll();
    const win::POINT p = pointOf(lParam);
    m_pDockContext->StartResize(static_cast<int>(hitTest), p.x, p.y);
    return win::TRUE;
}

win::BOOL CSTKToolBar::onRButtonDown(win::POINT point) {
    CSTKCommandBars* bars = GetCommandBars();
    // Customise mode has the bar's own selection on the right button.
    if (!bars || bars->IsCustomizeMode())
        return win::FALSE;
    // Tracking is ended and the selection cleared and redrawn before the menu opens, so that no
    // control stays highlighted beneath it.
    if (m_nTrackingMode)
        SetTrackingMode(0);
    SetSelected(-1);
    Redraw();
    win::ClientToScreen(m_hWnd, &point);
    bars->ShowToolBarsContextMenu(0, point.x, point.y);
    return win::TRUE;
}

// The gripper is the leading border of a docked bar: the top strip when the bar is vertical, the
// left strip otherwise. With a left border of 10, client x from 0 to 9 is on it. Positions beyond
// stkBarRight have none, the same limit that DrawCommandBar uses.
win::BOOL CSTKToolBar::isOverGripper(win::POINT client) {
    if (!(m_dwBarStyle & kBarStyleGripper) || !m_pDockContext || !(m_dwFlags & kDraggableFlags) ||
        m_barPosition > stkBarRight)
        return win::FALSE;
    win::RECT r;
    GetClientRect(&r);
    const win::RECT borders = GetBorders();
    if (IsVerticalPosition())
        return client.y >= r.top && client.y < r.top + borders.top;
    return client.x >= r.left && client.x < r.left + borders.left;
}

win::BOOL CSTKToolBar::onSetCursor() {
    win::POINT p;
    // WM_SETCURSOR carries no coordinates, so the position is asked for and converted to the
    // client area that isOverGripper expects.
    win::GetCursorPos(&p);
    win::ScreenToClient(m_hWnd, &p);
    if (!isOverGripper(p))
        return win::FALSE;
    win::SetCursor(win::LoadCursor(nullptr, win::IDC_SIZEALL));
    return win::TRUE;
}

// The flags are bits and may come combined, so each is tested on its own. The answer depends only
// on the style and the incoming flags, not on what is shown or hidden below.
win::LRESULT CSTKToolBar::onFloatStatus(win::WPARAM flags) {
    const win::LRESULT answer = (GetStyle() & win::MFS_SYNCACTIVE) && (flags & win::FS_SYNCACTIVE) ? 1 : 0;
    CSTKCommandBars* bars = GetCommandBars();
    // Without command bars the syncing is taken as on. m_bVisible is tested apart from the
    // window's real visibility, because the branch that shows the bar again needs the flag set
    // while the window is hidden.
    if (m_barPosition == stkBarFloating && m_bVisible && (!bars || bars->GetOptions().bSyncFloatingBars)) {
        win::CWnd* owner = GetOwner();
        const win::HWND top =
            owner && owner->GetSafeHwnd() ? win::GetAncestor(owner->GetSafeHwnd(), win::GA_ROOT) : nullptr;
        const bool topActive = top && win::GetActiveWindow() == top;
        constexpr win::UINT kKeep = win::SWP_NOACTIVATE | win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOZORDER;
        // Deactivation hides the bar only when the owner's top-level window is no longer the
        // active one; as long as that window is active, the bar stays.
        if ((flags & win::FS_DEACTIVATE) && !topActive) {
            win::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, kKeep | win::SWP_HIDEWINDOW);
        } else if ((flags & win::FS_ACTIVATE) && !win::IsWindowVisible(m_hWnd) && topActive) {
            // The bar is not brought back while the foreground window is hidden or minimised.
            const win::HWND foreground = win::GetForegroundWindow();
            if (foreground && win::IsWindowVisible(foreground) && !win::IsIconic(foreground))
                win::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, kKeep | win::SWP_SHOWWINDOW);
        }
    }
    // The explicit requests come after the syncing and therefore override it; if show and hide
    // arrive together, hide wins as the later one.
    if (flags & win::FS_SHOW)
        ShowWindow(win::SW_SHOWNOACTIVATE);
    if (flags & win::FS_HIDE)
        ShowWindow(win::SW_HIDE);
    if (flags & win::FS_ENABLE)
        win::EnableWindow(m_hWnd, win::TRUE);
    if (flags & win::FS_DISABLE)
        win::EnableWindow(m_hWnd, win::FALSE);
    return answer;
}

// Moving the window or laying out the frame can lead back here, so m_bInRecalcLayout makes a
// nested call return at once. It must be cleared on every path, or later recalculations would do
// nothing.
void CSTKToolBar::OnRecalcLayout() {
    if (!m_hWnd || !IsVisible() || m_bInRecalcLayout)
        return;
    m_bInRecalcLayout = win::TRUE;
    if (m_barPosition == stkBarFloating) {
        // A length of -1 with LM_MRUWIDTH asks for the most recently used floating width instead
        // of a given one. The top left corner is kept, so the bar grows or shrinks to the right
        // and downwards.
        const win::SIZE size = CalcDynamicLayout(-1, LM_COMMIT | LM_MRUWIDTH | win::LM_HORZ);
        win::RECT r;
        win::GetWindowRect(m_hWnd, &r);
        MoveWindow(win::RECT{r.left, r.top, r.left + size.cx, r.top + size.cy}, win::TRUE);
    } else if (CSTKCommandBars* bars = GetCommandBars()) {
        bars->RecalcFrameLayout(win::FALSE);
    } else if (win::CWnd* site = GetSite(); site && site->GetSafeHwnd()) {
        win::RECT client;
        site->GetClientRect(&client);
        // The site's size has not changed; the message only makes it lay out its children again.
        // Width goes in the low word and height in the high word: 800 by 600 is sent as
        // 0x02580320.
        site->SendMessage(win::WM_SIZE, 0,
                          static_cast<win::LPARAM>((client.right & 0xFFFF) | ((client.bottom & 0xFFFF) << 16)));
    }
    m_bInRecalcLayout = win::FALSE;
    Redraw();
}

// The bar takes a strip from the top of the free rectangle and leaves the rest to the windows
// asked after it. With 400 by 300 free at the origin and a bar of 250 by 26, the bar gets (0, 0,
// 250, 26), free.top becomes 26 and the total height grows by 26.
void CSTKToolBar::onSizeParent(win::AFX_SIZEPARENTPARAMS* params) {
    if (!params || !(GetStyle() & win::WS_VISIBLE))
        return;
    win::DWORD mode = LM_COMMIT | LM_HORZDOCK | win::LM_HORZ;
    if (m_dwFlags & kBarFlagStretched)
        mode |= win::LM_STRETCH;
    if (m_dwFlags & kBarFlagHideWrap)
        mode |= kLayoutHideWrap;
    win::RECT& free = params->rect;
    const int width = free.right - free.left;
    const int height = free.bottom - free.top;
    win::SIZE size = CalcDockingLayout(width, mode);
    size.cx = std::min(size.cx, width);
    size.cy = std::min(size.cy, height);
    // The place must be computed before free.top moves down, or the bar would land one bar height
    // too low.
    const win::RECT placed{free.left, free.top, free.left + size.cx, free.top + size.cy};
    free.top += size.cy;
    params->sizeTotal.cy += size.cy;
    params->sizeTotal.cx = std::max(params->sizeTotal.cx, size.cx);
    // The move is recorded in the table, which has a fixed size; once it is full the bar moves
    // itself at once, so nothing is written past the end.
    if (params->moveCount < static_cast<int>(sizeof params->moves / sizeof params->moves[0]))
        params->moves[params->moveCount++] = {m_hWnd, placed};
    else
        MoveWindow(placed);
    Redraw();
}

void CSTKToolBar::DrawCommandBar(win::CDC* dc, const win::RECT& clip) {
    CSTKCommandBar::DrawCommandBar(dc, clip);
    // Drawn after the base class, so that its painting does not cover the gripper.
    if ((m_dwBarStyle & kBarStyleGripper) && m_barPosition <= stkBarRight)
        GetPaintManager()->DrawCommandBarGripper(dc, this, win::TRUE);
}

win::LRESULT CSTKToolBar::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    case win::WM_LBUTTONDOWN:
        if (onLButtonDown(pointOf(lParam)))
            return 0;
        break;
    case win::WM_LBUTTONDBLCLK:
        if (onLButtonDblClk(pointOf(lParam)))
            return 0;
        break;
    case win::WM_NCHITTEST:
        // Only a floating bar that is no popup and has a dock context gets sizing borders; others
        // use the base class's hit test.
        if (m_barPosition == stkBarFloating && m_barType != stkBarTypePopup && m_pDockContext)
            return onNcHitTest(lParam);
        break;
    case win::WM_NCLBUTTONDOWN:
        if (onNcLButtonDown(wParam, lParam))
            return 0;
        break;
    case win::WM_SETCURSOR:
        if (onSetCursor())
            return win::TRUE;
        break;
    case win::WM_MOUSEACTIVATE:
        // MA_NOACTIVATE keeps the current window active but still lets the click through to the
        // bar.
        if (m_barPosition == stkBarFloating || IsCustomizeMode())
            return win::MA_NOACTIVATE;
        break;
    case win::WM_NCACTIVATE:
        // A bar never shows itself active: its caption stays as it is
        // drawn, and the frame keeps the active look.
        if (wParam)
            return win::FALSE;
        break;
    case win::WM_RBUTTONDOWN:
        if (onRButtonDown(pointOf(lParam)))
            return 0;
        break;
    case win::WM_SETFOCUS:
        // A stand-alone bar takes the keyboard like a dialog control; the
        // window that had the focus gets it back when the bar is done.
        if (!m_hwndCaret)
            m_hwndCaret = reinterpret_cast<win::HWND>(wParam);
        if (!m_pDockContext)
            SetTrackingMode(1, win::TRUE, win::FALSE);
        break;
    case win::WM_FLOATSTATUS: return onFloatStatus(wParam);
    case win::WM_SIZEPARENT:
        // A bar in a dock bar or floating takes no space here, yet the message is still answered,
        // so the base class does not see it either.
        if (!m_pDockBar && m_barPosition != stkBarFloating)
            onSizeParent(reinterpret_cast<win::AFX_SIZEPARENTPARAMS*>(lParam));
        return 0;
    default: break;
    }
    return CSTKCommandBar::WindowProc(message, wParam, lParam);
}

}  // namespace VNT
