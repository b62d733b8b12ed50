/*
 * Forwards calls on a header object to its window, one HDM_ message for each, with structures
 * passed by pointer for the control to read or fill. Items have two numberings that callers must
 * keep apart: the index, which names an item in most calls, and the order, its place from left to
 * right.
 */
#include "platform/mfc/controls/CHeaderCtrl.h"

#include "platform/comctl/ControlClasses.h"

namespace win {

IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // The header class must exist before CWnd::Create asks for it by name.
    RegisterControlClasses();
    return CWnd::Create(WC_HEADER, nullptr, style, rect, parent, id);
}

int CHeaderCtrl::GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
int CHeaderCtrl::InsertItem(int index, HDITEM* item) {
    return static_cast<int>(SendMessage(HDM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}
BOOL CHeaderCtrl::DeleteItem(int index) {
    return static_cast<BOOL>(SendMessage(HDM_DELETEITEM, static_cast<WPARAM>(index)));
}
BOOL CHeaderCtrl::GetItem(int index, HDITEM* item) const {
    // The caller sets the mask in the structure first; it chooses which fields the control fills
    // in.
    return static_cast<BOOL>(SendMessage(HDM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}
BOOL CHeaderCtrl::SetItem(int index, HDITEM* item) {
    return static_cast<BOOL>(SendMessage(HDM_SETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}
BOOL CHeaderCtrl::GetItemRect(int index, RECT* rect) const {
    return static_cast<BOOL>(SendMessage(HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}
BOOL CHeaderCtrl::Layout(HDLAYOUT* layout) {
    // Only computes a size and position into the caller's structure; moving the header there is
    // left to the caller.
    return static_cast<BOOL>(SendMessage(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(layout)));
}
int CHeaderCtrl::HitTest(HDHITTESTINFO* info) const {
    // The caller fills in the point; the item found and the flags come back in the same structure.
    return static_cast<int>(SendMessage(HDM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
HIMAGELIST CHeaderCtrl::SetImageList(HIMAGELIST list) {
    // Answers the list that was set before.
    return reinterpret_cast<HIMAGELIST>(SendMessage(HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list)));
}
HIMAGELIST CHeaderCtrl::GetImageList() const { return reinterpret_cast<HIMAGELIST>(SendMessage(HDM_GETIMAGELIST)); }
int CHeaderCtrl::OrderToIndex(int order) const {
    // If the columns stand in the order 2, 0, 1, place 0 gives index 2.
    return static_cast<int>(SendMessage(HDM_ORDERTOINDEX, static_cast<WPARAM>(order)));
}
BOOL CHeaderCtrl::GetOrderArray(int* order, int count) const {
    // The array must have room for count ints, since the control writes through the bare pointer.
    return static_cast<BOOL>(
        SendMessage(HDM_GETORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(order)));
}
BOOL CHeaderCtrl::SetOrderArray(int count, const int* order) {
    return static_cast<BOOL>(
        SendMessage(HDM_SETORDERARRAY, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(order)));
}

}  // namespace win
