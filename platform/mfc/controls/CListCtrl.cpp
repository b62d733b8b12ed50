/*
 * Turns member calls on a list view object into LVM_ messages for its window, packing arguments
 * into WPARAM and LPARAM and casting the answer back. Short forms of the column, item, state and
 * hit-test calls fill a local structure and pass it on, so the control's rules decide success. The
 * object caches little: items, columns and selection live in the window, and only the attached
 * header object is kept here. Create or another attachment must supply the window before the
 * messages have a target.
 */
#include "platform/mfc/controls/CListCtrl.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/mfc/window/CImageList.h"

#include <cstdint>
#include <vector>

namespace win {

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

CListCtrl::~CListCtrl() {
    // The header child belongs to the list window, which outlives this
    // member while the list's own object goes: let go of it untouched.
    if (header_.m_hWnd)
        header_.UnsubclassWindow();
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // The window class has to exist before a window of that class can be created, so registration
    // comes first.
    RegisterControlClasses();
    return CWnd::Create(WC_LISTVIEW, nullptr, style, rect, parent, id);
}

int CListCtrl::InsertColumn(int index, const LVCOLUMN* column) {
    return static_cast<int>(
        SendMessage(LVM_INSERTCOLUMN, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(column)));
}

// Builds an LVCOLUMN and hands it to the structure overload. The value -1 for width or subItem
// means "not given": the field stays out of the mask and the control applies its own default. A
// heading with width 120 and subItem -1 therefore sends text, format and width, but no subitem.
int CListCtrl::InsertColumn(int index, const char* heading, int format, int width, int subItem) {
    LVCOLUMN c;
    c.mask = LVCF_TEXT | LVCF_FMT;
    // The structure's text pointer is not const because the same type also serves for reading; an
    // insertion only reads through it.
    c.pszText = const_cast<char*>(heading);
    c.fmt = format;
    if (width != -1) {
        c.mask |= LVCF_WIDTH;
        c.cx = width;
    }
    if (subItem != -1) {
        c.mask |= LVCF_SUBITEM;
        c.iSubItem = subItem;
    }
    return InsertColumn(index, &c);
}

BOOL CListCtrl::DeleteColumn(int index) {
    return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(index)));
}
BOOL CListCtrl::GetColumn(int index, LVCOLUMN* column) const {
    return static_cast<BOOL>(SendMessage(LVM_GETCOLUMN, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(column)));
}
BOOL CListCtrl::SetColumn(int index, const LVCOLUMN* column) {
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMN, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(column)));
}
int CListCtrl::GetColumnWidth(int index) const {
    return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(index)));
}
BOOL CListCtrl::SetColumnWidth(int index, int width) {
    // The width travels in the low 16 bits of LPARAM. Going through a signed 16-bit value keeps
    // the negative autosize codes intact: -1 is sent as 0xFFFF and -2 as 0xFFFE. Ordinary widths
    // must fit in the same 16 bits.
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(index),
                                         MAKELPARAM(static_cast<WORD>(static_cast<std::int16_t>(width)), 0)));
}

// Asks the window for its header on every call instead of relying on the cached handle. The result
// is null when there is no list window, no header child, or when subclassing fails.
CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
    if (!m_hWnd)
        return nullptr;
    HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (!header)
        return nullptr;
    // When the handle still matches, the existing attachment is reused. When it differs, the old
    // window is released first, because one object can be attached to just one window at a time.
    if (header_.m_hWnd != header) {
        if (header_.m_hWnd)
            header_.UnsubclassWindow();
        if (!header_.SubclassWindow(header))
            return nullptr;
    }
    return &header_;
}

int CListCtrl::GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
BOOL CListCtrl::SetItemCount(int count) {
    // A negative count is refused before the cast, which would otherwise turn it into a huge
    // unsigned number.
    return count >= 0 && static_cast<BOOL>(SendMessage(LVM_SETITEMCOUNT, static_cast<WPARAM>(count)));
}
int CListCtrl::InsertItem(const LVITEM* item) {
    return static_cast<int>(SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(item)));
}
int CListCtrl::InsertItem(int index, const char* text) {
    LVITEM it;
    it.mask = LVIF_TEXT;
    it.iItem = index;
    it.pszText = const_cast<char*>(text);
    return InsertItem(&it);
}
// Sets both mask bits, since the control ignores the image index unless LVIF_IMAGE is present.
int CListCtrl::InsertItem(int index, const char* text, int image) {
    LVITEM it;
    it.mask = LVIF_TEXT | LVIF_IMAGE;
    it.iItem = index;
    it.pszText = const_cast<char*>(text);
    it.iImage = image;
    return InsertItem(&it);
}
BOOL CListCtrl::DeleteItem(int index) {
    return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index)));
}
BOOL CListCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
BOOL CListCtrl::GetItem(LVITEM* item) const {
    return static_cast<BOOL>(SendMessage(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(item)));
}
BOOL CListCtrl::SetItem(const LVITEM* item) {
    return static_cast<BOOL>(SendMessage(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(item)));
}

// Reads at most 1023 characters plus the terminator; longer text is cut. An empty result can mean
// an empty cell or a failed call.
CString CListCtrl::GetItemText(int index, int subItem) const {
    // Zero filling leaves a valid empty string in the buffer if the message writes nothing.
    std::vector<char> buffer(1024, 0);
    LVITEM it;
    // LVM_GETITEMTEXT takes the item from WPARAM, so the structure needs only the subitem and the
    // buffer.
    it.iSubItem = subItem;
    it.pszText = buffer.data();
    it.cchTextMax = static_cast<int>(buffer.size());
    SendMessage(LVM_GETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&it));
    return CString(buffer.data());
}

BOOL CListCtrl::SetItemText(int index, int subItem, const char* text) {
    LVITEM it;
    it.iSubItem = subItem;
    it.pszText = const_cast<char*>(text);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&it)));
}

// Fetches the item's lParam through GetItem. Zero is returned both for a failure and for a stored
// zero, so callers that must tell them apart should use GetItem.
ULONG_PTR CListCtrl::GetItemData(int index) const {
    LVITEM it;
    it.mask = LVIF_PARAM;
    it.iItem = index;
    return GetItem(&it) ? static_cast<ULONG_PTR>(it.lParam) : 0;
}
BOOL CListCtrl::SetItemData(int index, ULONG_PTR data) {
    LVITEM it;
    // With LVIF_PARAM alone in the mask, the item's text, image and state are left as they are.
    it.mask = LVIF_PARAM;
    it.iItem = index;
    it.lParam = static_cast<LPARAM>(data);
    return SetItem(&it);
}
UINT CListCtrl::GetItemState(int index, UINT mask) const {
    return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(index), static_cast<LPARAM>(mask)));
}
// Only bits set in mask change, each taking its value from state. A state of 0 with mask
// LVIS_SELECTED deselects the item and leaves its focus alone.
BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
    LVITEM it;
    it.state = state;
    it.stateMask = mask;
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&it)));
}
// The state image index sits in bits 12 to 15, where 1 is the unchecked box and 2 the checked one.
// State 0x2000 gives 2 - 1 = 1, so TRUE; 0x1000 gives 0, so FALSE. With no state image the
// unsigned subtraction wraps around and also compares as FALSE.
BOOL CListCtrl::GetCheck(int index) const { return ((GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1; }
BOOL CListCtrl::SetCheck(int index, BOOL check) {
    // Image 2 becomes 0x2000 and image 1 becomes 0x1000; the mask keeps the selection and focus
    // bits out of the change.
    return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
}

// The search begins after start, so -1 includes item 0. The flags are reduced to 16 bits, and -1
// is the answer when nothing matches.
int CListCtrl::GetNextItem(int start, int flags) const {
    return static_cast<int>(
        SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(static_cast<WORD>(flags), 0)));
}
UINT CListCtrl::GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }

// A position is the selected item's index plus one (null: none).
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
    const int first = GetNextItem(-1, LVNI_SELECTED);
    // Adding one keeps item 0 distinct from the null position that ends the walk.
    return first < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<std::intptr_t>(first) + 1);
}
// Returns the item the position names and moves the position to the next selected one. With items
// 2 and 5 selected, the first position is 3; the first call returns 2 and leaves 6, the second
// returns 5 and leaves null. A null position on entry decodes to -1.
int CListCtrl::GetNextSelectedItem(POSITION& position) const {
    const int index = static_cast<int>(reinterpret_cast<std::intptr_t>(position)) - 1;
    // The following item is looked up before this one is returned, so deselecting the returned
    // item does not disturb the walk. Inserting or deleting items does, because positions are
    // plain indexes.
    const int next = GetNextItem(index, LVNI_SELECTED);
    position = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<std::intptr_t>(next) + 1);
    return index;
}
int CListCtrl::GetSelectionMark() const { return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK)); }
int CListCtrl::SetSelectionMark(int index) {
    return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, static_cast<LPARAM>(index)));
}
int CListCtrl::FindItem(LVFINDINFO* info, int start) const {
    return static_cast<int>(SendMessage(LVM_FINDITEM, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(info)));
}
BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, ULONG_PTR data) {
    // The caller's data goes in WPARAM and the function in LPARAM; the control passes that data
    // back as the third argument of each comparison.
    return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, static_cast<WPARAM>(data), reinterpret_cast<LPARAM>(compare)));
}
BOOL CListCtrl::SortItemsEx(PFNLVCOMPARE compare, ULONG_PTR data) {
    return static_cast<BOOL>(
        SendMessage(LVM_SORTITEMSEX, static_cast<WPARAM>(data), reinterpret_cast<LPARAM>(compare)));
}

int CListCtrl::HitTest(LVHITTESTINFO* info) const {
    return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
int CListCtrl::HitTest(CPoint point, UINT* flags) const {
    LVHITTESTINFO hi;
    // The point is in the list's client coordinates.
    hi.pt = point;
    const int index = HitTest(&hi);
    if (flags)
        *flags = hi.flags;
    return index;
}
int CListCtrl::SubItemHitTest(LVHITTESTINFO* info) {
    return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
BOOL CListCtrl::GetItemRect(int index, RECT* rect, UINT code) const {
    if (!rect)
        return FALSE;
    // The rectangle carries input as well as output: left holds the LVIR_ code that selects which
    // part is measured, and the control then overwrites it with the result.
    rect->left = static_cast<LONG>(code);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}
BOOL CListCtrl::GetSubItemRect(int index, int subItem, int code, RECT& rect) const {
    // Here top names the subitem and left the part wanted; both must be set before the message and
    // are replaced by coordinates on success.
    rect.top = subItem;
    rect.left = code;
    return static_cast<BOOL>(
        SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect)));
}
BOOL CListCtrl::EnsureVisible(int index, BOOL partialOk) {
    return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partialOk));
}
BOOL CListCtrl::Scroll(CSize size) {
    return static_cast<BOOL>(SendMessage(LVM_SCROLL, static_cast<WPARAM>(size.cx), static_cast<LPARAM>(size.cy)));
}
int CListCtrl::GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
int CListCtrl::GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
int CListCtrl::GetStringWidth(const char* text) const {
    return static_cast<int>(SendMessage(LVM_GETSTRINGWIDTH, 0, reinterpret_cast<LPARAM>(text)));
}
BOOL CListCtrl::RedrawItems(int first, int last) {
    return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(first), static_cast<LPARAM>(last)));
}
BOOL CListCtrl::Arrange(UINT code) { return static_cast<BOOL>(SendMessage(LVM_ARRANGE, code)); }

HIMAGELIST CListCtrl::SetImageList(CImageList* list, int kind) {
    // A null list object becomes a null handle, which removes the current image list of that kind.
    return SetImageList(list ? list->GetSafeHandle() : nullptr, kind);
}
HIMAGELIST CListCtrl::SetImageList(HIMAGELIST list, int kind) {
    return reinterpret_cast<HIMAGELIST>(
        SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(list)));
}
HIMAGELIST CListCtrl::GetImageList(int kind) const {
    return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(kind)));
}
DWORD CListCtrl::SetExtendedStyle(DWORD styles) {
    // WPARAM is the mask of styles to change, and zero means all of them. The given set thus
    // replaces the old one, which is returned.
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(styles)));
}
DWORD CListCtrl::GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
int CListCtrl::SetView(DWORD view) { return static_cast<int>(SendMessage(LVM_SETVIEW, view)); }
DWORD CListCtrl::GetView() const { return static_cast<DWORD>(SendMessage(LVM_GETVIEW)); }
COLORREF CListCtrl::GetBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETBKCOLOR)); }
BOOL CListCtrl::SetBkColor(COLORREF color) {
    return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(color)));
}
COLORREF CListCtrl::GetTextColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETTEXTCOLOR)); }
BOOL CListCtrl::SetTextColor(COLORREF color) {
    return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(color)));
}

HWND CListCtrl::EditLabel(int index) {
    return reinterpret_cast<HWND>(SendMessage(LVM_EDITLABEL, static_cast<WPARAM>(index)));
}
HWND CListCtrl::GetEditControl() const { return reinterpret_cast<HWND>(SendMessage(LVM_GETEDITCONTROL)); }
// An index of -1 tells the control to end the current label edit without starting another.
void CListCtrl::CancelEditLabel() { SendMessage(LVM_EDITLABEL, static_cast<WPARAM>(-1)); }

}  // namespace win
