/*
 * Turns method calls into TVM_ messages for a tree view window, which owns the items; the object
 * itself stores none. Navigation runs through GetNextItem with a TVGN_ code, and the property
 * calls fill a TVITEM and go through GetItem or SetItem. The mask in that structure decides which
 * fields count, so a new property call has to set the mask bit along with its field. Create comes
 * first, since it registers the window class.
 */
#include "platform/mfc/controls/CTreeCtrl.h"

#include "platform/comctl/ControlClasses.h"

#include <cstring>

namespace win {

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

namespace {
// These two casts keep item handles typed in the methods below while the messages carry plain
// integers.
LPARAM itemParam(HTREEITEM item) { return reinterpret_cast<LPARAM>(item); }
HTREEITEM asItem(LRESULT r) { return reinterpret_cast<HTREEITEM>(r); }
}  // namespace

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    RegisterControlClasses();
    return CWnd::Create(WC_TREEVIEW, nullptr, style, rect, parent, id);
}

HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCT* insert) {
    return asItem(SendMessage(TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(insert)));
}

// Only TVIF_TEXT is in the mask, so the control ignores the other item fields; set image, data or
// state afterwards or use the structure overload.
HTREEITEM CTreeCtrl::InsertItem(const char* text, HTREEITEM parent, HTREEITEM after) {
    TVINSERTSTRUCT is;
    is.hParent = parent;
    is.hInsertAfter = after;
    is.item.mask = TVIF_TEXT;
    is.item.pszText = const_cast<char*>(text);
    return InsertItem(&is);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item) {
    return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, itemParam(item)));
}
// Deleting TVI_ROOT stands for deleting the whole tree.
BOOL CTreeCtrl::DeleteAllItems() { return DeleteItem(TVI_ROOT); }
BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
    return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, itemParam(item)));
}
UINT CTreeCtrl::GetCount() const { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }
// The relation in `code` decides whether `item` matters: root, first and last visible, caret and
// drop highlight are properties of the tree, so their helpers pass null.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const {
    return asItem(SendMessage(TVM_GETNEXTITEM, code, itemParam(item)));
}
HTREEITEM CTreeCtrl::GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
HTREEITEM CTreeCtrl::GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
HTREEITEM CTreeCtrl::GetPrevVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUSVISIBLE); }
HTREEITEM CTreeCtrl::GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
HTREEITEM CTreeCtrl::GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
// The caret item is the selection; null clears it.
BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
    return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_CARET, itemParam(item)));
}
// Marks a drop target without moving the selection, so the two can differ during a drag. Pass null
// to remove the mark when the drag ends.
BOOL CTreeCtrl::SelectDropTarget(HTREEITEM item) {
    return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, itemParam(item)));
}
BOOL CTreeCtrl::GetItem(TVITEM* item) const {
    return static_cast<BOOL>(SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(item)));
}
BOOL CTreeCtrl::SetItem(TVITEM* item) {
    return static_cast<BOOL>(SendMessage(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(item)));
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
    // Room for 1023 characters and the terminator; a longer label comes back cut. A failed lookup
    // answers an empty string, the same as an item with an empty label.
    char buffer[1024] = {};
    TVITEM it;
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = buffer;
    it.cchTextMax = sizeof buffer;
    return GetItem(&it) ? CString(buffer) : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, const char* text) {
    TVITEM it;
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = const_cast<char*>(text);
    return SetItem(&it);
}

// 0 means either that the lookup failed or that 0 was stored; call GetItem directly where the
// difference matters.
ULONG_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
    TVITEM it;
    it.mask = TVIF_PARAM;
    it.hItem = item;
    return GetItem(&it) ? static_cast<ULONG_PTR>(it.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, ULONG_PTR data) {
    TVITEM it;
    it.mask = TVIF_PARAM;
    it.hItem = item;
    it.lParam = static_cast<LPARAM>(data);
    return SetItem(&it);
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const {
    TVITEM it;
    it.mask = TVIF_STATE;
    it.hItem = item;
    it.stateMask = mask;
    // The control may hand back state bits beyond those asked for, so the answer is masked again.
    return GetItem(&it) ? (it.state & mask) : 0;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const {
    if (!rect)
        return FALSE;
    // The message reads the item from the rectangle it fills.
    static_assert(sizeof item <= sizeof *rect, "an item handle fits in a rectangle");
    // The handle is copied in before the send because `rect` is both input and output. Copying
    // bytes avoids writing through a pointer of another type into the RECT. The null test above
    // has to stay ahead of it.
    std::memcpy(static_cast<void*>(rect), &item, sizeof item);
    return static_cast<BOOL>(
        SendMessage(TVM_GETITEMRECT, static_cast<WPARAM>(textOnly), reinterpret_cast<LPARAM>(rect)));
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item) {
    return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, itemParam(item)));
}

// `point` is in client coordinates. `flags` is written on a miss too, where it tells on which side
// of the tree or in which empty area the point fell.
HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const {
    TVHITTESTINFO hi;
    hi.pt = POINT{point.x, point.y};
    SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi));
    if (flags)
        *flags = hi.flags;
    return hi.hItem;
}

// Label editing needs the TVS_EDITLABELS style. The answer is the edit control's window, or null
// when editing did not start; that window lives only as long as the edit.
HWND CTreeCtrl::EditLabel(HTREEITEM item) {
    return reinterpret_cast<HWND>(SendMessage(TVM_EDITLABEL, 0, itemParam(item)));
}
HWND CTreeCtrl::GetEditControl() const { return reinterpret_cast<HWND>(SendMessage(TVM_GETEDITCONTROL)); }
// TRUE drops the typed text, FALSE keeps it as the new label.
BOOL CTreeCtrl::EndEditLabelNow(BOOL cancel) {
    return static_cast<BOOL>(SendMessage(TVM_ENDEDITLABELNOW, static_cast<WPARAM>(cancel)));
}
UINT CTreeCtrl::GetVisibleCount() const { return static_cast<UINT>(SendMessage(TVM_GETVISIBLECOUNT)); }
UINT CTreeCtrl::GetIndent() const { return static_cast<UINT>(SendMessage(TVM_GETINDENT)); }
void CTreeCtrl::SetIndent(UINT indent) { SendMessage(TVM_SETINDENT, indent); }
int CTreeCtrl::GetItemHeight() const { return static_cast<int>(SendMessage(TVM_GETITEMHEIGHT)); }
// The height is a 16-bit value: -1, which asks for the default height, is sent as 0xFFFF rather
// than widened to fill WPARAM. Answers the former height.
int CTreeCtrl::SetItemHeight(int height) {
    return static_cast<int>(SendMessage(TVM_SETITEMHEIGHT, static_cast<WPARAM>(static_cast<std::uint16_t>(height))));
}

HTREEITEM CTreeCtrl::GetLastVisibleItem() const { return GetNextItem(nullptr, TVGN_LASTVISIBLE); }
// Scrolls the item to the top; despite the message's name the selection stays where it is.
BOOL CTreeCtrl::SelectSetFirstVisible(HTREEITEM item) {
    return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_FIRSTVISIBLE, itemParam(item)));
}

// Reads the item's children flag, which a program can set before it inserts any children. TRUE
// therefore does not promise that GetChildItem finds one.
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
    TVITEM it;
    it.mask = TVIF_CHILDREN;
    it.hItem = item;
    return GetItem(&it) && it.cChildren != 0;
}

// Only bits present in `mask` change: state 0 with mask TVIS_BOLD removes bold and leaves the rest
// alone.
BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) {
    TVITEM it;
    it.mask = TVIF_STATE;
    it.hItem = item;
    it.state = state;
    it.stateMask = mask;
    return SetItem(&it);
}

// Both outputs are left untouched when the lookup fails.
BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
    TVITEM it;
    it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    it.hItem = item;
    if (!GetItem(&it))
        return FALSE;
    image = it.iImage;
    selectedImage = it.iSelectedImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
    TVITEM it;
    it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    it.hItem = item;
    it.iImage = image;
    it.iSelectedImage = selectedImage;
    return SetItem(&it);
}

CImageList* CTreeCtrl::GetImageList(int which) const {
    auto list = reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, static_cast<WPARAM>(which)));
    return list ? CImageList::FromHandle(list) : nullptr;
}

// A null `list` takes the current one away. The replaced list is answered, not destroyed.
CImageList* CTreeCtrl::SetImageList(CImageList* list, int which) {
    auto old =
        reinterpret_cast<HIMAGELIST>(SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(which),
                                                 reinterpret_cast<LPARAM>(list ? list->GetSafeHandle() : nullptr)));
    return old ? CImageList::FromHandle(old) : nullptr;
}

// The state image index sits in bits 12 to 15: 0x2000 shifted down by 12 is 2, checked. Index 1,
// index 0 (no state image) and a failed lookup all answer FALSE.
BOOL CTreeCtrl::GetCheck(HTREEITEM item) const {
    return STATEIMAGEMASKTOINDEX(GetItemState(item, TVIS_STATEIMAGEMASK)) == 2;
}
// Writes 0x2000 for checked or 0x1000 for unchecked under the mask 0xF000, so selection, bold and
// expansion are not disturbed.
BOOL CTreeCtrl::SetCheck(HTREEITEM item, BOOL check) {
    return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), TVIS_STATEIMAGEMASK);
}

CImageList* CTreeCtrl::CreateDragImage(HTREEITEM item) {
    auto list = reinterpret_cast<HIMAGELIST>(SendMessage(TVM_CREATEDRAGIMAGE, 0, itemParam(item)));
    if (!list)
        return nullptr;
    // Uses a heap object instead of FromHandle's temporary wrapper, because the caller keeps this
    // list.
    auto* made = new CImageList;
    made->Attach(list);
    return made;
}

COLORREF CTreeCtrl::GetBkColor() const { return static_cast<COLORREF>(SendMessage(TVM_GETBKCOLOR)); }
// Answers the former colour, as SetTextColor does, so a caller can put it back later.
COLORREF CTreeCtrl::SetBkColor(COLORREF color) {
    return static_cast<COLORREF>(SendMessage(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(color)));
}
COLORREF CTreeCtrl::GetTextColor() const { return static_cast<COLORREF>(SendMessage(TVM_GETTEXTCOLOR)); }
COLORREF CTreeCtrl::SetTextColor(COLORREF color) {
    return static_cast<COLORREF>(SendMessage(TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(color)));
}
HWND CTreeCtrl::GetToolTips() const { return reinterpret_cast<HWND>(SendMessage(TVM_GETTOOLTIPS)); }
HWND CTreeCtrl::SetToolTips(HWND tips) {
    return reinterpret_cast<HWND>(SendMessage(TVM_SETTOOLTIPS, reinterpret_cast<WPARAM>(tips)));
}

}  // namespace win
