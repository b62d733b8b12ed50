/*
 * Builds a combo box from two other controls: a LISTBOX that holds the items and the selection,
 * and an EDIT for the text in the kinds that have one. handle takes the window's messages and
 * leaves the CB_ ones to handleComboMessage, which passes many straight to the list. A selection
 * change goes to the list first, and showSelection then copies it to the field. openList and
 * closeList bound the dropped phase, in which the combo holds the capture and onMouse works out
 * what the pointer is over. editSubclass gives the combo the edit's keys and focus changes.
 */
#include "platform/comctl/combobox/ComboBox.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/combobox/ComboBoxMessages.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/BandRegion.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <type_traits>

namespace win {

namespace {

constexpr DWORD kComboTypeAheadMs = 1000;

// Holds what the list and edit don't know themselves. Item count and current selection are not
// kept here but asked of the list each time, so they cannot go stale.
struct ComboState {
    HWND hwnd = nullptr;
    int busy = 0;
    bool dead = false;
    HWND edit = nullptr;
    HWND list = nullptr;
    WNDPROC editProc = nullptr;  // the edit's own procedure, under ours
    HFONT font = nullptr;        // the caller's, never deleted here
    // Without the 6 pixels of border that fieldHeight(st) adds. It is set by CB_SETITEMHEIGHT with
    // index -1 or by measureField.
    int fieldHeight = 0;         // 0: from the font
    int minVisible = 30;
    // A lower limit: the list is never narrower than the combo, and 0 means as wide as the combo.
    int droppedWidth = 0;
    bool dropped = false;
    bool focused = false;
    bool pressOnCombo = false;  // the press that opened the list is still down
    bool settingText = false;   // the edit's change is the combo's own, not the user's
    // The selection to go back to when the list closes unchosen, or -1 for none. It is also what a
    // mouse choice is compared with.
    int selAtDrop = -1;
    std::string typed;
    DWORD typedAt = 0;
};

DWORD comboStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE)); }
// The kind is a number in the low two bits, and CBS_DROPDOWNLIST (3) contains the bits of both
// others. Compare it with ==; don't test single bits.
DWORD kind(const ComboState& st) { return comboStyle(st.hwnd) & 3; }
bool hasButton(const ComboState& st) { return kind(st) != CBS_SIMPLE; }
bool comboOwnerDrawn(const ComboState& st) {
    return (comboStyle(st.hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
}

// Runs the parent's handler before it returns. That handler may refill the list or destroy the
// combo, so callers read the list again or test st.dead afterwards.
void notify(const ComboState& st, WORD code) {
    HWND parent = GetParent(st.hwnd);
    if (parent)
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(st.hwnd), code), reinterpret_cast<LPARAM>(st.hwnd));
}

HFONT fontOf(const ComboState& st) { return st.font ? st.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// A fresh device context has the system font, so the combo's own is selected for measuring and the
// old one put back before release.
int textHeight(const ComboState& st) {
    HDC dc = GetDC(st.hwnd);
    HGDIOBJ old = SelectObject(dc, fontOf(st));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(st.hwnd, dc);
    return tm.tmHeight;
}

// A set height of 20 gives a field of 26; a font 13 high gives 21. getItemHeight subtracts the
// same 6, so both places must change together.
int fieldHeight(const ComboState& st) { return st.fieldHeight > 0 ? st.fieldHeight + 6 : textHeight(st) + 8; }

int count(const ComboState& st) { return static_cast<int>(SendMessage(st.list, LB_GETCOUNT, 0, 0)); }
int cursel(const ComboState& st) { return static_cast<int>(SendMessage(st.list, LB_GETCURSEL, 0, 0)); }

// The extra byte is for the terminating null, which the resize then cuts off. LB_ERR is negative,
// so an index without an item gives an empty string, just as an empty item does.
std::string itemText(const ComboState& st, int index) {
    const LRESULT n = SendMessage(st.list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (n <= 0)
        return std::string();
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    const LRESULT got =
        SendMessage(st.list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

// In a client area 100 by 21 with scroll bars 17 wide, the button is 81 to 98 across and 2 to 19
// down, inside the 2 pixel sunken edge.
RECT buttonRect(const ComboState& st) {
    RECT r{};
    GetClientRect(st.hwnd, &r);
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    return RECT{r.right - 2 - w, 2, r.right - 2, std::min<int>(r.bottom, fieldHeight(st)) - 2};
}

RECT fieldRect(const ComboState& st) {
    RECT r{};
    GetClientRect(st.hwnd, &r);
    RECT f{2, 2, r.right - 2, std::min<int>(r.bottom, fieldHeight(st)) - 2};
    if (hasButton(st))
        f.right = buttonRect(st).left;
    return f;
}

// The edit sits one pixel inside the field. A simple combo's list takes the height that is left:
// 99 for a client height of 120 and a field of 21, and 0 if the combo is shorter than its field. A
// dropped list is placed by openList instead.
void layout(ComboState& st) {
    RECT client{};
    GetClientRect(st.hwnd, &client);
    const RECT f = fieldRect(st);
    if (st.edit)
        SetWindowPos(st.edit, nullptr, f.left + 1, f.top + 1, f.right - f.left - 2, f.bottom - f.top - 2,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    if (kind(st) == CBS_SIMPLE)
        SetWindowPos(st.list, nullptr, 0, fieldHeight(st), client.right, std::max(0, client.bottom - fieldHeight(st)),
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

// A combo with a button is as tall as its field (the list drops below it);
// a simple combo keeps its height. Then the children follow.
void fitToField(ComboState& st) {
    if (kind(st) != CBS_SIMPLE) {
        RECT r{};
        GetWindowRect(st.hwnd, &r);
        SetWindowPos(st.hwnd, nullptr, 0, 0, r.right - r.left, fieldHeight(st),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Needed even after the resize above: if the size did not change there is no WM_SIZE, yet the
    // field inside may have. WM_SIZE itself calls only layout, so resizing here does not loop.
    layout(st);
}

// Shows the selected item in the field (the edit's text, selected).
void showSelection(ComboState& st) {
    const int sel = cursel(st);
    if (st.edit) {
        const std::string text = sel >= 0 ? itemText(st, sel) : std::string();
        // The edit reports the new text while SetWindowText is still running. The flag makes
        // onCommand drop those reports, so the parent does not take them for typing.
        st.settingText = true;
        SetWindowText(st.edit, text.c_str());
        st.settingText = false;
        SendMessage(st.edit, EM_SETSEL, 0, -1);
    }
    InvalidateRect(st.hwnd, nullptr, FALSE);
}

// Limits the index to the items: with 5 items, 7 becomes 4 and -2 becomes 0. A move past either
// end thus finds the selection unchanged and returns without a notification. An empty list has no
// valid index and is left first.
void select(ComboState& st, int index, bool byUser) {
    const int n = count(st);
    if (n <= 0)
        return;
    index = std::max(0, std::min(index, n - 1));
    if (index == cursel(st))
        return;
    SendMessage(st.list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    showSelection(st);
    if (byUser)
        notify(st, CBN_SELCHANGE);
}

// Falls back to the whole screen when the work area can't be had or is empty.
RECT comboWorkArea() {
    RECT work{};
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0) || isRectEmpty(work))
        work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return work;
}

RECT droppedRect(const ComboState& st) {
    RECT combo{};
    GetWindowRect(st.hwnd, &combo);
    const int rowH = std::max(1, static_cast<int>(SendMessage(st.list, LB_GETITEMHEIGHT, 0, 0)));
    const int rows = std::max(1, std::min(count(st), st.minVisible));
    // An empty list still shows one row, and the 2 is for the border above and below. 50 items of
    // height 13 with minVisible 30 give 30 * 13 + 2 = 392.
    const int height = rows * rowH + 2;
    const int width = std::max<int>(combo.right - combo.left, st.droppedWidth);
    const RECT work = comboWorkArea();
    int top = combo.bottom;
    // The list goes above only if it does not fit below and does fit above. For a combo from 900
    // to 921, a work area from 0 to 1040 and a height of 392, 1313 is too low and 508 fits, so top
    // is 508. If neither side fits, it stays below.
    if (top + height > work.bottom && combo.top - height >= work.top)
        top = combo.top - height;
    return RECT{combo.left, top, combo.left + width, top + height};
}

void openList(ComboState& st) {
    if (st.dropped || !hasButton(st))
        return;
    // Sent before anything is measured, because programs commonly fill the list in answer to it.
    // Selection and size are read afterwards for that reason.
    notify(st, CBN_DROPDOWN);
    // The parent may have destroyed the combo or opened the list itself while handling the
    // notification.
    if (st.dead || st.dropped)
        return;
    st.selAtDrop = cursel(st);
    const RECT r = droppedRect(st);
    SetWindowPos(st.list, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Selecting the same item again makes the list scroll it into view at the size it has now.
    if (st.selAtDrop >= 0)
        SendMessage(st.list, LB_SETCURSEL, static_cast<WPARAM>(st.selAtDrop), 0);
    st.dropped = true;
    SetCapture(st.hwnd);
    InvalidateRect(st.hwnd, nullptr, FALSE);
}

// chosen keeps the list's present selection; otherwise the one from opening comes back.
// CBN_SELCHANGE is not sent here: callers that made a change have sent it already. On a closed
// list the call does nothing, so callers need not ask first.
void closeList(ComboState& st, bool chosen) {
    if (!st.dropped)
        return;
    // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED, and
    // onCaptureChanged would otherwise close the list a second time, as not chosen.
    st.dropped = false;
    st.pressOnCombo = false;
    if (GetCapture() == st.hwnd)
        ReleaseCapture();
    ShowWindow(st.list, SW_HIDE);
    // Moving the mouse over the list changes its selection without telling anyone, so it may
    // differ from selAtDrop even though the user chose nothing.
    if (!chosen && cursel(st) != st.selAtDrop) {
        SendMessage(st.list, LB_SETCURSEL, static_cast<WPARAM>(st.selAtDrop), 0);
        showSelection(st);
    }
    InvalidateRect(st.hwnd, nullptr, FALSE);
    notify(st, chosen ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (!st.dead)
        notify(st, CBN_CLOSEUP);
}

// Closing this way keeps the current selection and counts as chosen, unlike Escape.
void toggle(ComboState& st) {
    if (st.dropped)
        closeList(st, true);
    else
        openList(st);
}

// One row less than the list shows, so a row stays in sight from page to page: 30 rows move by 29.
// At least 1, also for an empty list.
int pageRows(const ComboState& st) { return std::max(1, std::min(count(st), st.minVisible) - 1); }

// Keys the combo (or its edit) handles; false leaves the key to the window.
bool onKey(ComboState& st, UINT message, WPARAM vk) {
    // A key pressed with Alt arrives as WM_SYSKEYDOWN. Alt+F4 and other Alt keys not handled here
    // return false and keep their usual meaning.
    const bool alt = message == WM_SYSKEYDOWN;
    if (vk == VK_F4 && !alt) {
        toggle(st);
        return true;
    }
    if (alt && (vk == VK_DOWN || vk == VK_UP)) {
        toggle(st);
        return true;
    }
    if (alt)
        return false;
    // Enter and Escape are taken only while the list is dropped. Otherwise they fall through to
    // the default case and stay free for the window.
    if (st.dropped && vk == VK_RETURN) {
        closeList(st, true);
        return true;
    }
    if (st.dropped && vk == VK_ESCAPE) {
        closeList(st, false);
        return true;
    }
    // With nothing selected, sel is -1 and the arrow and page keys all pick item 0. Steps past an
    // end are cut back by select.
    const int sel = cursel(st);
    switch (vk) {
    case VK_DOWN: select(st, sel < 0 ? 0 : sel + 1, true); return true;
    case VK_UP: select(st, sel < 0 ? 0 : sel - 1, true); return true;
    case VK_NEXT: select(st, sel < 0 ? 0 : sel + pageRows(st), true); return true;
    case VK_PRIOR: select(st, sel < 0 ? 0 : sel - pageRows(st), true); return true;
    // Where there is an edit, Home and End belong to its caret, so they are handed back.
    case VK_HOME:
        if (st.edit)
            return false;
        select(st, 0, true);
        return true;
    case VK_END:
        if (st.edit)
            return false;
        select(st, count(st) - 1, true);
        return true;
    default: return false;
    }
}

void typeAhead(ComboState& st, char c) {
    // Control characters such as Enter, Tab and Escape arrive here as well and must not become
    // part of the prefix.
    if (static_cast<unsigned char>(c) < 0x20)
        return;
    const DWORD now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps around to 0.
    if (now - st.typedAt > kComboTypeAheadMs)
        st.typed.clear();
    st.typedAt = now;
    st.typed.push_back(c);
    const int sel = cursel(st);
    // One letter moves on from the selection; more letters refine it.
    const int from = st.typed.size() == 1 ? sel : sel - 1;
    // LB_FINDSTRING begins after the index it is given and wraps at the end. With item 4 selected,
    // a first letter passes 4 and looks from item 5; a second passes 3 and looks from item 4, so
    // the present item may still match. Without a match the selection stays.
    const LRESULT found =
        SendMessage(st.list, LB_FINDSTRING, static_cast<WPARAM>(from), reinterpret_cast<LPARAM>(st.typed.c_str()));
    if (found >= 0)
        select(st, static_cast<int>(found), true);
}

// The list item under a point of the combo's client area, or -1.
int listItemAt(const ComboState& st, POINT client) {
    // The combo holds the capture, so the point is relative to the combo even when the pointer is
    // over the list. It goes to screen coordinates and from there to the list's own.
    POINT p = client;
    ClientToScreen(st.hwnd, &p);
    RECT lr{};
    GetWindowRect(st.list, &lr);
    // Tested first because LB_ITEMFROMPOINT answers with the nearest item even for a point
    // outside. A nonzero high word in its answer marks a point that is on no item.
    if (!ptInRect(lr, p))
        return -1;
    ScreenToClient(st.list, &p);
    const LRESULT hit = SendMessage(st.list, LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y));
    return HIWORD(hit) ? -1 : static_cast<int>(LOWORD(hit));
}

bool onCombo(const ComboState& st, POINT client) {
    RECT r{};
    GetClientRect(st.hwnd, &r);
    return ptInRect(r, client);
}

void onMouse(ComboState& st, UINT message, POINT pt) {
    if (!st.dropped) {
        if (message != WM_LBUTTONDOWN && message != WM_LBUTTONDBLCLK)
            return;
        if (!hasButton(st))
            return;
        // In a CBS_DROPDOWN combo only the button opens the list; in a CBS_DROPDOWNLIST a press
        // anywhere on it does.
        if (kind(st) == CBS_DROPDOWN && !ptInRect(buttonRect(st), pt))
            return;
        // Focus moves before the list opens, so the parent gets CBN_SETFOCUS ahead of
        // CBN_DROPDOWN.
        if (!st.edit)
            SetFocus(st.hwnd);
        else if (GetFocus() != st.edit)
            SetFocus(st.edit);
        openList(st);
        st.pressOnCombo = st.dropped;
        return;
    }
    const int item = listItemAt(st, pt);
    switch (message) {
    // Tracking changes only the list's selection. The field stays as it was and no CBN_SELCHANGE
    // is sent until the release.
    case WM_MOUSEMOVE:
        if (item >= 0)
            SendMessage(st.list, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A press on an item waits for its release. A press on the combo closes the list and keeps
        // the selection, and one anywhere else cancels.
        if (item >= 0 || onCombo(st, pt)) {
            if (item < 0)
                closeList(st, true);
            return;
        }
        closeList(st, false);
        return;
    case WM_LBUTTONUP:
        // Releasing elsewhere leaves the list open. This lets the click that opened it end over
        // the combo without closing it again.
        if (item >= 0) {
            // Compared with selAtDrop, not with the current selection, because tracking has
            // already moved that to the item under the pointer.
            const bool changed = item != st.selAtDrop;
            SendMessage(st.list, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
            showSelection(st);
            if (changed)
                notify(st, CBN_SELCHANGE);
            if (!st.dead)
                closeList(st, true);
        }
        st.pressOnCombo = false;
        return;
    default: return;
    }
}

// Draws the frame, the field and the button. With an edit there is no more to do, as the edit
// paints the text; a CBS_DROPDOWNLIST draws its selected item here or has the parent draw it.
void paint(ComboState& st, HDC dc) {
    RECT client{};
    GetClientRect(st.hwnd, &client);
    // Only as tall as the field, since a simple combo's list lies below it.
    RECT frame{0, 0, client.right, std::min<int>(client.bottom, fieldHeight(st))};
    HBRUSH background =
        askParentColors(st.hwnd, dc, kind(st) == CBS_DROPDOWNLIST ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    const bool enabled = IsWindowEnabled(st.hwnd) != FALSE;
    RECT f = fieldRect(st);
    FillRect(dc, &f, background ? background : GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_3DFACE));
    DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT);
    if (hasButton(st)) {
        RECT b = buttonRect(st);
        DrawFrameControl(dc, &b, DFC_SCROLL,
                         DFCS_SCROLLCOMBOBOX | (st.dropped ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
    }
    if (kind(st) != CBS_DROPDOWNLIST)
        return;
    const int sel = cursel(st);
    // While the list is open it shows the selection itself, so the field drops its highlight.
    const bool highlight = st.focused && !st.dropped;
    RECT inner{f.left + 1, f.top + 1, f.right - 1, f.bottom - 1};
    if (comboOwnerDrawn(st)) {
        HWND parent = GetParent(st.hwnd);
        DRAWITEMSTRUCT d;
        d.CtlType = ODT_COMBOBOX;
        d.CtlID = static_cast<UINT>(GetDlgCtrlID(st.hwnd));
        // With no selection the -1 becomes the largest UINT, and itemData is 0.
        d.itemID = static_cast<UINT>(sel);
        d.itemAction = ODA_DRAWENTIRE;
        d.itemState = ODS_COMBOBOXEDIT | (highlight ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
        d.hwndItem = st.hwnd;
        d.hDC = dc;
        d.rcItem = inner;
        d.itemData =
            sel >= 0 ? static_cast<ULONG_PTR>(SendMessage(st.list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0)) : 0;
        if (parent)
            SendMessage(parent, WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
        return;
    }
    if (highlight)
        FillRect(dc, &inner, GetSysColorBrush(COLOR_HIGHLIGHT));
    if (sel >= 0) {
        const std::string text = itemText(st, sel);
        HGDIOBJ old = SelectObject(dc, fontOf(st));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : highlight ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT t{inner.left + 2, inner.top, inner.right - 1, inner.bottom};
        // DT_NOPREFIX draws an ampersand in an item as it is instead of underlining the next
        // letter.
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SelectObject(dc, old);
    }
    if (highlight)
        DrawFocusRect(dc, &inner);
}

// Runs in place of the edit's own procedure and lets the combo act first. Messages not fully
// handled here go on to that procedure.
LRESULT editSubclass(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND combo = GetParent(edit);
    auto* st = combo ? controlRecord<ComboState>(combo) : nullptr;
    // The saved procedure is in the record, so without a usable record the edit class's own one is
    // called.
    if (!st || st->dead || st->edit != edit)
        return CallWindowProc(editClassProc(), edit, message, wParam, lParam);
    RecordHold<ComboState> hold(st);
    // Copied now, so the call at the end does not read the record after a notification has run the
    // parent's code.
    const WNDPROC proc = st->editProc;
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Home and End are not listed and stay with the edit. A listed key that onKey refuses,
        // such as Page Up with Alt, also goes on to the edit.
        if ((wParam == VK_UP || wParam == VK_DOWN || wParam == VK_F4 || wParam == VK_PRIOR || wParam == VK_NEXT ||
             ((wParam == VK_RETURN || wParam == VK_ESCAPE) && st->dropped)) &&
            onKey(*st, message, wParam))
            return 0;
        break;
    case WM_CHAR:
        // These are Enter and Escape as characters. With the list dropped they are swallowed; with
        // it closed the edit gets them.
        if ((wParam == '\r' || wParam == 0x1B) && !st->dropped)
            break;
        if (wParam == '\r' || wParam == 0x1B)
            return 0;
        break;
    case WM_GETDLGCODE: {
        LRESULT code = CallWindowProc(proc, edit, message, wParam, lParam) | DLGC_WANTARROWS;
        if (st->dropped)
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETFOCUS:
        // For the kinds with an edit the parent learns of the focus from here, as the combo's
        // onSetFocus only passes the focus on to the edit.
        st->focused = true;
        notify(*st, CBN_SETFOCUS);
        break;
    case WM_KILLFOCUS:
        // Focus going from the edit to the combo stays within the control, so the list stays open
        // and nothing is reported.
        if (reinterpret_cast<HWND>(wParam) != combo) {
            st->focused = false;
            closeList(*st, false);
            notify(*st, CBN_KILLFOCUS);
        }
        break;
    default: break;
    }
    return CallWindowProc(proc, edit, message, wParam, lParam);
}

// The owner-drawn field's height: asked of the parent with itemID -1,
// starting from the font's.
void measureField(ComboState& st) {
    HWND parent = GetParent(st.hwnd);
    MEASUREITEMSTRUCT m;
    m.CtlType = ODT_COMBOBOX;
    m.CtlID = static_cast<UINT>(GetDlgCtrlID(st.hwnd));
    m.itemID = static_cast<UINT>(-1);
    // Adding 2 makes the proposal match an ordinary field: for a font 13 high, 15 plus the 6 from
    // fieldHeight is 21, the same as 13 + 8.
    m.itemHeight = static_cast<UINT>(textHeight(st) + 2);
    RECT r{};
    GetClientRect(st.hwnd, &r);
    m.itemWidth = static_cast<UINT>(std::max<LONG>(0, r.right));
    if (parent)
        SendMessage(parent, WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
    // An answer of 0 becomes 1. So does one too large for an int, which turns negative in the
    // cast.
    st.fieldHeight = std::clamp<int>(static_cast<int>(m.itemHeight), 1, 255);
}

// Renames a list's owner-draw record as the combo's.
template <class Record>
void asComboRecord(LPARAM lParam, UINT id, HWND combo) {
    auto* r = reinterpret_cast<Record*>(lParam);
    r->CtlType = ODT_COMBOBOX;
    r->CtlID = id;
    // MEASUREITEMSTRUCT has no hwndItem, so the assignment must not even be compiled for it.
    if constexpr (!std::is_same_v<Record, MEASUREITEMSTRUCT>)
        r->hwndItem = combo;
}

// A record the list sends its parent (the combo) about its items goes on to
// the combo's parent as the combo's own.
LRESULT forwardOwnerRecord(ComboState& st, UINT message, LPARAM lParam) {
    // The list's record is changed in place and the same pointer sent on, so a height the parent
    // writes reaches the list. The parent's result is returned too, which WM_COMPAREITEM needs for
    // its order.
    HWND parent = GetParent(st.hwnd);
    if (!parent || !lParam)
        return 0;
    const UINT id = static_cast<UINT>(GetDlgCtrlID(st.hwnd));
    switch (message) {
    case WM_MEASUREITEM: asComboRecord<MEASUREITEMSTRUCT>(lParam, id, st.hwnd); break;
    case WM_DRAWITEM: asComboRecord<DRAWITEMSTRUCT>(lParam, id, st.hwnd); break;
    case WM_DELETEITEM: asComboRecord<DELETEITEMSTRUCT>(lParam, id, st.hwnd); break;
    case WM_COMPAREITEM: asComboRecord<COMPAREITEMSTRUCT>(lParam, id, st.hwnd); break;
    default: return 0;
    }
    return SendMessage(parent, message, id, lParam);
}

bool create(ComboState& st) {
    const DWORD style = comboStyle(st.hwnd);
    // Comes before fitToField at the end, which sizes the combo from the height found here.
    if (comboOwnerDrawn(st))
        measureField(st);
    if (style & (WS_VSCROLL | WS_HSCROLL)) {
        // The scroll bars asked for are the list's, not the combo's.
        SetWindowLongPtr(st.hwnd, GWL_STYLE, static_cast<LONG_PTR>(style & ~(WS_VSCROLL | WS_HSCROLL)));
        // The system works out a window's frame anew only when told to, so the space of the
        // removed scroll bars is freed by SWP_FRAMECHANGED.
        SetWindowPos(st.hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    // LBS_NOTIFY brings the selection changes and double clicks of a simple combo's list to
    // onCommand. LBS_NOINTEGRALHEIGHT keeps the list at the exact height it is given instead of
    // rounding to whole rows.
    DWORD listStyle = WS_VSCROLL | WS_BORDER | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
    // An owner-drawn combo keeps strings only with CBS_HASSTRINGS; its
    // list draws and measures through the combo's parent.
    if (!comboOwnerDrawn(st) || (style & CBS_HASSTRINGS))
        listStyle |= LBS_HASSTRINGS;
    // The owner-draw bits go on once the list's parent is the combo: a
    // popup's parent at its creation is the combo's top-level.
    DWORD ownerStyle = 0;
    if (style & CBS_OWNERDRAWFIXED)
        ownerStyle |= LBS_OWNERDRAWFIXED;
    if (style & CBS_OWNERDRAWVARIABLE)
        ownerStyle |= LBS_OWNERDRAWVARIABLE;
    if (style & CBS_SORT)
        listStyle |= LBS_SORT;
    if (style & CBS_DISABLENOSCROLL)
        listStyle |= LBS_DISABLENOSCROLL;
    const auto listId = reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kComboListId));
    if ((style & 3) == CBS_SIMPLE) {
        st.list = CreateWindowEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | listStyle, 0, 0, 0, 0, st.hwnd, listId,
                                 nullptr, nullptr);
    } else {
        // A popup can reach past the edges of the combo's parent, which a child could not.
        // WS_EX_TOOLWINDOW keeps it off the taskbar.
        st.list = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "LISTBOX", "", WS_POPUP | listStyle, 0, 0, 0, 0,
                                 st.hwnd, nullptr, nullptr, nullptr);
        // The list's notifications and colour requests come to the combo.
        if (st.list)
            SetWindowLongPtr(st.list, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(st.hwnd));
    }
    // A false result makes WM_CREATE answer -1, and the creation of the combo fails.
    if (!st.list)
        return false;
    if (ownerStyle) {
        SetWindowLongPtr(st.list, GWL_STYLE, GetWindowLongPtr(st.list, GWL_STYLE) | static_cast<LONG_PTR>(ownerStyle));
        if (ownerStyle & LBS_OWNERDRAWFIXED) {
            // The rows' height, asked as the list would at its creation.
            MEASUREITEMSTRUCT m;
            // CtlType and CtlID are not set here because forwardOwnerRecord fills them in. The
            // height starts from the list's own, so a parent that doesn't answer changes nothing.
            m.itemID = 0;
            m.itemHeight = static_cast<UINT>(SendMessage(st.list, LB_GETITEMHEIGHT, 0, 0));
            RECT r{};
            GetClientRect(st.hwnd, &r);
            m.itemWidth = static_cast<UINT>(std::max<LONG>(0, r.right));
            forwardOwnerRecord(st, WM_MEASUREITEM, reinterpret_cast<LPARAM>(&m));
            SendMessage(st.list, LB_SETITEMHEIGHT, 0, std::clamp<int>(static_cast<int>(m.itemHeight), 1, 255));
        }
    }
    if ((style & 3) != CBS_DROPDOWNLIST) {
        const DWORD editStyle = WS_CHILD | WS_VISIBLE | ((style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
        st.edit = CreateWindowEx(0, "EDIT", "", editStyle, 0, 0, 0, 0, st.hwnd,
                                 reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kComboEditId)), nullptr, nullptr);
        if (!st.edit)
            return false;
        // The edit and its old procedure are both stored before the new one goes in: editSubclass
        // compares st->edit and calls editProc from the first message on.
        st.editProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(st.edit, GWLP_WNDPROC));
        SetWindowLongPtr(st.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&editSubclass));
    }
    // Last, because it places the children and so needs them to exist.
    fitToField(st);
    return true;
}

// A dropped kind's list is a popup, not a child, and is destroyed here explicitly; a simple
// combo's list and the edit go with their parent window.
void onDestroy(ComboState& st) {
    if (st.dropped && GetCapture() == st.hwnd)
        ReleaseCapture();
    st.dropped = false;
    if (st.list && kind(st) != CBS_SIMPLE)
        DestroyWindow(st.list);
    st.list = nullptr;
}

void onSetFont(ComboState& st, WPARAM wParam, LPARAM lParam) {
    st.font = reinterpret_cast<HFONT>(wParam);
    if (st.edit)
        SendMessage(st.edit, WM_SETFONT, wParam, lParam);
    SendMessage(st.list, WM_SETFONT, wParam, lParam);
    // Unless a height was set, the field follows the font, so combo and children are fitted again.
    fitToField(st);
}

// The children are enabled and disabled too, as otherwise a disabled combo's edit would still take
// typing. Disabling also closes an open list without choosing.
void onEnable(ComboState& st, WPARAM wParam) {
    if (st.edit)
        EnableWindow(st.edit, wParam != 0);
    EnableWindow(st.list, wParam != 0);
    if (!wParam)
        closeList(st, false);
    InvalidateRect(st.hwnd, nullptr, FALSE);
}

LRESULT onGetDlgCode(const ComboState& st) {
    LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (st.dropped)
        code |= DLGC_WANTALLKEYS;
    return code;
}

void onSetFocus(ComboState& st) {
    // The combo doesn't keep the focus when it has an edit. editSubclass then sets st.focused and
    // notifies the parent, so neither is done here.
    if (st.edit) {
        SetFocus(st.edit);
        return;
    }
    st.focused = true;
    InvalidateRect(st.hwnd, nullptr, FALSE);
    notify(st, CBN_SETFOCUS);
}

void onKillFocus(ComboState& st, WPARAM wParam) {
    // Handing the focus to its own edit is not a loss of focus.
    if (st.edit && reinterpret_cast<HWND>(wParam) == st.edit)
        return;
    st.focused = false;
    closeList(st, false);
    InvalidateRect(st.hwnd, nullptr, FALSE);
    // With an edit, editSubclass reports the loss; doing it here too would tell the parent twice.
    if (!st.edit)
        notify(st, CBN_KILLFOCUS);
}

void onChar(ComboState& st, WPARAM wParam, LPARAM lParam) {
    if (kind(st) == CBS_DROPDOWNLIST)
        typeAhead(st, static_cast<char>(wParam));
    else if (st.edit)
        SendMessage(st.edit, WM_CHAR, wParam, lParam);
}

void onMouseWheel(ComboState& st, WPARAM wParam, LPARAM lParam) {
    // One notch is 120, positive when the wheel turns away from the user. The high word is read as
    // signed and negated: 0xFF88 is -120 and gives 1, the next item. Anything short of a full
    // notch gives 0 and does nothing.
    const int steps = -static_cast<std::int16_t>(HIWORD(wParam)) / 120;
    if (st.dropped)
        SendMessage(st.list, WM_MOUSEWHEEL, wParam, lParam);
    else if (steps != 0)
        select(st, std::max(0, cursel(st)) + steps, true);
}

// Another window took the capture: the list closes unchosen.
void onCaptureChanged(ComboState& st, LPARAM lParam) {
    // lParam names the window that gains the capture. When closeList itself lets go, dropped is
    // already false and this does nothing.
    if (st.dropped && reinterpret_cast<HWND>(lParam) != st.hwnd)
        closeList(st, false);
}

// The edit field's and the simple list's notifications, told to the parent
// as the combo box's own.
void onCommand(ComboState& st, WPARAM wParam, LPARAM lParam) {
    const WORD code = HIWORD(wParam);
    const HWND from = reinterpret_cast<HWND>(lParam);
    // Menu commands carry a null lParam, which would equal a missing edit, hence the test of
    // st.edit.
    if (from == st.edit && st.edit && !st.settingText) {
        if (code == EN_CHANGE)
            notify(st, CBN_EDITCHANGE);
        else if (code == EN_UPDATE)
            notify(st, CBN_EDITUPDATE);
    } else if (from == st.list && kind(st) == CBS_SIMPLE) {
        // Only a simple combo comes here, as onMouse and onKey do the choosing in a dropped list.
        // The list does not send LBN_SELCHANGE for LB_SETCURSEL, so changes made by select are not
        // reported twice.
        if (code == LBN_SELCHANGE) {
            showSelection(st);
            notify(st, CBN_SELCHANGE);
        } else if (code == LBN_DBLCLK) {
            notify(st, CBN_DBLCLK);
        }
    }
}

// The children ask the combo for colours because it is their parent; passing the request up lets
// the program colour them like its other controls.
LRESULT onCtlColor(const ComboState& st, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND parent = GetParent(st.hwnd);
    return parent ? SendMessage(parent, message, wParam, lParam) : 0;
}

LRESULT onSetText(ComboState& st, WPARAM wParam, LPARAM lParam) {
    if (st.edit)
        return SendMessage(st.edit, WM_SETTEXT, wParam, lParam);
    // Without an edit, setting the text means selecting the item that matches it in full. If none
    // does, the answer is CB_ERR and the selection stays. The -1 searches the list from the top.
    if (lParam) {
        const LRESULT found = SendMessage(st.list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam);
        if (found < 0)
            return CB_ERR;
        SendMessage(st.list, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
        InvalidateRect(st.hwnd, nullptr, FALSE);
    }
    return TRUE;
}

// WM_GETTEXT and WM_GETTEXTLENGTH: the edit field's text, or the selected
// item's where there is no edit field.
LRESULT onGetText(const ComboState& st, UINT message, WPARAM wParam, LPARAM lParam) {
    if (st.edit)
        return SendMessage(st.edit, message, wParam, lParam);
    const int sel = cursel(st);
    const std::string text = sel >= 0 ? itemText(st, sel) : std::string();
    if (message == WM_GETTEXTLENGTH)
        return static_cast<LRESULT>(text.size());
    // A size of 0 must be caught here, because wParam - 1 below would wrap to a huge number.
    if (!lParam || wParam == 0)
        return 0;
    // One byte is kept for the null: 10 characters into a buffer of 5 copy 4, and 4 is returned.
    const std::size_t n = std::min<std::size_t>(text.size(), wParam - 1);
    std::copy_n(text.data(), n, reinterpret_cast<char*>(lParam));
    reinterpret_cast<char*>(lParam)[n] = 0;
    return static_cast<LRESULT>(n);
}

LRESULT deleteString(ComboState& st, WPARAM wParam, LPARAM lParam) {
    const LRESULT r = SendMessage(st.list, LB_DELETESTRING, wParam, lParam);
    // The deleted item may have been the one the field shows.
    InvalidateRect(st.hwnd, nullptr, FALSE);
    return r;
}

LRESULT resetContent(ComboState& st) {
    SendMessage(st.list, LB_RESETCONTENT, 0, 0);
    if (st.edit)
        SetWindowText(st.edit, "");
    InvalidateRect(st.hwnd, nullptr, FALSE);
    return CB_OKAY;
}

// An index of -1 clears selection and field and answers CB_ERR even though it worked. No
// CBN_SELCHANGE follows, since the program made the change itself.
LRESULT setCurSel(ComboState& st, WPARAM wParam) {
    const LRESULT r = SendMessage(st.list, LB_SETCURSEL, wParam, 0);
    showSelection(st);
    return static_cast<int>(wParam) < 0 ? CB_ERR : r;
}

// Looks for an item that begins with the text, starting after index wParam. Without a match,
// selection and field stay as they are.
LRESULT selectString(ComboState& st, WPARAM wParam, LPARAM lParam) {
    const LRESULT found = SendMessage(st.list, LB_FINDSTRING, wParam, lParam);
    if (found < 0)
        return CB_ERR;
    SendMessage(st.list, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
    showSelection(st);
    return found;
}

LRESULT showDropDown(ComboState& st, WPARAM wParam) {
    if (wParam)
        openList(st);
    else
        closeList(st, false);
    return TRUE;
}

LRESULT getDroppedControlRect(const ComboState& st, LPARAM lParam) {
    // For the kinds with a button this is where the list would open now, so it also answers while
    // the list is closed.
    if (auto* r = reinterpret_cast<RECT*>(lParam)) {
        if (kind(st) == CBS_SIMPLE) {
            GetWindowRect(st.list, r);
        } else {
            *r = droppedRect(st);
        }
    }
    return CB_OKAY;
}

LRESULT setItemHeight(ComboState& st, WPARAM wParam, LPARAM lParam) {
    const int height = static_cast<int>(lParam);
    if (height < 1 || height > 255)
        return CB_ERR;
    // Index -1 means the selection field; any other goes to the list's rows. After setting 20 the
    // combo is 26 tall and getItemHeight answers 20.
    if (static_cast<int>(wParam) == -1) {
        st.fieldHeight = height;
        fitToField(st);
        return CB_OKAY;
    }
    return SendMessage(st.list, LB_SETITEMHEIGHT, wParam, lParam) == LB_ERR ? CB_ERR : CB_OKAY;
}

LRESULT getItemHeight(const ComboState& st, WPARAM wParam) {
    if (static_cast<int>(wParam) == -1)
        return fieldHeight(st) - 6;
    return SendMessage(st.list, LB_GETITEMHEIGHT, wParam, 0);
}

LRESULT setMinVisible(ComboState& st, WPARAM wParam) {
    // A value below 1 is refused and the earlier one stays.
    if (static_cast<int>(wParam) < 1)
        return FALSE;
    st.minVisible = static_cast<int>(wParam);
    return TRUE;
}

LRESULT setDroppedWidth(ComboState& st, WPARAM wParam) {
    // Negative widths become 0, which means as wide as the combo. The answer is the stored value;
    // getDroppedWidth gives the width in effect.
    st.droppedWidth = std::max(0, static_cast<int>(wParam));
    return st.droppedWidth;
}

LRESULT getDroppedWidth(const ComboState& st) {
    RECT r{};
    GetWindowRect(st.hwnd, &r);
    return std::max<int>(r.right - r.left, st.droppedWidth);
}

LRESULT getEditSel(const ComboState& st, WPARAM wParam, LPARAM lParam) {
    if (!st.edit)
        return CB_ERR;
    DWORD start = 0, end = 0;
    SendMessage(st.edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // Either pointer may be null if the caller wants only the packed result.
    if (auto* out = reinterpret_cast<DWORD*>(wParam))
        *out = start;
    if (auto* out = reinterpret_cast<DWORD*>(lParam))
        *out = end;
    // Start goes in the low word and end in the high one: 2 and 5 give 0x00050002. The mask stops
    // a high end from filling the upper half of a 64-bit result with ones.
    return static_cast<LRESULT>(MAKELPARAM(static_cast<int>(start), static_cast<int>(end)) & 0xFFFFFFFF);
}

LRESULT setEditSel(const ComboState& st, LPARAM lParam) {
    if (!st.edit)
        return CB_ERR;
    // Each half is read as a signed 16-bit number, so 0xFFFF arrives as -1, which EM_SETSEL treats
    // specially: as the end, or as no selection.
    SendMessage(st.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<std::int16_t>(LOWORD(lParam))),
                static_cast<LPARAM>(static_cast<std::int16_t>(HIWORD(lParam))));
    return TRUE;
}

// The combo box's own messages, one line a message: most pass to the list.
LRESULT handleComboMessage(ComboState& st, UINT message, WPARAM wParam, LPARAM lParam) {
    // Results of the list are passed back unchanged where possible; this works because LB_ERR and
    // CB_ERR are both -1. Messages that touch the field, the size or the edit have helpers of
    // their own.
    switch (message) {
    case CB_ADDSTRING: return SendMessage(st.list, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING: return SendMessage(st.list, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: return deleteString(st, wParam, lParam);
    case CB_RESETCONTENT: return resetContent(st);
    case CB_GETCOUNT: return SendMessage(st.list, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL: return SendMessage(st.list, LB_GETCURSEL, 0, 0);
    case CB_SETCURSEL: return setCurSel(st, wParam);
    case CB_GETLBTEXT: return SendMessage(st.list, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return SendMessage(st.list, LB_GETTEXTLEN, wParam, lParam);
    case CB_FINDSTRING: return SendMessage(st.list, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return SendMessage(st.list, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: return selectString(st, wParam, lParam);
    case CB_GETITEMDATA: return SendMessage(st.list, LB_GETITEMDATA, wParam, 0);
    case CB_SETITEMDATA: return SendMessage(st.list, LB_SETITEMDATA, wParam, lParam);
    case CB_GETTOPINDEX: return SendMessage(st.list, LB_GETTOPINDEX, 0, 0);
    case CB_SETTOPINDEX: return SendMessage(st.list, LB_SETTOPINDEX, wParam, 0);
    case CB_SHOWDROPDOWN: return showDropDown(st, wParam);
    case CB_GETDROPPEDSTATE: return st.dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: return getDroppedControlRect(st, lParam);
    case CB_SETITEMHEIGHT: return setItemHeight(st, wParam, lParam);
    case CB_GETITEMHEIGHT: return getItemHeight(st, wParam);
    case CB_SETMINVISIBLE: return setMinVisible(st, wParam);
    case CB_GETMINVISIBLE: return st.minVisible;
    case CB_SETDROPPEDWIDTH: return setDroppedWidth(st, wParam);
    case CB_GETDROPPEDWIDTH: return getDroppedWidth(st);
    case CB_LIMITTEXT: return st.edit ? (SendMessage(st.edit, EM_LIMITTEXT, wParam, 0), TRUE) : CB_ERR;
    case CB_GETEDITSEL: return getEditSel(st, wParam, lParam);
    case CB_SETEDITSEL: return setEditSel(st, lParam);
    default: return DefWindowProc(st.hwnd, message, wParam, lParam);
    }
}

// One line a message; the combo box's own messages go on to
// handleComboMessage.
LRESULT handle(ComboState& st, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return create(st) ? 0 : -1;
    case WM_DESTROY: onDestroy(st); return 0;
    case WM_SIZE: layout(st); return 0;
    // Reports the background as erased; paint fills the field itself, which avoids flicker.
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT: return paintControl(st, paint);
    case WM_SETFONT: onSetFont(st, wParam, lParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st.font);
    case WM_ENABLE: onEnable(st, wParam); return 0;
    case WM_GETDLGCODE: return onGetDlgCode(st);
    case WM_SETFOCUS: onSetFocus(st); return 0;
    case WM_KILLFOCUS: onKillFocus(st, wParam); return 0;
    case WM_KEYDOWN:
    // Keys that onKey refuses must reach the default procedure, or Alt+F4 and the menu keys would
    // stop working over a combo.
    case WM_SYSKEYDOWN: return onKey(st, message, wParam) ? 0 : DefWindowProc(st.hwnd, message, wParam, lParam);
    case WM_CHAR: onChar(st, wParam, lParam); return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP: onMouse(st, message, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_MOUSEWHEEL: onMouseWheel(st, wParam, lParam); return 0;
    case WM_CAPTURECHANGED: onCaptureChanged(st, lParam); return 0;
    case WM_COMMAND: onCommand(st, wParam, lParam); return 0;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM: return forwardOwnerRecord(st, message, lParam);
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLOREDIT: return onCtlColor(st, message, wParam, lParam);
    case WM_SETTEXT: return onSetText(st, wParam, lParam);
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return onGetText(st, message, wParam, lParam);
    default: return handleComboMessage(st, message, wParam, lParam);
    }
}

}  // namespace

LRESULT comboBoxWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return runControl<ComboState>(hwnd, message, wParam, lParam, &handle);
}

void registerComboBoxClass() { registerControlClass("COMBOBOX", &comboBoxWindowProc, nullptr); }

}  // namespace win
