/*
 * Keeps a hosted window in step with its control's place and state in the bar. SetControlWindow
 * hooks the window and asks for a layout; SetRect then makes it a child of the bar's window, which
 * has to happen before UpdateWindowVisibility will show or hide it. Hide flags, the docking mode,
 * removal and a change of the action's visibility all lead to that one method. While m_bShowWindow
 * is set the window supplies the control's size; otherwise the button base class does, with the
 * control type switched for the call.
 */
#include "toolkit/commandbars/controls/ControlCustom.h"

#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/ControlAction.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/common/persist/PropExchange.h"

namespace VNT {

IMPLEMENT_DYNCREATE(CSTKControlCustom, CSTKControlButton)

namespace {

bool sameRect(const win::RECT& a, const win::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The "ControlId" key came with schema 6.
constexpr int kControlIdSchema = 6;

}  // namespace

// The paint manager gives a custom control no size of its own (its window
// has one): measured or drawn as a button, the control shows as type 1 for
// the time of the call.
class CSTKControlCustom::AsButton {
public:
    // The old type is saved before the body overwrites it. The destructor puts it back after the
    // base call's result has been computed, so a return straight out of that call restores it too.
    explicit AsButton(CSTKControlCustom& control) : m_control(control), m_type(control.m_controlType) {
        control.m_controlType = stkControlButton;
    }
    ~AsButton() { m_control.m_controlType = m_type; }
    AsButton(const AsButton&) = delete;
    AsButton& operator=(const AsButton&) = delete;

private:
    CSTKControlCustom& m_control;
    int m_type;
};

CSTKControlCustom::CSTKControlCustom() {
    m_controlType = stkControlCustom;
    m_dwFlags = stkFlagNoMovable;
}

// The hook manager was handed a pointer to this object, which must not outlive it.
CSTKControlCustom::~CSTKControlCustom() { CSTKHookManager::Instance().RemoveAll(this); }

// The application owns the window and may destroy it at any time, so a non-null handle alone
// proves nothing.
bool CSTKControlCustom::hasLiveWindow() const { return m_hwndControl && win::IsWindow(m_hwndControl); }

bool CSTKControlCustom::windowVisible() const { return hasLiveWindow() && win::IsWindowVisible(m_hwndControl); }

void CSTKControlCustom::SetControlWindow(win::HWND hwnd, int controlId, win::SIZE size) {
    // The old handle is needed to remove its hook, so this comes before the assignment.
    if (m_hwndControl && m_hwndControl != hwnd)
        CSTKHookManager::Instance().RemoveHook(m_hwndControl, this);
    m_hwndControl = hwnd;
    // A zero id and an empty size mean "keep the present one". findWindowById relies on this: it
    // passes the window alone, and the id and size just loaded survive.
    if (controlId != 0)
        m_nControlId = controlId;
    if (size.cx > 0 || size.cy > 0)
        m_szControl = size;
    if (hwnd && win::IsWindow(hwnd))
        CSTKHookManager::Instance().SetHook(hwnd, this);
    DelayLayoutParent();
}

void CSTKControlCustom::SetEnabled(int enabled) {
    if (enabled == m_bEnabled)
        return;
    m_bEnabled = enabled;
    // -1 follows the action: the window takes the state in effect.
    if (hasLiveWindow())
        win::EnableWindow(m_hwndControl, GetEnabled() != 0);
    RedrawParent(win::TRUE);
}

void CSTKControlCustom::SetRect(const win::RECT& rect) {
    const win::HWND barWindow = m_pParent ? m_pParent->GetSafeHwnd() : nullptr;
    // An equal rectangle is not enough to stop. A control moved to another bar at the same
    // coordinates still has its window under the old parent, and that window has to be adopted.
    if (sameRect(rect, m_rcControl) && (!hasLiveWindow() || (barWindow && win::GetParent(m_hwndControl) == barWindow)))
        return;
    m_rcControl = rect;
    if (!hasLiveWindow())
        return;
    if (barWindow) {
        win::SetParent(m_hwndControl, barWindow);
        const auto style = static_cast<win::DWORD>(win::GetWindowLongPtr(m_hwndControl, win::GWL_STYLE));
        // SetParent leaves the style bits alone, so a window created as a popup is turned into a
        // child here.
        win::SetWindowLongPtr(m_hwndControl, win::GWL_STYLE,
                              static_cast<win::LONG_PTR>((style & ~win::WS_POPUP) | win::WS_CHILD));
    }
    // Takes off the borders that GetSize added. With rect {10, 0, 130, 22} and borders {2, 1, 2,
    // 1} the window goes to (12, 1) with size 116 x 20.
    win::MoveWindow(m_hwndControl, rect.left + m_rcBorders.left, rect.top + m_rcBorders.top,
                    rect.right - m_rcBorders.right - rect.left - m_rcBorders.left,
                    rect.bottom - m_rcBorders.bottom - rect.top - m_rcBorders.top, win::TRUE);
    // Has to follow SetParent, because nothing is shown while the window has another parent.
    UpdateWindowVisibility();
}

win::BOOL CSTKControlCustom::SetHideFlag(win::DWORD flag, win::BOOL hide) {
    const win::DWORD before = m_dwHideFlags;
    const win::BOOL was = CSTKControlButton::SetHideFlag(flag, hide);
    // Comparing the whole flag set means that setting a flag already set starts no new layout.
    if (m_dwHideFlags != before) {
        UpdateWindowVisibility();
        DelayLayoutParent();
    }
    return was;
}

void CSTKControlCustom::SetHideFlags(win::DWORD flags) {
    if (flags == m_dwHideFlags)
        return;
    CSTKControlButton::SetHideFlags(flags);
    UpdateWindowVisibility();
    DelayLayoutParent();
}

win::SIZE CSTKControlCustom::GetSize(win::CDC* dc) {
    // Asks for m_bShowWindow, not for actual visibility as Draw does: a window that is not on
    // screen yet still gets its room in the layout.
    if (m_hwndControl && m_bShowWindow)
        return win::SIZE{m_szControl.cx + m_rcBorders.left + m_rcBorders.right,
                         m_szControl.cy + m_rcBorders.top + m_rcBorders.bottom};
    AsButton button(*this);
    return CSTKControlButton::GetSize(dc);
}

void CSTKControlCustom::Draw(win::CDC* dc) {
    // A shown window draws itself.
    if (!m_hwndControl || !windowVisible()) {
        AsButton button(*this);
        CSTKControlButton::Draw(dc);
    }
}

void CSTKControlCustom::OnCalcDynamicSize(win::DWORD mode) {
    // Both options act on horizontal modes as well, which undoes what vertical docking did. The
    // hide option works through a hide flag; the button option clears m_bShowWindow, which turns
    // GetSize and Draw over to the button.
    const bool vertical = (mode & LM_VERTDOCK) != 0;
    if (m_verticalOptions == stkVerticalHide) {
        SetHideFlag(stkHideDockingPosition, vertical);
    } else if (m_verticalOptions == stkVerticalButton) {
        m_bShowWindow = !vertical;
        UpdateWindowVisibility();
    }
}

void CSTKControlCustom::Copy(const CSTKControl* source, win::BOOL recursive) {
    // A source of another kind supplies only its button part. These plain assignments, unlike
    // SetControlWindow, register no hook for the copy.
    if (const auto* custom = dynamic_cast<const CSTKControlCustom*>(source)) {
        m_rcBorders = custom->m_rcBorders;
        m_verticalOptions = custom->m_verticalOptions;
        m_szControl = custom->m_szControl;
        m_hwndControl = custom->m_hwndControl;
        m_nControlId = custom->m_nControlId;
    }
    CSTKControlButton::Copy(source, recursive);
}

void CSTKControlCustom::OnClick(win::BOOL keyboard, win::POINT point) {
    if (!m_hwndControl || !windowVisible() || (m_pParent && m_pParent->IsCustomizeMode()))
        CSTKControlButton::OnClick(keyboard, point);
}

void CSTKControlCustom::OnRemoved() {
    // Clearing the flag first makes the update hide the window. It runs before the base class
    // because it gives up once m_pParent is null.
    m_bShowWindow = win::FALSE;
    UpdateWindowVisibility();
    CSTKControlButton::OnRemoved();
}

void CSTKControlCustom::OnActionChanged(int property) {
    if (property == stkActionVisible && m_hwndControl)
        UpdateWindowVisibility();
    CSTKControlButton::OnActionChanged(property);
}

win::BOOL CSTKControlCustom::IsCustomizeDragOverAvail(CSTKCommandBar* target, win::POINT, int& effect) const {
    if (target && target->GetType() == stkBarTypePopup)
        return win::TRUE;
    effect = 0;
    return win::FALSE;
}

void CSTKControlCustom::ExchangeCustomProps(CSTKPropExchange* px) {
    PX_Rect(px, "Borders", m_rcBorders, win::RECT{0, 0, 0, 0});
    PX_Size(px, "ControlSize", m_szControl, win::SIZE{0, 0});
    PX_Int(px, "VerticalOptions", m_verticalOptions, stkVerticalHide);
    // Below schema 6 the id is not exchanged, and loading searches with the id the control already
    // had.
    if (px->GetSchema() >= kControlIdSchema)
        PX_Int(px, "ControlId", m_nControlId, 0);
    if (px->IsLoading() && m_nControlId != 0)
        findWindowById();
}

void CSTKControlCustom::findWindowById() {
    CSTKCommandBars* bars = GetCommandBars();
    if (!bars)
        return;
    win::HWND found = nullptr;
    if (win::CWnd* site = bars->GetSite(); site && site->GetSafeHwnd())
        found = win::GetDlgItem(site->GetSafeHwnd(), m_nControlId);
    for (int i = 0; !found && i < bars->GetCount(); ++i)
        if (CSTKCommandBar* bar = bars->GetAt(i); bar && bar->GetSafeHwnd())
            found = win::GetDlgItem(bar->GetSafeHwnd(), m_nControlId);
    if (found)
        SetControlWindow(found);
}

int CSTKControlCustom::OnHookMessage(win::HWND hwnd, win::UINT message, win::WPARAM&, win::LPARAM& lParam,
                                     win::LRESULT&) {
    if (message != win::WM_MOUSEMOVE || hwnd != m_hwndControl || !m_pParent || !m_pParent->GetSafeHwnd())
        return 0;
    // The halves are signed: while the mouse is captured, 0xFFFB means 5 pixels left of the
    // window, not 65531.
    win::POINT point{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
    win::MapWindowPoints(hwnd, m_pParent->GetSafeHwnd(), &point, 1);
    m_pParent->OnMouseMove(point);
    return 0;
}

void CSTKControlCustom::UpdateWindowVisibility() {
    if ((m_pControls && m_pControls->IsOriginal()) || !m_pParent || !hasLiveWindow())
        return;
    const win::HWND barWindow = m_pParent->GetSafeHwnd();
    // A window shared with a copy may by now sit in another bar; the bar it left must not hide it
    // there.
    if (!barWindow || win::GetParent(m_hwndControl) != barWindow)
        return;
    const bool show = m_bShowWindow && IsVisible();
    // The flags make the zeros irrelevant: only the show state changes, and the window is not
    // activated.
    win::SetWindowPos(m_hwndControl, nullptr, 0, 0, 0, 0,
                      (show ? win::SWP_SHOWWINDOW : win::SWP_HIDEWINDOW) | win::SWP_NOSIZE | win::SWP_NOMOVE |
                          win::SWP_NOZORDER | win::SWP_NOACTIVATE);
}

}  // namespace VNT
