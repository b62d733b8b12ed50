/*
 * Runs the windows that edit a report item in place: a text box over the caption, a popup list of
 * the item's constraints, and buttons beside the cell. Each is created once, then hidden and shown
 * again for later items. SetItemArgs ties them to the current item and holds references to its row
 * and record. Focus steers the end of an edit: the text box commits when focus leaves for a window
 * other than the control or its list, and the list closes when it loses focus. A list choice takes
 * effect in Apply, after the list and the text edit have ended.
 */
#include "toolkit/reportcontrol/control/ReportInplaceEdit.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Monitors.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/drawing/WindowClass.h"
#include "toolkit/reportcontrol/columns/ReportColumn.h"
#include "toolkit/reportcontrol/control/ReportControl.h"
#include "toolkit/reportcontrol/paint/ReportPaintManager.h"
#include "toolkit/reportcontrol/records/ReportRecord.h"
#include "toolkit/reportcontrol/records/ReportRecordItemKinds.h"
#include "toolkit/reportcontrol/rows/ReportRow.h"

#include <algorithm>
#include <string>

namespace VNT {

using win::BOOL;
using win::FALSE;
using win::LRESULT;
using win::HGDIOBJ;
using win::RECT;
using win::TRUE;

namespace {
constexpr win::LRESULT kInplaceWantAllKeys = 0x0004;
constexpr win::UINT kInplaceSetMargins = 0x00D3;
constexpr win::WPARAM kInplaceBothMargins = 0x0003;
}  // namespace

// Gives back the references to the row and record that the last SetItemArgs took.
CSTKReportInplaceControl::~CSTKReportInplaceControl() { CSTKReportInplaceControl::SetItemArgs(nullptr); }

// The reference held here keeps the record's memory valid, but the record may have left its list
// meanwhile. It then has no owning list and counts as gone.
BOOL CSTKReportInplaceControl::IsRecordLive() const { return m_pRecord && m_pRecord->GetRecords(); }

// Points the window at another item, or at none when args is null. The row and record are counted;
// the item and column are plain pointers.
void CSTKReportInplaceControl::SetItemArgs(const STK_REPORTRECORDITEM_ARGS* args) {
    CSTKReportRow* row = args ? args->pRow : nullptr;
    CSTKReportRecord* record = row ? row->GetRecord() : nullptr;
    // The new references are taken before the old ones are given up. Passing the same row again
    // could otherwise drop its last reference and destroy it while it is being stored.
    if (row)
        row->InternalAddRef();
    if (record)
        record->InternalAddRef();
    if (m_pRecord)
        m_pRecord->InternalRelease();
    if (m_args.pRow)
        m_args.pRow->InternalRelease();
    m_pRecord = record;
    if (args) {
        m_args.pControl = args->pControl;
        m_args.pRow = args->pRow;
        m_args.pColumn = args->pColumn;
        m_args.pItem = args->pItem;
        m_args.rcItem = args->rcItem;
    } else {
        m_args = STK_REPORTRECORDITEM_ARGS();
    }
}

win::CString CSTKReportInplaceEdit::GetText() const {
    if (!GetSafeHwnd())
        return win::CString();
    const int length = win::GetWindowTextLength(GetSafeHwnd());
    // One character more than the text holds, for the terminating null: a text of 5 needs a buffer
    // of 6. An empty or failed length still leaves room for the null.
    std::string buffer(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    win::GetWindowText(GetSafeHwnd(), buffer.data(), static_cast<int>(buffer.size()));
    return win::CString(buffer.c_str());
}

void CSTKReportInplaceEdit::SetEditText(const char* text) {
    // Marks the change as made by the code and not the user. While it is set, a loss of focus does
    // not commit the edit.
    m_bSetting = TRUE;
    if (GetSafeHwnd())
        SetWindowText(text);
    m_bSetting = FALSE;
}

// Needs an item in args, which is used without a test. Returns FALSE if the window cannot be
// created.
BOOL CSTKReportInplaceEdit::Open(const STK_REPORTRECORDITEM_ARGS& args) {
    SetItemArgs(&args);
    CSTKReportRecordItem* item = args.pItem;
    auto* textItem = dynamic_cast<CSTKReportRecordItemText*>(item);
    // A text item is edited by its stored value, other items by their caption. The string is kept
    // because Escape puts it back.
    m_strStart = textItem ? win::CString(textItem->GetValue()) : item->GetCaption(args.pColumn);
    RECT rect = args.rcItem;
    STK_REPORTRECORDITEM_ARGS captionArgs = args;
    item->GetCaptionRect(&captionArgs, rect);
    // Insets the box within the caption: a caption at 10 to 110 across and 20 to 38 down leaves 12
    // to 108 and 21 to 36, a box of 96 by 15.
    rect.top += 1;
    rect.left += 2;
    rect.right -= 2;
    rect.bottom -= 2;
    // The size of 1 by 1 is a placeholder; SetWindowPos below gives the real one.
    if (!GetSafeHwnd() && !Create(win::WS_CHILD | win::ES_AUTOHSCROLL, RECT{0, 0, 1, 1}, m_pControl, 0))
        return FALSE;
    SendMessage(win::WM_SETFONT,
                reinterpret_cast<win::WPARAM>(m_pControl->GetPaintManager()->GetTextFont()->GetSafeHandle()), FALSE);
    SetEditText(m_strStart);
    SendMessage(kInplaceSetMargins, kInplaceBothMargins, 0);
    if (rect.right > rect.left && rect.bottom > rect.top) {
        win::SetWindowPos(GetSafeHwnd(), nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                          win::SWP_NOZORDER | win::SWP_SHOWWINDOW | win::SWP_NOACTIVATE);
    } else {
        // A caption 4 pixels wide or less has no room left after the inset. The box is hidden, but
        // the focus still goes to it below.
        HideWindow();
    }
    win::SetFocus(GetSafeHwnd());
    return TRUE;
}

void CSTKReportInplaceEdit::HideWindow() {
    if (GetSafeHwnd() && IsWindowVisible())
        ShowWindow(win::SW_HIDE);
}

LRESULT CSTKReportInplaceEdit::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    // Keeps a dialog from taking Tab, Enter and Escape for itself before they reach the box.
    case win::WM_GETDLGCODE: return kInplaceWantAllKeys;
    case win::WM_MOUSEACTIVATE: return win::MA_NOACTIVATE;
    case win::WM_KEYDOWN:
        if (!m_args.pItem)
            break;
        if (wParam == static_cast<win::WPARAM>(win::VK_TAB)) {
            // Focus moves to the control first, which the WM_KILLFOCUS case lets pass without
            // committing. The control then gets the Tab as a character and handles it itself.
            win::SetFocus(m_pControl->GetSafeHwnd());
            m_pControl->SendMessage(win::WM_CHAR, win::VK_TAB, lParam);
            return 0;
        }
        if (wParam == static_cast<win::WPARAM>(win::VK_ESCAPE)) {
            // Escape works in two steps: the key press restores the starting text, and the WM_CHAR
            // that follows ends the edit. If "abc" was changed to "abcd", the edit ends with "abc"
            // again.
            SetEditText(m_strStart);
            return 0;
        }
        // Enter is held back here and ends the edit when its WM_CHAR arrives.
        if (wParam == static_cast<win::WPARAM>(win::VK_RETURN))
            return 0;
        break;
    case win::WM_CHAR:
        if (!m_args.pItem)
            break;
        // The Tab was passed on at the key press, but its character is still delivered to this
        // window and must not act a second time.
        if (wParam == static_cast<win::WPARAM>(win::VK_TAB))
            return 0;
        // Comparing characters with key codes works for these keys, as both are 13 for Enter and
        // 27 for Escape.
        if (wParam == static_cast<win::WPARAM>(win::VK_RETURN) || wParam == static_cast<win::WPARAM>(win::VK_ESCAPE)) {
            m_pControl->EditItem(nullptr);
            return 0;
        }
        break;
    case win::WM_SYSKEYDOWN:
        // Alt+Up or Alt+Down drop the item's list down.
        if (m_args.pItem &&
            (wParam == static_cast<win::WPARAM>(win::VK_DOWN) || wParam == static_cast<win::WPARAM>(win::VK_UP))) {
            // An in-place button goes before the list, which drops down if no button took the
            // press.
            if (!m_pControl->PressFirstInplaceButton())
                m_pControl->DropDownList();
            return 0;
        }
        break;
    case win::WM_KILLFOCUS: {
        // The base class handles the loss of focus first, since EditItem below may end the edit
        // and change this window's state.
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        // Focus leaving for anything but the control or its list commits
        // the edit.
        const win::HWND to = reinterpret_cast<win::HWND>(wParam);
        if (m_args.pItem && !m_bSetting && to != m_pControl->GetSafeHwnd() &&
            to != m_pControl->GetInplaceList()->GetSafeHwnd())
            m_pControl->EditItem(nullptr);
        return result;
    }
    default: break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

// The drop-down list.

void CSTKReportInplaceList::SetItemArgs(const STK_REPORTRECORDITEM_ARGS* args) {
    m_bApplying = FALSE;
    m_strTyped.clear();
    m_dwLastTyped = 0;
    CSTKReportInplaceControl::SetItemArgs(args);
}

BOOL CSTKReportInplaceList::IsOpen() const { return GetSafeHwnd() && IsWindowVisible() && m_args.pItem; }

// Fills and shows the list for one item. Returns FALSE without opening if there are no
// constraints, no item or no control window.
BOOL CSTKReportInplaceList::Open(const STK_REPORTRECORDITEM_ARGS& args, CSTKReportRecordItemConstraints* constraints) {
    if (!constraints || constraints->GetCount() == 0 || !args.pItem || !m_pControl->GetSafeHwnd())
        return FALSE;
    SetItemArgs(&args);
    // Held without a reference; close() clears it again.
    m_pConstraints = constraints;
    if (!GetSafeHwnd()) {
        win::RegisterControlClasses();
        if (!CreateEx(win::WS_EX_TOOLWINDOW | win::WS_EX_TOPMOST, "LISTBOX", nullptr,
                      win::WS_POPUP | win::WS_BORDER | win::WS_VSCROLL | win::LBS_NOTIFY, 0, 0, 10, 10,
                      m_pControl->GetSafeHwnd(), nullptr))
            return FALSE;
    }
    SendMessage(win::WM_SETFONT,
                reinterpret_cast<win::WPARAM>(m_pControl->GetPaintManager()->GetTextFont()->GetSafeHandle()), FALSE);
    ResetContent();
    // The list is at least as wide as the cell and grows to its widest entry.
    int width = args.rcItem.right - args.rcItem.left + 1;
    const win::CString caption = args.pItem->GetCaption(args.pColumn);
    STK_REPORTRECORDITEM_ARGS query = args;
    const int selectedData = args.pItem->GetSelectedConstraintData(&query);
    int selected = -1;
    {
        // The text is measured with the font the list draws in, which has to be selected into the
        // device context by hand.
        win::HDC dc = win::GetDC(GetSafeHwnd());
        win::HGDIOBJ old = win::SelectObject(dc, m_pControl->GetPaintManager()->GetTextFont()->GetSafeHandle());
        for (int i = 0; i < constraints->GetCount(); ++i) {
            CSTKReportRecordItemConstraint* constraint = constraints->GetAt(i);
            const int entry = AddString(constraint->m_strConstraint);
            // Each entry carries its index among the constraints. Apply looks the constraint up by
            // this number and not by the entry's place in the list.
            SetItemData(entry, static_cast<win::ULONG_PTR>(i));
            win::SIZE size{};
            win::GetTextExtentPoint32(dc, constraint->m_strConstraint, constraint->m_strConstraint.GetLength(), &size);
            // Leaves room for a scroll bar beside the text: with text 120 wide and a scroll bar of
            // 17, the entry needs 141.
            const int needed = size.cx + win::GetSystemMetrics(win::SM_CXVSCROLL) + 4;
            width = std::max(width, needed);
            // Matches by the item's constraint data, or by caption when that is -1. The first
            // match is selected; with no match, -1 leaves the list without a selection.
            const bool match = selectedData != -1 ? static_cast<int>(constraint->m_dwData) == selectedData
                                                  : constraint->m_strConstraint == caption;
            if (match && selected < 0)
                selected = entry;
        }
        win::SelectObject(dc, old);
        win::ReleaseDC(GetSafeHwnd(), dc);
    }
    SetCurSel(selected);
    const int rows = std::min(GetCount(), kSTKInplaceListRows);
    // The 2 covers the border's top and bottom, so 5 rows of 16 make 82. The lower limit of 1 also
    // catches the negative result of a failed height query.
    const int height = rows * std::max(GetItemHeight(0), 1) + 2;
    // Below the item, its right edges with the item's; above the item when
    // it would pass the bottom of the work area from its lower half.
    win::RECT item = args.rcItem;
    win::POINT topLeft{item.left, item.top}, bottomRight{item.right, item.bottom};
    win::ClientToScreen(m_pControl->GetSafeHwnd(), &topLeft);
    win::ClientToScreen(m_pControl->GetSafeHwnd(), &bottomRight);
    win::RECT screenItem{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    win::RECT work{0, 0, win::GetSystemMetrics(win::SM_CXSCREEN), win::GetSystemMetrics(win::SM_CYSCREEN)};
    win::MONITORINFO info{};
    if (win::GetMonitorInfo(win::MonitorFromRect(&screenItem, win::MONITOR_DEFAULTTONEAREST), &info))
        work = info.rcWork;
    int x = screenItem.right - width, y = screenItem.bottom;
    // With a work area of 0 to 1040 and an item at 1000 to 1018, a list of 82 would reach 1100.
    // Since 1000 lies below the middle at 520, it opens upwards at 1000 - 82 = 918.
    if (y + height > work.bottom && screenItem.top > (work.top + work.bottom) / 2)
        y = screenItem.top - height;
    // The left limit is applied last, so a list wider than the work area loses its right side and
    // not its left. An item ending at 50 with a list 141 wide gives -91, which becomes 0 on a work
    // area that starts there.
    x = std::max(static_cast<int>(work.left), std::min(x, static_cast<int>(work.right) - width));
    win::SetWindowPos(GetSafeHwnd(), win::HWND_TOPMOST, x, y, width, height,
                      win::SWP_SHOWWINDOW | win::SWP_NOACTIVATE | win::SWP_NOOWNERZORDER);
    // The text box loses focus here, but it recognises this window as the list and keeps its edit
    // open.
    win::SetFocus(GetSafeHwnd());
    win::SetCapture(GetSafeHwnd());
    return TRUE;
}

// Hides the window and lets go of the item, changing no value. The window itself stays for the
// next Open, and calling this on a closed list does no harm.
void CSTKReportInplaceList::close() {
    if (GetSafeHwnd()) {
        if (win::GetCapture() == GetSafeHwnd())
            win::ReleaseCapture();
        if (IsWindowVisible())
            ShowWindow(win::SW_HIDE);
    }
    m_pConstraints = nullptr;
    SetItemArgs(nullptr);
}

// Takes the selected entry into the item. With nothing selected it still closes the list and ends
// the edit, but changes no value.
void CSTKReportInplaceList::Apply() {
    if (!m_args.pItem)
        return;
    // Hiding the list can take its focus away, and this keeps WM_KILLFOCUS from closing it a
    // second time. close() resets it through SetItemArgs.
    m_bApplying = TRUE;
    const int entry = GetCurSel();
    CSTKReportRecordItemConstraint* constraint =
        entry >= 0 && m_pConstraints ? m_pConstraints->GetAt(static_cast<int>(GetItemData(entry))) : nullptr;
    // close() clears the arguments, the record and the constraints and drops their references.
    // Whatever is needed afterwards is copied, tested and referenced beforehand.
    STK_REPORTRECORDITEM_ARGS args = m_args;
    CSTKReportRecord* record = m_pRecord;
    const BOOL live = IsRecordLive();
    if (record)
        record->InternalAddRef();
    if (args.pRow)
        args.pRow->InternalAddRef();
    close();
    // The edit box's own text is stale now: its edit ends unapplied.
    m_pControl->EndEdit(FALSE);
    if (constraint && live) {
        // The item changes first, so the owner sees the new value when it is notified.
        args.pItem->OnConstraintChanged(&args, constraint);
        m_pControl->RequestRedraw();
        m_pControl->NotifyItem(args.pRow, args.pItem, args.pColumn, kSTKReportNotifyValueChanged, nullptr, -1);
    }
    if (args.pRow)
        args.pRow->InternalRelease();
    if (record)
        record->InternalRelease();
    win::SetFocus(m_pControl->GetSafeHwnd());
}

void CSTKReportInplaceList::Cancel() {
    close();
    // An edit still open beneath the list gets the focus back, so typing can go on; otherwise the
    // control does.
    if (m_pControl->GetInplaceEdit()->GetSafeHwnd() && m_pControl->GetInplaceEdit()->IsWindowVisible())
        win::SetFocus(m_pControl->GetInplaceEdit()->GetSafeHwnd());
    else
        win::SetFocus(m_pControl->GetSafeHwnd());
}

// Tells the owner which item the selection moved for. The item's value stays as it is until Apply.
void CSTKReportInplaceList::OnEntrySelected(int index) {
    if (!m_pConstraints || index < 0 || index >= GetCount())
        return;
    STK_REPORTRECORDITEM_ARGS args = m_args;
    m_pControl->NotifyItem(args.pRow, args.pItem, args.pColumn, kSTKReportNotifyConstraintChosen, nullptr, -1);
}

void CSTKReportInplaceList::typeAhead(char ch) {
    const win::DWORD now = win::GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32
    // milliseconds.
    if (now - m_dwLastTyped > kSTKInplaceListTypeResetMs)
        m_strTyped.clear();
    m_dwLastTyped = now;
    m_strTyped += ch;
    const int current = GetCurSel();
    // From the current entry on, then once more from the first.
    int found = FindString(current >= 0 ? current - 1 : -1, m_strTyped.c_str());
    if (found < 0 && current > 0)
        found = FindString(-1, m_strTyped.c_str());
    if (found >= 0 && found != current) {
        // Setting the selection from code sends no notification of its own, hence the call that
        // follows.
        SetCurSel(found);
        OnEntrySelected(found);
    }
}

LRESULT CSTKReportInplaceList::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    switch (message) {
    case win::WM_MOUSEACTIVATE: return win::MA_NOACTIVATE;
    case win::WM_CHAR:
        // Printable characters go to typeAhead and the rest are dropped. None reach the list box,
        // whose own search by letter would compete with this one.
        if (wParam >= 0x20 && wParam < 0x100) {
            typeAhead(static_cast<char>(wParam));
            return 0;
        }
        return 0;
    case win::WM_KEYDOWN:
        switch (static_cast<int>(wParam)) {
        case win::VK_RETURN:
        case win::VK_F4: Apply(); return 0;
        case win::VK_ESCAPE: Cancel(); return 0;
        case win::VK_PRIOR:
        case win::VK_NEXT:
        case win::VK_END:
        case win::VK_HOME:
        case win::VK_UP:
        case win::VK_DOWN: {
            // Moving with the keys ends the typed prefix, so the next letter starts a new search.
            m_strTyped.clear();
            const int before = GetCurSel();
            // The list box moves the selection itself. Comparing before and after avoids a
            // notification when it was already at the end.
            const LRESULT result = CListBox::WindowProc(message, wParam, lParam);
            if (GetCurSel() != before)
                OnEntrySelected(GetCurSel());
            return result;
        }
        default: break;
        }
        break;
    case win::WM_SYSKEYDOWN:
        if (wParam == static_cast<win::WPARAM>(win::VK_DOWN) || wParam == static_cast<win::WPARAM>(win::VK_UP)) {
            // Alt+Up and Alt+Down, which open the list from the text box, here accept its
            // selection.
            Apply();
            return 0;
        }
        break;
    case win::WM_LBUTTONDOWN:
    case win::WM_RBUTTONDOWN:
    case win::WM_MBUTTONDOWN: {
        // The list holds the mouse: a press outside closes it, and goes
        // nowhere else.
        win::RECT client{};
        GetClientRect(&client);
        // The casts keep the sign, because a captured press left of or above the list has negative
        // coordinates: 0xFFFB is -5, not 65531.
        const win::POINT p{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
        if (!(p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom)) {
            Cancel();
            return 0;
        }
        break;
    }
    case win::WM_LBUTTONUP: {
        // The list box settles its selection first, so Apply reads the entry under the pointer. A
        // release outside the list leaves it open.
        const LRESULT result = CListBox::WindowProc(message, wParam, lParam);
        win::RECT client{};
        GetClientRect(&client);
        const win::POINT p{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
        if (p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom)
            Apply();
        return result;
    }
    case win::WM_KILLFOCUS: {
        const LRESULT result = CListBox::WindowProc(message, wParam, lParam);
        // Without an item the list is already closed, and during Apply the closing is under way.
        if (m_args.pItem && !m_bApplying)
            close();
        return result;
    }
    default: break;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}

// In-place buttons.

namespace {

constexpr const char* kInplaceButtonClass = "STKReportInplaceButton";

}  // namespace

// Places one button next to the running rectangle and widens that rectangle by it, so that
// successive calls line buttons up side by side. Returns FALSE if the window cannot be created.
BOOL CSTKReportInplaceButton::Create(const STK_REPORTRECORDITEM_ARGS& args, RECT& running, int id, BOOL inside,
                                     int width) {
    m_nID = id;
    m_bInside = inside;
    m_nWidth = std::max(width, 1);
    m_bPressed = m_bHot = FALSE;
    SetItemArgs(&args);
    RECT r = running;
    if (inside) {
        // These buttons stack leftwards. With running at 80 to 100 and a width of 16, the first
        // takes 64 to 80 and the next 48 to 64.
        r.right = running.left;
        r.left = r.right - m_nWidth;
        running.left = r.left;
    } else {
        // The others stack rightwards: after 100 to 116, the next one starts at 116.
        r.left = running.right;
        r.right = r.left + m_nWidth;
        running.right = r.right;
    }
    if (!GetSafeHwnd()) {
        STKRegisterWindowClass(nullptr, kInplaceButtonClass, 0);
        if (!CWnd::Create(kInplaceButtonClass, "", win::WS_CHILD, r, m_pControl, 0xFFFF))
            return FALSE;
    }
    win::SetWindowPos(GetSafeHwnd(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                      win::SWP_NOZORDER | win::SWP_NOACTIVATE | win::SWP_SHOWWINDOW);
    // A reused window may keep its old place and size, in which case moving it would not repaint
    // it for the new item.
    win::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
    return TRUE;
}

// Ends the button's use for an item without destroying the window, which a later Create shows
// again.
void CSTKReportInplaceButton::Release() {
    SetItemArgs(nullptr);
    m_bPressed = m_bHot = FALSE;
    if (GetSafeHwnd()) {
        if (win::GetCapture() == GetSafeHwnd())
            win::ReleaseCapture();
        ShowWindow(win::SW_HIDE);
    }
}

BOOL CSTKReportInplaceButton::OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, LRESULT* result) {
    switch (message) {
    // Reports the background as erased, so Windows does not clear it before WM_PAINT and cause
    // flicker.
    case win::WM_ERASEBKGND: *result = 1; return TRUE;
    case win::WM_PAINT: {
        win::CPaintDC dc(this);
        m_pControl->GetPaintManager()->DrawInplaceButton(&dc, this);
        *result = 0;
        return TRUE;
    }
    case win::WM_LBUTTONDOWN:
        m_bPressed = m_bHot = TRUE;
        win::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
        // The owner may end the edit while it hears of the press: the
        // button stays (hidden) until the control goes.
        m_pControl->OnInplaceButtonDown(this);
        *result = 0;
        return TRUE;
    // The action belongs to the press; the release just takes back the pressed look.
    case win::WM_LBUTTONUP:
        m_bPressed = FALSE;
        if (GetSafeHwnd())
            win::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
        *result = 0;
        return TRUE;
    default: break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

}  // namespace VNT
