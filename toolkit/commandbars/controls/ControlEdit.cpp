// The command-bar edit control: its edit window, the hint shown while the
// box is empty, focus on the control's behalf and the spin buttons.
#include "platform/comctl/edit/EditMessages.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/controls/ControlKinds.h"
#include "toolkit/commandbars/controls/AutoCompleteWnd.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/controls/Edit.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace VNT {

namespace {

bool editRectSame(const win::RECT& a, const win::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

constexpr win::UINT_PTR kSpinTimer = 435;

// How many edit controls of this thread hold the keyboard.
int& editFocusCount() {
    thread_local int count = 0;
    return count;
}

}  // namespace

int CSTKControlEdit::GetFocusedCount() { return editFocusCount(); }

void CSTKControlEdit::OnMouseHover() {
    // Hovering must not close what the user is typing into.
    if (editFocusCount() <= 0)
        CSTKControl::OnMouseHover();
}

win::BOOL CSTKControlEdit::IsInCustomizeMode() const {
    const CSTKCommandBars* bars = GetCommandBars();
    return bars && bars->IsCustomizeMode();
}

void CSTKControlEdit::OnUnderlineActivate() {
    CSTKCommandBars::ClosePopups();
    SetFocused(win::TRUE);
}

CSTKControlEdit::CSTKControlEdit() {
    m_controlType = stkControlEdit;
    m_nWidth = 100;
}

CSTKControlEdit::~CSTKControlEdit() {
    delete m_pAutoComplete;
    // A control destroyed while focused gives back both counts that SetFocused took. Otherwise
    // OnMouseHover would stay suppressed on this thread and the mouse manager would stay locked.
    if (m_bFocused) {
        --editFocusCount();
        --CSTKMouseManager::Instance().m_nLock;
    }
    if (m_pEditCtrl) {
        // Cut the link first, so that messages sent during DestroyWindow do not reach a control
        // already being destroyed.
        m_pEditCtrl->SetControl(nullptr);
        if (m_pEditCtrl->GetSafeHwnd())
            m_pEditCtrl->DestroyWindow();
        delete m_pEditCtrl;
    }
}

CSTKControlEditCtrl* CSTKControlEdit::CreateEditCtrl() { return new CSTKControlEditCtrl; }

win::BOOL CSTKControlEdit::hasWindow() const { return m_pEditCtrl && m_pEditCtrl->GetSafeHwnd(); }

// Reads the window only when m_bTextStale says the cache is behind; without a window the cache is
// the answer. The result may be the hint, so code that wants the user's text calls GetEditText.
const win::CString& CSTKControlEdit::GetEditTextRaw() const {
    if (hasWindow() && m_bTextStale) {
        m_strEditText = m_pEditCtrl->ReadText();
        m_bTextStale = win::FALSE;
    }
    return m_strEditText;
}

win::CString CSTKControlEdit::GetEditText() const {
    const win::CString& raw = GetEditTextRaw();
    return m_bShowingHint ? win::CString() : raw;
}

void CSTKControlEdit::SetEditText(const win::CString& text) {
    win::CString shown = text;
    // The hint takes the place of an empty text only while the control is not focused. With hint
    // "Search" and text "", the window and m_strEditText hold "Search" while GetEditText still
    // returns "".
    m_bShowingHint = text.IsEmpty() && !m_strEditHint.IsEmpty() && !m_bFocused;
    if (m_bShowingHint)
        shown = m_strEditHint;
    // Equal text is not written again. OnEditChanged clears m_bShowingHint, so a hint passing
    // through it would count as typed text.
    if (hasWindow() && GetEditTextRaw() != shown)
        m_pEditCtrl->SetTextQuietly(shown);
    m_strEditText = shown;
    m_bTextStale = win::FALSE;
    RedrawParent(win::FALSE);
}

void CSTKControlEdit::SetEditHint(const win::CString& hint) {
    // Read under the old hint: if that hint is showing this gives "", and SetEditText then puts
    // the new hint in its place.
    const win::CString text = GetEditText();
    m_strEditHint = hint;
    SetEditText(text);
}

void CSTKControlEdit::SetReadOnly(win::BOOL readOnly) {
    m_bReadOnly = readOnly;
    if (hasWindow())
        m_pEditCtrl->SetReadOnly(readOnly);
}

// Keeps the text of a window that is going away, so that GetEditText can answer without one and
// SetRect can fill the next.
void CSTKControlEdit::OnEditWindowDestroyed(const win::CString& text) {
    m_strEditText = text;
    m_bTextStale = win::FALSE;
}

void CSTKControlEdit::ShowSpinButtons(win::BOOL show) {
    show = show ? win::TRUE : win::FALSE;
    if (show == m_bSpinButtons)
        return;
    m_bSpinButtons = show;
    // The edit's width changes although the control's rectangle may not; without this SetRect
    // would return early and leave the edit where it was.
    m_bReposition = win::TRUE;
    DelayLayoutParent();
}

void CSTKControlEdit::SetLabelWidth(int width) {
    if (width == m_nLabelWidth)
        return;
    m_nLabelWidth = width;
    DelayLayoutParent();
}

void CSTKControlEdit::updateWindowVisibility() {
    if (!hasWindow())
        return;
    m_pEditCtrl->ShowInPlace(m_pParent && m_pParent->GetSafeHwnd() && IsVisible());
}

void CSTKControlEdit::SetRect(const win::RECT& rect) {
    // Taken before the window may be destroyed below, so that it can be put into the new one. It
    // is the user's text without the hint, which SetEditText works out afresh.
    const win::CString text = GetEditText();
    if (!m_pEditCtrl) {
        m_pEditCtrl = CreateEditCtrl();
        m_pEditCtrl->SetControl(this);
    }
    const win::HWND barWnd = m_pParent ? m_pParent->GetSafeHwnd() : nullptr;
    if (hasWindow()) {
        const win::HWND hwnd = m_pEditCtrl->GetSafeHwnd();
        // A window under another bar is destroyed and built anew instead of being reparented. With
        // no window left, the test for an equal rectangle below cannot stop the rebuild.
        if (win::GetParent(hwnd) != barWnd)
            m_pEditCtrl->DestroyWindow();
    }
    if (editRectSame(rect, m_rcControl) && hasWindow() && !m_bReposition)
        return;
    m_rcControl = rect;
    if (!barWnd) {
        m_bReposition = win::FALSE;
        return;
    }
    if (!hasWindow()) {
        // Created without WS_VISIBLE and with no size, so nothing shows until it has been placed.
        // If creation fails, the next SetRect tries again even with the same rectangle, because
        // the early return needs a window.
        if (!m_pEditCtrl->CreateEdit(win::WS_CHILD | win::ES_AUTOHSCROLL, win::RECT{0, 0, 0, 0}, m_pParent, 0)) {
            m_bReposition = win::FALSE;
            return;
        }
        if (!GetEnabled())
            win::EnableWindow(m_pEditCtrl->GetSafeHwnd(), win::FALSE);
        // The cache held the old window's text; the new one starts empty.
        m_bTextStale = win::TRUE;
        CSTKControlComboBoxAutoCompleteWnd::Reattach(m_pAutoComplete, m_pEditCtrl->GetSafeHwnd(),
                                                     m_dwShellAutoCompleteFlags);
    }
    m_pEditCtrl->ApplyBarFont(m_pParent);
    // A box that has the keyboard is left as it is, so a layout during typing disturbs neither its
    // text nor its hint state.
    if (win::GetFocus() != m_pEditCtrl->GetSafeHwnd())
        SetEditText(text);
    m_pEditCtrl->SetReadOnly(m_bReadOnly);
    // The spin buttons take 20 pixels on the right, the plain frame 3. For rect {0, 0, 150, 22}
    // and a label of 30 the edit starts at (34, 3), 16 high, and is 113 wide, or 96 with spin
    // buttons.
    const int right = m_bSpinButtons ? rect.right - 20 : rect.right - 3;
    m_pEditCtrl->MoveWindow(rect.left + m_nLabelWidth + 4, rect.top + 3, right - (rect.left + m_nLabelWidth + 4),
                            rect.bottom - 3 - (rect.top + 3), win::TRUE);
    ++m_nPlacements;
    updateWindowVisibility();
    m_bReposition = win::FALSE;
}

void CSTKControlEdit::SetParent(CSTKCommandBar* parent) {
    CSTKControl::SetParent(parent);
    if (!parent && hasWindow())
        m_pEditCtrl->DestroyWindow();
}

void CSTKControlEdit::SetHideFlags(win::DWORD flags) {
    if (flags == m_dwHideFlags)
        return;
    m_dwHideFlags = flags;
    updateWindowVisibility();
    DelayLayoutParent();
}

void CSTKControlEdit::OnCalcDynamicSize(win::DWORD mode) {
    // Only the docking flag is added or cleared. SetHideFlags returns at once when the set is
    // unchanged, so repeated size calculations do not ask for layout after layout.
    const win::DWORD flags = (mode & stkLayoutVertDock) ? (m_dwHideFlags | stkHideDockingPosition)
                                                        : (m_dwHideFlags & ~stkHideDockingPosition);
    SetHideFlags(flags);
}

void CSTKControlEdit::SetEnabled(int enabled) {
    if (enabled == m_bEnabled)
        return;
    CSTKControl::SetEnabled(enabled);
    if (hasWindow())
        win::EnableWindow(m_pEditCtrl->GetSafeHwnd(), GetEnabled() ? win::TRUE : win::FALSE);
}

void CSTKControlEdit::OnRemoved() {
    updateWindowVisibility();
    CSTKControl::OnRemoved();
}

win::BOOL CSTKControlEdit::OnSetSelected(int selected) {
    const win::BOOL changed = CSTKControl::OnSetSelected(selected);
    // Losing the selection gives up the keyboard too; an unfocused control returns from this call
    // at once.
    if (!selected)
        SetFocused(win::FALSE);
    if (hasWindow())
        win::InvalidateRect(m_pEditCtrl->GetSafeHwnd(), nullptr, win::TRUE);
    return changed;
}

void CSTKControlEdit::SetFocused(win::BOOL focused) {
    focused = focused ? win::TRUE : win::FALSE;
    if (focused == m_bFocused)
        return;
    // Set before the focus moves. Windows sends the focus messages inside win::SetFocus, and when
    // they lead back here through OnSetFocus or OnKillFocus the test above ends the second call,
    // so the counts change once.
    m_bFocused = focused;
    const win::HWND hwnd = hasWindow() ? m_pEditCtrl->GetSafeHwnd() : nullptr;
    if (focused) {
        if (hwnd && win::GetFocus() != hwnd)
            win::SetFocus(hwnd);
        if (m_pParent) {
            m_pParent->SetTrackingMode(win::TRUE, win::FALSE, win::FALSE);
            m_pParent->SetSelected(GetIndex());
        }
        // While the box holds the keyboard other bars do not follow the
        // mouse and a release outside leaves open popups open.
        ++editFocusCount();
        ++CSTKMouseManager::Instance().m_nLock;
        NotifySite(win::EN_SETFOCUS);
    } else {
        // Focus is handed back only if the box still has it; when it has already gone elsewhere,
        // it is not pulled away from there. Clearing m_hwndFocusBack lets the next OnSetFocus
        // record a new window.
        if (hwnd && win::GetFocus() == hwnd) {
            win::SetFocus(CSTKEdit::FocusBackWindow(m_hwndFocusBack, m_pParent));
        }
        m_hwndFocusBack = nullptr;
        --editFocusCount();
        --CSTKMouseManager::Instance().m_nLock;
        NotifySite(win::EN_KILLFOCUS);
    }
    RedrawParent(win::TRUE);
}

void CSTKControlEdit::OnSetFocus(win::CWnd* oldWnd) {
    if (m_bShowingHint) {
        // The hint leaves the box before the user can type behind it.
        m_bShowingHint = win::FALSE;
        if (hasWindow())
            m_pEditCtrl->SetTextQuietly(win::CString());
        m_strEditText = win::CString();
        m_bTextStale = win::FALSE;
    }
    // Escape puts this text back, see OnHookKeyDown.
    m_strTextBeforeFocus = GetEditText();
    // Recorded once for each spell of focus: a value already there stays until SetFocused clears
    // it.
    if (!m_hwndFocusBack)
        m_hwndFocusBack = CSTKEdit::FocusBackWindow(oldWnd ? oldWnd->GetSafeHwnd() : nullptr, m_pParent);
    if (m_pParent && m_pParent->GetPopuped() != -1)
        m_pParent->SetPopuped(-1);
    SetFocused(win::TRUE);
    if (m_pAutoComplete)
        m_pAutoComplete->SetupHooks(true);
}

void CSTKControlEdit::OnKillFocus() {
    if (m_pAutoComplete)
        m_pAutoComplete->SetupHooks(false);
    // Must come before SetEditText, which shows the hint only when m_bFocused is off.
    SetFocused(win::FALSE);
    if (!m_strEditHint.IsEmpty() && GetEditTextRaw().IsEmpty())
        SetEditText(win::CString());
}

void CSTKControlEdit::OnEditChanged() {
    // Whatever the user typed is the user's, even the hint's own words.
    m_bShowingHint = win::FALSE;
    NotifySite(win::EN_CHANGE);
}

// A hold of 2047 ms still steps by 1, 2048 ms by 5 and 5120 ms by 20. TrackSpinButton counts from
// the press or from the pointer's last crossing of the tracked area's edge.
int CSTKControlEdit::SpinStepForHeldTime(win::DWORD heldMs) {
    if (heldMs < 2048)
        return 1;
    if (heldMs < 5120)
        return 5;
    return 20;
}

void CSTKControlEdit::IncrementValue(int count, int direction) {
    if (count <= 0)
        return;
    direction = direction < 0 ? -1 : 1;
    STKNMUPDOWN_CONTROL record;
    record.code = direction > 0 ? STKN_SPINUP : STKN_SPINDOWN;
    record.iDelta = count * direction;
    // The site is asked first; a non-zero answer leaves the text as it is and sends no
    // STKN_SPINCHANGED.
    if (NotifySiteRecord(nullptr, record) != 0)
        return;
    // Big values stay within int: the step never wraps around.
    long long value = std::atoll(GetEditText()) + static_cast<long long>(count) * direction;
    // Moves on in the same direction to a multiple of the step: 7 with count 5 goes up to 12 and
    // on to 15, or down to 2 and on to 0. Text that does not start with a number counts as 0.
    while (value % count != 0)
        value += direction;
    // Comes back by whole steps, so the result stays a multiple: with count 5, 2147483650 is 3
    // over the limit and becomes 2147483645. The lower limit below mirrors this.
    if (value > 2147483647LL)
        value -= count * ((value - 2147483647LL + count - 1) / count);
    if (value < -2147483647LL - 1)
        value += count * ((-2147483647LL - 1 - value + count - 1) / count);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%lld", value);
    SetEditText(win::CString(buffer));
    NotifySite(STKN_SPINCHANGED);
}

// Answers 1 when the key was used here, 2 when it belongs to the edit window and 0 when this
// control lays no claim to it. The order of the tests matters: during a composition even Escape
// and Enter are the edit's, and an open drop-down comes before the control's own keys.
int CSTKControlEdit::OnHookKeyDown(win::UINT key, win::LPARAM keyData) {
    if (!m_bFocused || !hasWindow())
        return 0;
    if (m_pEditCtrl->IsComposing())
        return 2;
    // While the shell's drop-down shows, the moving keys are its.
    if (m_pAutoComplete && m_pAutoComplete->ForwardKey(key, keyData, win::GetKeyState(win::VK_MENU) < 0))
        return 1;
    if (key == win::VK_TAB || key == win::VK_RETURN)
        return 0;
    if (key == win::VK_ESCAPE) {
        // The text goes back while the control still counts as focused, so an empty one brings no
        // hint yet; OnKillFocus restores the hint once the window loses the keyboard.
        SetEditText(m_strTextBeforeFocus);
        SetFocused(win::FALSE);
        return m_pParent && m_pParent->GetPosition() == stkBarPopup ? 1 : 0;
    }
    const bool alt = (win::GetKeyState(win::VK_MENU) & 0x8000) != 0;
    const bool ctrl = (win::GetKeyState(win::VK_CONTROL) & 0x8000) != 0;
    // AltGr arrives as Ctrl+Alt, so characters typed with it are not taken for accelerators.
    if (alt && !ctrl) {
        CSTKCommandBars* bars = GetCommandBars();
        if (bars && bars->OnFrameAccel(key))
            return 1;
    }
    if (m_bSpinButtons && (key == win::VK_UP || key == win::VK_DOWN)) {
        IncrementValue(1, key == win::VK_UP ? 1 : -1);
        // The site's handlers ran inside IncrementValue and may have removed the window or moved
        // the focus, so both are tested again.
        if (hasWindow() && win::GetFocus() == m_pEditCtrl->GetSafeHwnd())
            m_pEditCtrl->SetSel(0, -1);
        return 1;
    }
    // Every other key is the edit's: navigation and editing keys must not
    // move the bar's selection.
    return 2;
}

void CSTKControlEdit::OnClick(win::BOOL keyboard, win::POINT point) {
    if (IsInCustomizeMode()) {
        CSTKControl::OnClick(keyboard, point);
        return;
    }
    const win::HWND hwnd = hasWindow() ? m_pEditCtrl->GetSafeHwnd() : nullptr;
    if (keyboard) {
        // The first keyboard activation takes the focus; one that finds the box already focused
        // executes the control.
        if (hwnd && win::GetFocus() == hwnd)
            OnExecute();
        else
            SetFocused(win::TRUE);
        return;
    }
    const win::RECT spin = GetSpinButtonsRect();
    // A click on the spin area ends here even when the control is disabled, and does not focus the
    // box.
    if (m_bSpinButtons && point.x >= spin.left && point.x < spin.right && point.y >= spin.top &&
        point.y < spin.bottom) {
        if (GetEnabled())
            TrackSpinButton(point);
        return;
    }
    SetFocused(win::TRUE);
}

void CSTKControlEdit::OnMouseMove(win::POINT point) {
    if (!m_bSpinButtons || !GetEnabled() || !m_bSelected)
        return;
    const win::RECT spin = GetSpinButtonsRect();
    const bool in = point.x >= spin.left && point.x < spin.right && point.y >= spin.top && point.y < spin.bottom;
    int want = m_bSelected;
    // m_bSelected also tells which part is hot: 3 is the upper spin half, 4 the lower and 1 the
    // control without a hot spin button. With spin from 0 to 22, y = 10 gives 3 and y = 11 gives
    // 4.
    if (in)
        want = point.y < (spin.top + spin.bottom) / 2 ? 3 : 4;
    else if (m_bSelected == 3 || m_bSelected == 4)
        want = 1;
    if (want == m_bSelected)
        return;
    m_bSelected = want;
    RedrawParent(win::FALSE);
}

// Steps once at the press, then runs its own message loop until the button is released, the
// capture is lost, the control leaves its bar or the program quits. The timer repeats the step
// after 530 ms and then every 100 ms.
void CSTKControlEdit::TrackSpinButton(win::POINT point) {
    if (!m_pParent || !m_pParent->GetSafeHwnd())
        return;
    CSTKCommandBar* bar = m_pParent;
    const win::HWND hwnd = bar->GetSafeHwnd();
    const win::RECT spin = GetSpinButtonsRect();
    const int middle = (spin.top + spin.bottom) / 2;
    const int direction = point.y < middle ? 1 : -1;
    // An up press tracks the upper half, a down press the whole area.
    const win::RECT tracked = direction > 0 ? win::RECT{spin.left, spin.top, spin.right, middle} : spin;
    bar->SetSelected(-1, 0);
    bar->SetSelected(m_nIndex, 0);
    // Site handlers and dispatched messages may drop the control during the loop; this reference
    // keeps the object alive until the InternalRelease at the end.
    InternalAddRef();
    m_bPressed = direction > 0 ? 3 : 4;
    m_bSelected = m_bPressed;
    RedrawParent(win::FALSE);
    IncrementValue(1, direction);

    win::SetCapture(hwnd);
    win::SetTimer(hwnd, kSpinTimer, 530, nullptr);
    win::DWORD start = win::GetTickCount();
    bool first = true;
    while (m_pParent && win::GetCapture() == hwnd) {
        win::MSG msg;
        if (!win::GetMessage(&msg, nullptr, 0, 0)) {
            // The loop has consumed WM_QUIT, so it is posted again for the outer message loop to
            // end as well.
            win::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == win::WM_LBUTTONUP)
            break;
        if (msg.message == win::WM_MOUSEMOVE && msg.hwnd == hwnd) {
            const win::POINT at{static_cast<short>(msg.lParam & 0xFFFF),
                                static_cast<short>((msg.lParam >> 16) & 0xFFFF)};
            const bool in =
                at.x >= tracked.left && at.x < tracked.right && at.y >= tracked.top && at.y < tracked.bottom;
            // Outside the tracked area m_bSelected is 0, which pauses the stepping. Each crossing
            // of the edge restarts the held time, so the step begins at 1 again.
            const int want = in ? m_bPressed : 0;
            if (want != m_bSelected) {
                m_bSelected = want;
                start = win::GetTickCount();
                RedrawParent(win::FALSE);
            }
            continue;
        }
        if (msg.message == win::WM_TIMER && msg.hwnd == hwnd && msg.wParam == kSpinTimer) {
            if (m_bSelected)
                IncrementValue(SpinStepForHeldTime(win::GetTickCount() - start), direction);
            if (first) {
                // Setting a timer with the same id replaces its interval and adds no second timer.
                win::SetTimer(hwnd, kSpinTimer, 100, nullptr);
                first = false;
            }
        }
        win::TranslateMessage(&msg);
        win::DispatchMessage(&msg);
    }
    // Messages dispatched above may have destroyed the bar's window.
    if (win::IsWindow(hwnd))
        win::KillTimer(hwnd, kSpinTimer);
    m_bPressed = 0;
    if (m_bSelected)
        m_bSelected = 1;
    if (win::GetCapture() == hwnd)
        win::ReleaseCapture();
    RedrawParent(win::FALSE);
    if (m_pParent && m_pParent->GetPosition() != stkBarPopup)
        m_pParent->SetTrackingMode(win::FALSE, win::TRUE, win::FALSE);
    // May delete the control, so no member can be touched after this.
    InternalRelease();
}

void CSTKControlEdit::Copy(const CSTKControl* source, win::BOOL recursive) {
    CSTKControl::Copy(source, recursive);
    const auto* edit = dynamic_cast<const CSTKControlEdit*>(source);
    if (!edit)
        return;
    // Assigned before SetEditText, which decides from it whether an empty text shows the hint.
    // GetEditText leaves out the source's own hint, so that never arrives as text.
    m_strEditHint = edit->m_strEditHint;
    SetEditText(edit->GetEditText());
    SetReadOnly(edit->m_bReadOnly);
    EnableShellAutoComplete(edit->m_dwShellAutoCompleteFlags);
    m_bSpinButtons = edit->m_bSpinButtons;
}

void CSTKControlEdit::EnableShellAutoComplete(win::DWORD flags) {
    // Kept for later windows: without one now, SetRect attaches with these flags when it creates
    // it.
    m_dwShellAutoCompleteFlags = flags;
    CSTKControlComboBoxAutoCompleteWnd::Reattach(m_pAutoComplete, hasWindow() ? m_pEditCtrl->GetSafeHwnd() : nullptr,
                                                 flags, m_bFocused != win::FALSE);
}

}  // namespace VNT
