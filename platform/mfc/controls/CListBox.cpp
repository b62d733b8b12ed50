/*
 * Forwards calls on a list box object to its window as LB_ messages. Since even AddString and
 * DeleteString travel as messages, a derived class can follow changes to the items in its
 * WindowProc, as CCheckListBox does to keep its checks in step. Owner-draw requests reflected by
 * the parent enter at OnChildNotify and go on to the virtual item methods, whose defaults here do
 * nothing beyond a fixed compare answer.
 */
#include "platform/mfc/controls/CListBox.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/mfc/controls/OwnerDrawReflect.h"

namespace win {

IMPLEMENT_DYNAMIC(CListBox, CWnd)

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // Registers the class that the next line names; derived classes that call this Create get it
    // too.
    RegisterControlClasses();
    return CWnd::Create("LISTBOX", nullptr, style, rect, parent, id);
}

int CListBox::GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
int CListBox::AddString(const char* text) {
    // The answer is the index where the item ended up, which in a sorted list need not be the
    // last; a negative value means failure.
    return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}
int CListBox::InsertString(int index, const char* text) {
    // An index of -1 appends. The list is not sorted by this message, so the caller decides the
    // place.
    return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(static_cast<std::intptr_t>(index)),
                                        reinterpret_cast<LPARAM>(text)));
}
int CListBox::DeleteString(UINT index) { return static_cast<int>(SendMessage(LB_DELETESTRING, index)); }
void CListBox::ResetContent() { SendMessage(LB_RESETCONTENT); }
int CListBox::GetText(int index, char* buffer) const {
    // No size goes with the buffer: it needs GetTextLen bytes plus one for the terminating zero.
    return static_cast<int>(SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
}
int CListBox::GetTextLen(int index) const {
    return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index)));
}
ULONG_PTR CListBox::GetItemData(int index) const {
    // An error comes back as all ones in this unsigned type, the same as item data of that value.
    return static_cast<ULONG_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index)));
}
int CListBox::SetItemData(int index, ULONG_PTR data) {
    return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}
int CListBox::GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
int CListBox::SetCurSel(int index) {
    // An index of -1 removes the selection, and the answer is then LB_ERR although nothing went
    // wrong.
    return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(static_cast<std::intptr_t>(index))));
}
int CListBox::GetSel(int index) const { return static_cast<int>(SendMessage(LB_GETSEL, static_cast<WPARAM>(index))); }
int CListBox::SetSel(int index, BOOL select) {
    // Here the index goes in LPARAM and the flag in WPARAM, the reverse of most calls in this
    // class. An index of -1 applies the flag to every item. The message is for multiple-selection
    // lists.
    return static_cast<int>(SendMessage(LB_SETSEL, static_cast<WPARAM>(select), index));
}
int CListBox::GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }
int CListBox::GetSelItems(int max, int* items) const {
    return static_cast<int>(
        SendMessage(LB_GETSELITEMS, static_cast<WPARAM>(max > 0 ? max : 0), reinterpret_cast<LPARAM>(items)));
}
int CListBox::GetCaretIndex() const { return static_cast<int>(SendMessage(LB_GETCARETINDEX)); }
int CListBox::SetCaretIndex(int index, BOOL scroll) {
    // The message's flag has the opposite sense: 0 scrolls until the item is fully visible, 1 is
    // content with part of it.
    return static_cast<int>(SendMessage(LB_SETCARETINDEX, static_cast<WPARAM>(index), scroll ? 0 : 1));
}
int CListBox::GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
int CListBox::SetTopIndex(int index) {
    return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(index)));
}
int CListBox::FindString(int start, const char* text) const {
    // Matches the start of the text, beginning after the item given and wrapping round; -1
    // searches from the first item.
    return static_cast<int>(SendMessage(LB_FINDSTRING, static_cast<WPARAM>(static_cast<std::intptr_t>(start)),
                                        reinterpret_cast<LPARAM>(text)));
}
int CListBox::FindStringExact(int start, const char* text) const {
    // The whole text must match here, not just its start.
    return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(static_cast<std::intptr_t>(start)),
                                        reinterpret_cast<LPARAM>(text)));
}
int CListBox::SelectString(int start, const char* text) {
    // Finds as FindString does, then selects the match in a single-selection list.
    return static_cast<int>(SendMessage(LB_SELECTSTRING, static_cast<WPARAM>(static_cast<std::intptr_t>(start)),
                                        reinterpret_cast<LPARAM>(text)));
}
int CListBox::GetItemHeight(int index) const {
    return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(index)));
}
int CListBox::SetItemHeight(int index, UINT height) {
    // The height travels in the low word only, so it can be at most 65535. The index matters only
    // when items have variable heights.
    return static_cast<int>(
        SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(index), MAKELPARAM(static_cast<int>(height), 0)));
}
int CListBox::GetItemRect(int index, RECT* rect) const {
    // The rectangle is in the list's client coordinates. CCheckListBox repaints one item with it,
    // after testing the answer for LB_ERR.
    return static_cast<int>(SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

void CListBox::DrawItem(DRAWITEMSTRUCT*) {}
void CListBox::MeasureItem(MEASUREITEMSTRUCT*) {}
// The answer does not depend on the items, so a sorted owner-drawn list without strings needs an
// override for a real order.
int CListBox::CompareItem(COMPAREITEMSTRUCT*) { return 1; }
void CListBox::DeleteItem(DELETEITEMSTRUCT*) {}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT local = 0;
    // reflectOwnerDraw and the base class are given a valid pointer even when the caller wants no
    // result.
    if (!result)
        result = &local;
    // The base is asked only when reflectOwnerDraw answers false, so a request handled there is
    // not handled twice.
    return reflectOwnerDraw(*this, message, lParam, result) || CWnd::OnChildNotify(message, wParam, lParam, result);
}

}  // namespace win
