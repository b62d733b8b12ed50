// CListCtrl: the framework's object for a list view window; every call is
// the matching LVM_ message (platform/comctl/listview/ListView.h has the
// control's rules). Calls naming an item or column out of range fail
// (FALSE, -1 or an empty text). GetHeaderCtrl joins a CHeaderCtrl to the
// list's header child when first asked for.
#pragma once

#include "platform/comctl/listview/ListViewMessages.h"
#include "platform/mfc/collections/SerializeElements.h"
#include "platform/mfc/controls/CHeaderCtrl.h"
#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/CWnd.h"

namespace win {

class CImageList;

// A thin object over one list view window. Setters that take a structure read only the fields its
// mask names, and getters fill only those, so the mask must be set before the call.
class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    CListCtrl() = default;
    ~CListCtrl() override;

    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Columns.
    int InsertColumn(int index, const LVCOLUMN* column);
    int InsertColumn(int index, const char* heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int index);
    BOOL GetColumn(int index, LVCOLUMN* column) const;
    BOOL SetColumn(int index, const LVCOLUMN* column);
    int GetColumnWidth(int index) const;
    BOOL SetColumnWidth(int index, int width);
    // The returned object is a member of this one: callers must not delete it or keep it beyond
    // the list object's life.
    CHeaderCtrl* GetHeaderCtrl() const;

    // Items.
    int GetItemCount() const;
    BOOL SetItemCount(int count);
    int InsertItem(const LVITEM* item);
    int InsertItem(int index, const char* text);
    int InsertItem(int index, const char* text, int image);
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    BOOL GetItem(LVITEM* item) const;
    BOOL SetItem(const LVITEM* item);
    CString GetItemText(int index, int subItem) const;
    BOOL SetItemText(int index, int subItem, const char* text);
    ULONG_PTR GetItemData(int index) const;
    BOOL SetItemData(int index, ULONG_PTR data);
    UINT GetItemState(int index, UINT mask) const;
    BOOL SetItemState(int index, UINT state, UINT mask);
    // Meaningful when the list shows check boxes, as the answer comes from the item's state image.
    BOOL GetCheck(int index) const;
    BOOL SetCheck(int index, BOOL check = TRUE);

    // Selection and finding.
    int GetNextItem(int start, int flags) const;
    UINT GetSelectedCount() const;
    // Start here and call GetNextSelectedItem while the position is not null.
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& position) const;
    int GetSelectionMark() const;
    int SetSelectionMark(int index);
    int FindItem(LVFINDINFO* info, int start = -1) const;
    // The comparison receives the lParam values of two items, so give each item usable data with
    // SetItemData first.
    BOOL SortItems(PFNLVCOMPARE compare, ULONG_PTR data);
    // The comparison receives the current indexes of two items instead of their data, which lets
    // it read their texts.
    BOOL SortItemsEx(PFNLVCOMPARE compare, ULONG_PTR data);

    // Places.
    int HitTest(LVHITTESTINFO* info) const;
    // Passing null for flags is allowed when only the index matters.
    int HitTest(CPoint point, UINT* flags = nullptr) const;
    int SubItemHitTest(LVHITTESTINFO* info);
    BOOL GetItemRect(int index, RECT* rect, UINT code) const;
    BOOL GetSubItemRect(int index, int subItem, int code, RECT& rect) const;
    BOOL EnsureVisible(int index, BOOL partialOk);
    BOOL Scroll(CSize size);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    int GetStringWidth(const char* text) const;
    BOOL RedrawItems(int first, int last);
    BOOL Arrange(UINT code);

    // Looks.
    HIMAGELIST SetImageList(CImageList* list, int kind);
    HIMAGELIST SetImageList(HIMAGELIST list, int kind);
    HIMAGELIST GetImageList(int kind) const;
    // Replaces the whole extended set. To add one style, combine it with GetExtendedStyle first.
    DWORD SetExtendedStyle(DWORD styles);
    DWORD GetExtendedStyle() const;
    int SetView(DWORD view);
    DWORD GetView() const;
    COLORREF GetBkColor() const;
    BOOL SetBkColor(COLORREF color);
    COLORREF GetTextColor() const;
    BOOL SetTextColor(COLORREF color);

    // Label editing.
    HWND EditLabel(int index);
    // Null when no label is being edited.
    HWND GetEditControl() const;
    void CancelEditLabel();

private:
    // Mutable because GetHeaderCtrl is const yet may attach or reattach this object; the
    // destructor detaches it.
    mutable CHeaderCtrl header_;
};

}  // namespace win
