/*
 * Forwards each call on a combo box object to its window as one CB_ message, with the index or
 * count usually in WPARAM and a pointer or value in LPARAM. The list, selection and edit text stay
 * in the window, so failures come back as the control's own negative codes, not as exceptions.
 * Owner-draw requests travel the other way: the parent reflects them to OnChildNotify, which
 * passes them to the virtual item methods through reflectOwnerDraw.
 */
#include "platform/mfc/controls/CComboBox.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/combobox/ComboBoxMessages.h"
#include "platform/mfc/controls/OwnerDrawReflect.h"

namespace win {

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

namespace {
LPARAM textParam(const char* text) { return reinterpret_cast<LPARAM>(text); }
}  // namespace

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // Creation by class name fails unless the class is registered, so this comes first.
    RegisterControlClasses();
    return CWnd::Create("COMBOBOX", nullptr, style, rect, parent, id);
}

int CComboBox::GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
int CComboBox::GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
// An index of -1 clears the selection; the control then answers CB_ERR even though the call did
// its work.
int CComboBox::SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }
int CComboBox::AddString(const char* text) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, textParam(text))); }
int CComboBox::InsertString(int index, const char* text) {
    // An index of -1 adds at the end. Unlike AddString, this puts the item where it is told even
    // in a sorted combo.
    return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), textParam(text)));
}
int CComboBox::DeleteString(UINT index) { return static_cast<int>(SendMessage(CB_DELETESTRING, index)); }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }
int CComboBox::GetLBText(int index, char* buffer) const {
    // The message carries no buffer size, so the buffer must already have room for GetLBTextLen
    // bytes plus the terminating zero.
    return static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
}
int CComboBox::GetLBTextLen(int index) const {
    return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index)));
}
int CComboBox::FindString(int start, const char* text) const {
    // Matches the start of an item's text. The search begins after the item given, wraps round to
    // the top, and with -1 covers the list from its first item.
    return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(start), textParam(text)));
}
int CComboBox::FindStringExact(int start, const char* text) const {
    // Unlike FindString, the whole text must match, though case is still ignored.
    return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), textParam(text)));
}
int CComboBox::SelectString(int start, const char* text) {
    // Searches as FindString does and also makes the match the current selection; with no match
    // the selection stays as it was.
    return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(start), textParam(text)));
}
ULONG_PTR CComboBox::GetItemData(int index) const {
    // Failure is CB_ERR, which in this unsigned type is all ones, so stored data of that value
    // cannot be told from an error.
    return static_cast<ULONG_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index)));
}
int CComboBox::SetItemData(int index, ULONG_PTR data) {
    return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}
int CComboBox::GetItemHeight(int index) const {
    // An index of -1 asks for the height of the selection field instead of a list item.
    return static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(index)));
}
int CComboBox::SetItemHeight(int index, UINT height) {
    return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(index), static_cast<LPARAM>(height)));
}
int CComboBox::GetTopIndex() const { return static_cast<int>(SendMessage(CB_GETTOPINDEX)); }
int CComboBox::SetTopIndex(int index) {
    return static_cast<int>(SendMessage(CB_SETTOPINDEX, static_cast<WPARAM>(index)));
}
void CComboBox::ShowDropDown(BOOL show) { SendMessage(CB_SHOWDROPDOWN, static_cast<WPARAM>(show)); }
BOOL CComboBox::GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
void CComboBox::GetDroppedControlRect(RECT* rect) const {
    SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(rect));
}
int CComboBox::GetDroppedWidth() const { return static_cast<int>(SendMessage(CB_GETDROPPEDWIDTH)); }
int CComboBox::SetDroppedWidth(UINT width) { return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, width)); }
BOOL CComboBox::SetMinVisibleItems(int count) {
    return static_cast<BOOL>(SendMessage(CB_SETMINVISIBLE, static_cast<WPARAM>(count)));
}
int CComboBox::GetMinVisible() const { return static_cast<int>(SendMessage(CB_GETMINVISIBLE)); }
BOOL CComboBox::LimitText(int length) {
    return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(length)));
}
// Start is in the low word and end in the high word, the same packing that SetEditSel sends.
DWORD CComboBox::GetEditSel() const { return static_cast<DWORD>(SendMessage(CB_GETEDITSEL)); }
BOOL CComboBox::SetEditSel(int start, int end) {
    // Both positions share one LPARAM, 16 bits each: start 2 and end 5 make 0x00050002. An end of
    // -1 becomes 0xFFFF, which selects to the end of the text.
    return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end)));
}

void CComboBox::DrawItem(DRAWITEMSTRUCT*) {}
void CComboBox::MeasureItem(MEASUREITEMSTRUCT*) {}
// A constant answer ignores the items compared, so a sorted owner-drawn combo without strings
// needs an override to get a real order.
int CComboBox::CompareItem(COMPAREITEMSTRUCT*) { return 1; }
void CComboBox::DeleteItem(DELETEITEMSTRUCT*) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT local = 0;
    // Callers may pass no result; the local gives the reflecting code a place to write, and its
    // value is then dropped.
    if (!result)
        result = &local;
    // The base class sees only the messages that reflectOwnerDraw did not take.
    return reflectOwnerDraw(*this, message, lParam, result) || CWnd::OnChildNotify(message, wParam, lParam, result);
}

}  // namespace win
