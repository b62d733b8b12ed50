/*
 * Adds check boxes to a list box by keeping a vector of 0 and 1 values parallel to the items.
 * WindowProc lets the base list handle an add, insert or delete first, then makes the same change
 * in the vector at the index concerned. Clicks and Space go through toggle, which changes the
 * value with SetCheck and then notifies the parent. DrawItem reads the values back through
 * GetCheck when the list asks for an item to be painted.
 */
#include "platform/mfc/controls/CCheckListBox.h"

#include "platform/comctl/ControlWindow.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"

#include <algorithm>

namespace win {

IMPLEMENT_DYNAMIC(CCheckListBox, CListBox)

BOOL CCheckListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // Without one of these styles the list paints its own items and never asks DrawItem, so no box
    // would appear.
    if (!(style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)))
        return FALSE;
    return CListBox::Create(style, rect, parent, id);
}

int CCheckListBox::GetCheck(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < m_checks.size() ? m_checks[static_cast<std::size_t>(index)]
                                                                           : -1;
}

void CCheckListBox::SetCheck(int index, int check) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_checks.size())
        return;
    const int was = m_checks[static_cast<std::size_t>(index)];
    // Any nonzero value is stored as 1, so a check of 5 reads back as 1, and toggle can flip it
    // with a plain not.
    m_checks[static_cast<std::size_t>(index)] = check ? 1 : 0;
    RECT r;
    if (GetItemRect(index, &r) != LB_ERR)
        InvalidateRect(m_hWnd, &r, TRUE);
    // Setting the value an item already has repaints it but raises nothing. The number passed
    // counts from 1, so item 0 goes out as 1.
    if (was != m_checks[static_cast<std::size_t>(index)] && m_hWnd)
        raiseItemStateChanged(m_hWnd, index + 1);
}

int CCheckListBox::boxSize() const { return 13; }

void CCheckListBox::toggle(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_checks.size())
        return;
    // The new value is stored before the parent hears of it, so a handler that calls GetCheck sees
    // the state after the toggle.
    SetCheck(index, !m_checks[static_cast<std::size_t>(index)]);
    if (HWND parent = ::win::GetParent(m_hWnd))
        ::win::SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<int>(GetDlgCtrlID()), CLBN_CHKCHANGE),
                           reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CCheckListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        // The base runs first because only its answer tells where the item landed in a sorted
        // list. With checks 1, 0, 1 and an answer of 2, they become 1, 0, 0, 1. An error answer is
        // negative and leaves the vector alone.
        const LRESULT at = CListBox::WindowProc(message, wParam, lParam);
        if (at >= 0 && static_cast<std::size_t>(at) <= m_checks.size())
            m_checks.insert(m_checks.begin() + at, 0);
        return at;
    }
    case LB_DELETESTRING: {
        const LRESULT left = CListBox::WindowProc(message, wParam, lParam);
        // The check goes only if the list did delete the item; a refused delete must not shift the
        // later checks.
        if (left != LB_ERR && wParam < m_checks.size())
            m_checks.erase(m_checks.begin() + static_cast<std::ptrdiff_t>(wParam));
        return left;
    }
    case LB_RESETCONTENT: m_checks.clear(); return CListBox::WindowProc(message, wParam, lParam);
    // Three answers in one number: 0 for no such item, 1 for unchecked, 2 for checked.
    case LB_GETITEMCHECK: return wParam < m_checks.size() ? 1 + m_checks[wParam] : 0;
    case WM_KEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_SPACE)) {
            toggle(GetCaretIndex());
            // Space ends here, so the base list does not also treat it as a selection key.
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // The item is looked up before the base handles the click, since that handling may scroll
        // the list or run parent code. The low word is the index; a nonzero high word means the
        // point is outside.
        const LRESULT hit = CListBox::WindowProc(LB_ITEMFROMPOINT, 0, lParam);
        const int index = LOWORD(static_cast<std::uintptr_t>(hit));
        const bool inside = HIWORD(static_cast<std::uintptr_t>(hit)) == 0;
        const LRESULT done = CListBox::WindowProc(message, wParam, lParam);
        // The base call can run handlers that destroy the window, hence the IsWindow test. With a
        // box of 13, x from 0 to 14 counts as a click on it.
        if (inside && GET_X_LPARAM(lParam) < boxSize() + 2 && IsWindow(m_hWnd))
            toggle(index);
        return done;
    }
    default: break;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}

void CCheckListBox::MeasureItem(MEASUREITEMSTRUCT* item) {
    // A row is at least 16 high, the box of 13 plus 3; a taller height already in the structure
    // stays.
    item->itemHeight = static_cast<UINT>(std::max<UINT>(item->itemHeight, static_cast<UINT>(boxSize() + 3)));
}

void CCheckListBox::DrawItem(DRAWITEMSTRUCT* item) {
    // An item number of -1 comes when an empty list has the focus; there is no item to draw.
    if (static_cast<int>(item->itemID) < 0)
        return;
    HDC dc = item->hDC;
    RECT r = item->rcItem;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    const int size = boxSize();
    // The box is centred in the row: for a row from 0 to 16, (16 - 13) / 2 puts its top at 1 and
    // the next line its bottom at 14.
    RECT box{r.left + 1, r.top + (r.bottom - r.top - size) / 2, r.left + 1 + size, 0};
    box.bottom = box.top + size;
    DrawFrameControl(dc, &box, DFC_BUTTON,
                     DFCS_BUTTONCHECK | (GetCheck(static_cast<int>(item->itemID)) == 1 ? DFCS_CHECKED : 0));
    RECT text{box.right + 3, r.top, r.right, r.bottom};
    // Only the text part is highlighted; the box keeps the window colour behind it.
    if (selected)
        FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
    // A list without this style holds only item data, so there would be no text to fetch.
    if (GetStyle() & LBS_HASSTRINGS) {
        const int n = GetTextLen(static_cast<int>(item->itemID));
        if (n > 0) {
            // The extra byte takes the terminating zero that GetText writes; the resize below
            // drops it again.
            std::string s(static_cast<std::size_t>(n) + 1, '\0');
            GetText(static_cast<int>(item->itemID), s.data());
            s.resize(static_cast<std::size_t>(n));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            RECT t = text;
            t.left += 2;
            DrawText(dc, s.c_str(), n, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
    }
    if (item->itemState & ODS_FOCUS)
        DrawFocusRect(dc, &text);
}

}  // namespace win
