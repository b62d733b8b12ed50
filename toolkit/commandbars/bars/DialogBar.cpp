/*
 * Lays out, paints and sizes a bar that hosts one foreign child window below an optional caption
 * strip. Layout requests go through calcSize, which adds borders and caption to the stored
 * floating or docked client size and, as a side effect, creates and places the caption text and
 * hide button. Edge hits are answered in WindowProc, and MoveWithinLimits turns a new outer
 * rectangle back into a client size, which is stored before the next layout. WM_SIZE then fits the
 * child into what GetClientBorders leaves free. The caption height cached by calcSize serves the
 * hit test in IsPointInBar, so a layout must have run before that answer means anything.
 */
#include "toolkit/commandbars/bars/DialogBar.h"

#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/common/drawing/DrawHelpers.h"

#include <algorithm>

namespace VNT {

IMPLEMENT_DYNCREATE(CSTKDialogBar, CSTKToolBar)

namespace {

// The caption controls' height and the hide button's width.
constexpr int kDialogCaptionControl = 16;
// The width of the sizing edge inside the window.
constexpr int kDialogSizingEdge = 3;

// The casts to short keep the sign: screen coordinates are negative on a monitor left of or above
// the primary one, and 0xFFF6 must read as -10, not 65526.
win::POINT dialogPointOf(win::LPARAM lParam) {
    return win::POINT{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
}

// True when the window is the bar or lies inside it.
bool dialogInside(win::HWND bar, win::HWND window) { return window && (window == bar || win::IsChild(bar, window)); }

}  // namespace

CSTKDialogBar::CControlCaptionPopup::CControlCaptionPopup() { m_dwFlags = 0x1E; }

win::BOOL CSTKDialogBar::CControlCaptionPopup::OnSetPopup(win::BOOL popup) {
    // An empty caption menu opens nothing.
    if (!m_bHasDropDown)
        return win::TRUE;
    return CSTKControlPopup::OnSetPopup(popup);
}

// Without a menu the caption is plain text in the button text colour, with no entry drawn behind
// it. The font, text colour and background mode of the shared device context are put back at the
// end, as other controls draw with it next.
void CSTKDialogBar::CControlCaptionPopup::Draw(win::CDC* dc) {
    CSTKCommandBar* bar = GetParent();
    if (!bar || !dc)
        return;
    CSTKPaintManager* pm = bar->GetPaintManager();
    win::CFont* oldFont = dc->SelectObject(pm->GetSmCaptionFont());
    win::COLORREF color;
    if (m_bHasDropDown) {
        pm->DrawControlEntry(dc, this);
        color = pm->GetColor(static_cast<int>(pm->GetControlTextColor(this)));
    } else {
        color = pm->GetColor(win::COLOR_BTNTEXT);
    }
    const win::RECT& r = GetRect();
    const win::COLORREF oldColor = dc->SetTextColor(color);
    const int oldMode = dc->SetBkMode(win::TRANSPARENT);
    // The wider right margin keeps text off the triangle: with a right edge of 100 the text ends
    // at 85 and the triangle spans 87 to 95.
    win::RECT text{r.left + 2, r.top, r.right - (m_bHasDropDown ? 15 : 2), r.bottom};
    const win::CString& caption = GetCaption();
    dc->DrawText(caption, caption.GetLength(), &text, win::DT_LEFT | win::DT_SINGLELINE | win::DT_VCENTER);
    if (m_bHasDropDown) {
        // The triangle points down around the middle: a control from 4 to 20 has its middle at 12,
        // the base at 10 and the tip at 14.
        const int m = (r.top + r.bottom) / 2;
        CSTKDrawHelpers::Triangle(dc, win::POINT{r.right - 13, m - 2}, win::POINT{r.right - 5, m - 2},
                                  win::POINT{r.right - 9, m + 2}, color);
    }
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColor);
    if (oldFont)
        dc->SelectObject(oldFont);
}

CSTKDialogBar::CCaptionPopupBar::CCaptionPopupBar() { SetPopupFlags(2); }

// The base class opens the menu first, because only then is there a window to move. If it fails,
// FALSE is passed on and nothing is placed.
win::BOOL CSTKDialogBar::CCaptionPopupBar::Popup(CSTKControl* opener, win::BOOL selectFirst) {
    SetPopupFlags(3);
    if (!CSTKPopupBar::Popup(opener, selectFirst)) {
        return win::FALSE;
    }
    // The menu hangs below the caption's left end, whatever side the
    // opener's bar is docked at.
    CSTKCommandBar* owner = opener ? opener->GetParent() : nullptr;
    if (m_hWnd && owner && owner->GetSafeHwnd()) {
        // The control's rectangle is in its bar's client coordinates, while the popup is placed in
        // screen coordinates.
        win::POINT anchor{opener->GetRect().left, opener->GetRect().bottom};
        win::ClientToScreen(owner->GetSafeHwnd(), &anchor);
        win::SetWindowPos(m_hWnd, nullptr, anchor.x, anchor.y, 0, 0,
                          win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    }
    return win::TRUE;
}

CSTKDialogBar::CControlButtonHide::CControlButtonHide() { m_dwFlags = 0x1A; }

void CSTKDialogBar::CControlButtonHide::Draw(win::CDC* dc) {
    CSTKCommandBar* bar = GetParent();
    if (!bar || !dc)
        return;
    CSTKPaintManager* pm = bar->GetPaintManager();
    pm->DrawControlEntry(dc, this);
    // The font lives only for this call and must be out of the device context before it is
    // destroyed, as GDI does not delete a font that is still selected.
    win::CFont glyph;
    CSTKPaintManager::CreateGlyphFont(dc, glyph);
    win::CFont* oldFont = dc->SelectObject(&glyph);
    const win::COLORREF oldColor = dc->SetTextColor(pm->GetColor(static_cast<int>(pm->GetControlTextColor(this))));
    const int oldMode = dc->SetBkMode(win::TRANSPARENT);
    win::RECT r = GetRect();
    dc->DrawText("r", 1, &r, win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColor);
    if (oldFont)
        dc->SelectObject(oldFont);
}

// The bar owns one reference of its menu from here until the destructor; calcSize adds a second
// one for the caption control.
CSTKDialogBar::CSTKDialogBar() : m_pCaptionPopupBar(new CCaptionPopupBar) { SetCustomizable(win::FALSE); }

CSTKDialogBar::~CSTKDialogBar() {
    // The caption control holds its own reference of the menu.
    m_pCaptionPopupBar->InternalRelease();
}

// Null or a dead handle clears the hosted window; the former one is neither destroyed nor hidden.
// While the bar has no window the handle is only stored.
void CSTKDialogBar::SetChild(win::HWND child) {
    m_hwndChild = child && win::IsWindow(child) ? child : nullptr;
    if (m_hwndChild && m_hWnd && win::GetParent(m_hwndChild) != m_hWnd)
        win::SetParent(m_hwndChild, m_hWnd);
    PlaceChild();
}

void CSTKDialogBar::PlaceChild() {
    // A hosted window destroyed behind the bar's back leaves the client
    // empty.
    if (m_hwndChild && !win::IsWindow(m_hwndChild))
        m_hwndChild = nullptr;
    if (!m_hwndChild || !m_hWnd)
        return;
    win::RECT client;
    GetClientRect(&client);
    const win::RECT b = GetClientBorders();
    // A client rectangle starts at 0, so its right and bottom are its size: 200 wide with borders
    // of 3 and 3 leaves 194. A bar smaller than its borders gives 0 instead of a negative size.
    const int width = std::max(0, static_cast<int>(client.right - b.left - b.right));
    const int height = std::max(0, static_cast<int>(client.bottom - b.top - b.bottom));
    win::SetWindowPos(m_hwndChild, nullptr, b.left, b.top, width, height, win::SWP_NOACTIVATE | win::SWP_NOZORDER);
    win::InvalidateRect(m_hwndChild, nullptr, win::FALSE);
}

// Answers the caption height and fills in the gripper size, both 0 without a caption. The paint
// manager's gripper routine does the measuring, called with FALSE where DrawCommandBar passes
// TRUE.
int CSTKDialogBar::measureCaption(win::SIZE* gripper) {
    *gripper = win::SIZE{0, 0};
    if (!m_bShowCaption)
        return 0;
    CSTKPaintManager* pm = GetPaintManager();
    win::HDC screen = win::GetDC(m_hWnd);
    win::CDC dc;
    dc.Attach(screen);
    win::CFont* old = dc.SelectObject(pm->GetControlFont(m_barPosition, win::FALSE));
    const win::CSize size = pm->DrawCommandBarGripper(&dc, this, win::FALSE);
    if (old)
        dc.SelectObject(old);
    // The wrapper must let go of the device context before it is destroyed, since one obtained
    // from GetDC goes back through ReleaseDC.
    dc.Detach();
    win::ReleaseDC(m_hWnd, screen);
    *gripper = win::SIZE{size.cx, size.cy};
    return static_cast<int>(size.cy);
}

// The caption counts as part of the top border: a border of 2 and a caption of 18 give 20.
// PlaceChild and MoveWithinLimits both rely on this.
win::RECT CSTKDialogBar::GetClientBorders() {
    win::SIZE gripper;
    const int gy = measureCaption(&gripper);
    return win::RECT{m_rcBorders.left, m_rcBorders.top + gy, m_rcBorders.right, m_rcBorders.bottom};
}

// Answers the outer size for a client size and also updates the caption controls, so it is called
// even where the result is not needed.
win::SIZE CSTKDialogBar::calcSize(int length, win::DWORD mode, win::SIZE clientSize) {
    win::SIZE size{clientSize.cx + m_rcBorders.left + m_rcBorders.right,
                   clientSize.cy + m_rcBorders.top + m_rcBorders.bottom};
    CSTKControl* hide = m_pControls->FindControl(kIdDialogBarHide);
    CSTKControl* caption = m_pControls->FindControl(kIdDialogBarCaption);
    // Without a caption the length and mode are not applied at all, and the zero height makes
    // IsPointInBar find no caption.
    if (!m_bShowCaption) {
        m_nCaptionHeight = 0;
        for (CSTKControl* control : {hide, caption})
            if (control)
                control->SetHideFlags(stkHideGeneric);
        return size;
    }
    win::SIZE g;
    const int gy = measureCaption(&g);
    m_nCaptionHeight = m_rcBorders.top + gy;
    size.cy += gy;
    // Stretching raises one side to the length, then the limit below caps one: a client width of
    // 200 with borders of 2 and 2 makes 204, which becomes 600 for a stretched horizontal row of
    // length 600.
    if (mode & win::LM_STRETCH) {
        if (mode & LM_VERTDOCK)
            size.cy = std::max<int>(size.cy, length);
        else
            size.cx = std::max<int>(size.cx, length);
    }
    if (mode & win::LM_HORZ)
        size.cx = std::min<int>(size.cx, length);
    else
        size.cy = std::min<int>(size.cy, length);

    // The caption's controls are laid out for the width the window gets.
    int x = size.cx - m_rcBorders.right;
    // Centres the controls in the strip: a top border of 2 and a caption of 18 give 2 + 9 - 8 = 3,
    // so they run from 3 to 19.
    const int y0 = m_rcBorders.top + gy / 2 - kDialogCaptionControl / 2;
    // Created once, when the bar is first laid out as closeable; later passes find it by its id
    // and only show, hide or move it.
    if (!hide && IsCloseable()) {
        hide = new CControlButtonHide;
        m_pControls->SetupControl(hide, kIdDialogBarHide, win::CString(), -1, win::TRUE);
    }
    if (hide && !IsCloseable()) {
        hide->SetHideFlags(stkHideGeneric);
    } else if (hide) {
        hide->SetHideFlags(0);
        hide->SetRect(win::RECT{x - kDialogCaptionControl, y0, x, y0 + kDialogCaptionControl});
        // The caption control takes the width left over, up to the hide button.
        x -= kDialogCaptionControl;
    }
    auto* popup = dynamic_cast<CControlCaptionPopup*>(caption);
    if (!popup) {
        popup = new CControlCaptionPopup;
        m_pControls->SetupControl(popup, kIdDialogBarCaption, win::CString(), -1, win::TRUE);
        // This reference is for the caption control; the bar's own stays with the bar until the
        // destructor.
        m_pCaptionPopupBar->InternalAddRef();
        popup->SetCommandBar(m_pCaptionPopupBar);
    }
    popup->SetHideFlags(0);
    // Worked out again in every layout, so a menu that gained its first command or lost its last
    // one is noticed here.
    const win::BOOL dropDown = m_bCaptionPopup && m_pCaptionPopupBar->GetControlCount() > 0 ? win::TRUE : win::FALSE;
    const win::BOOL changed = dropDown != popup->HasDropDown();
    popup->SetHasDropDown(dropDown);
    // The right edge is kept from falling left of the gripper when the bar is very narrow.
    popup->SetRect(
        win::RECT{m_rcBorders.left + g.cx, y0, std::max<int>(x, m_rcBorders.left + g.cx), y0 + kDialogCaptionControl});
    popup->SetCaption(m_strCaption.IsEmpty() ? GetTitle() : m_strCaption);
    // The triangle comes and goes with the menu's commands even when the
    // bar keeps its size.
    if (changed)
        RedrawControl(popup);
    return size;
}

// The length of 32000 is large enough that the cap in calcSize leaves ordinary floating sizes
// alone.
win::SIZE CSTKDialogBar::CalcDynamicLayout(int, win::DWORD mode) { return calcSize(32000, mode, m_szFloatingClient); }

win::SIZE CSTKDialogBar::CalcDockingLayout(int length, win::DWORD mode, int) {
    return calcSize(length, mode, m_szDockedClient);
}

// A rectangle below the minimum in either direction is ignored as a whole, not clamped, so the bar
// keeps its last size.
void CSTKDialogBar::MoveWithinLimits(int left, int top, int right, int bottom, int hitTest) {
    if (right - left < m_szMin.cx || bottom - top < m_szMin.cy)
        return;
    const win::RECT b = GetClientBorders();
    // The reverse of calcSize: an outer width of 200 with borders of 3 and 3 is stored as 194, and
    // the next layout adds them back to 200.
    const win::SIZE client{right - left - b.left - b.right, bottom - top - b.top - b.bottom};
    if (m_barPosition == stkBarFloating) {
        m_szFloatingClient = client;
        // Called for its side effect: the caption controls take their places for the new width
        // before the window is moved and redrawn.
        CalcDynamicLayout(0, 0);
        MoveWindow(win::RECT{left, top, right, bottom}, win::TRUE);
        Redraw(nullptr, win::TRUE);
        return;
    }
    // A docked bar changes only across the dragged edge, and the window is not moved here: the new
    // layout applies the stored size.
    if (hitTest == win::HTLEFT || hitTest == win::HTRIGHT)
        m_szDockedClient.cx = client.cx;
    else
        m_szDockedClient.cy = client.cy;
    OnRecalcLayout();
}

// Answers 0 without a window, 1 over the caption strip and -2 anywhere else, outside the bar
// included.
int CSTKDialogBar::IsPointInBar(win::POINT screen) const {
    if (!m_hWnd)
        return 0;
    win::RECT r;
    GetWindowRect(&r);
    const bool inCaption =
        screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.top + m_nCaptionHeight;
    return inCaption ? 1 : -2;
}

void CSTKDialogBar::OnIdleUpdateCmdUI() {
    const win::HWND focus = win::GetFocus();
    bool active = false;
    if (m_hWnd && focus) {
        active = dialogInside(m_hWnd, focus);
        // Focus may sit in a window owned by something inside the bar, such as a dialog opened
        // from the hosted window. Just one step up is looked at: the owner or, failing that, the
        // parent.
        if (!active) {
            win::HWND owner = win::GetWindow(focus, win::GW_OWNER);
            if (!owner)
                owner = win::GetParent(focus);
            active = dialogInside(m_hWnd, owner);
        }
    }
    // Idle updates come often, so the bar is redrawn only when its active state changes.
    if ((m_bActive != 0) != active) {
        m_bActive = active ? win::TRUE : win::FALSE;
        Redraw(nullptr, win::FALSE);
    }
    CSTKToolBar::OnIdleUpdateCmdUI();
}

// The order matters: background, then caption strip, then controls. The font and transparent mode
// are selected for all controls together and restored after the last one.
void CSTKDialogBar::DrawCommandBar(win::CDC* dc, const win::RECT&) {
    CSTKPaintManager* pm = GetPaintManager();
    pm->FillCommandBar(dc, this);
    // Themes fill the caption strip: the title and the hide button go on
    // top of it.
    if (m_bShowCaption)
        pm->DrawCommandBarGripper(dc, this, win::TRUE);
    win::CFont* old = dc->SelectObject(pm->GetControlFont(m_barPosition, win::FALSE));
    const int oldMode = dc->SetBkMode(win::TRANSPARENT);
    for (int i = 0; i < m_pControls->GetCount(); ++i)
        if (CSTKControl* control = m_pControls->GetAt(i); control->IsVisible())
            control->Draw(dc);
    dc->SetBkMode(oldMode);
    if (old)
        dc->SelectObject(old);
}

// Takes a screen point. The rectangle is shrunk by the edge width, so on a floating window from
// 100 to 300 the left edge is 100 to 102 and the right one begins at 297.
win::LRESULT CSTKDialogBar::HitTestEdges(win::POINT p) {
    win::RECT r;
    GetWindowRect(&r);
    r.left += kDialogSizingEdge;
    r.top += kDialogSizingEdge;
    r.right -= kDialogSizingEdge;
    r.bottom -= kDialogSizingEdge;
    const int position = m_barPosition;
    const bool stretched = (m_dwFlags & kBarFlagStretched) != 0;
    if (position == stkBarFloating) {
        // Picks the corner or the plain edge along the top or bottom, so these rows must be tested
        // before the left and right edges.
        const auto side = [&](win::LRESULT left, win::LRESULT middle, win::LRESULT right) {
            return p.x < r.left ? left : p.x >= r.right ? right : middle;
        };
        if (p.y < r.top)
            return side(win::HTTOPLEFT, win::HTTOP, win::HTTOPRIGHT);
        if (p.y >= r.bottom)
            return side(win::HTBOTTOMLEFT, win::HTBOTTOM, win::HTBOTTOMRIGHT);
        if (p.x < r.left)
            return win::HTLEFT;
        if (p.x >= r.right)
            return win::HTRIGHT;
        return win::HTNOWHERE;
    }
    if (position == stkBarBottom && p.y <= r.top)
        return win::HTTOP;
    const bool sideDock = position == stkBarLeft || position == stkBarRight;
    const bool rowDock = position == stkBarTop || position == stkBarBottom;
    // A docked bar can be sized at the edge away from its dock side and at its far end, but the
    // end is given up when the bar is stretched along the dock. Bottom is tested before right, so
    // the shared corner of a top bar sizes the height.
    if ((position == stkBarTop || sideDock) && p.y >= r.bottom && !(stretched && sideDock))
        return win::HTBOTTOM;
    if (position != stkBarRight && p.x >= r.right && !(stretched && rowDock))
        return win::HTRIGHT;
    if (position == stkBarRight && p.x <= r.left)
        return win::HTLEFT;
    return win::HTNOWHERE;
}

win::LRESULT CSTKDialogBar::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    case win::WM_NCHITTEST:
        // Sizing edges are answered before the base class sees the hit test; a point off the edges
        // falls through to it.
        if (m_bResizable && m_barPosition <= stkBarFloating && GetDockContext()) {
            const win::LRESULT edge = HitTestEdges(dialogPointOf(lParam));
            if (edge != win::HTNOWHERE)
                return edge;
        }
        break;
    case win::WM_SIZE: {
        // The base class handles the new size first, then the child is fitted to the resulting
        // client area.
        const win::LRESULT result = CSTKToolBar::WindowProc(message, wParam, lParam);
        PlaceChild();
        return result;
    }
    default: break;
    }
    return CSTKToolBar::WindowProc(message, wParam, lParam);
}

}  // namespace VNT
