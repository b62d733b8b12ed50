// CTreeCtrl: the framework's object for a tree view window; every call is
// the matching TVM_ message (platform/comctl/treeview/TreeView.h has the
// control's rules). Calls naming a stale item fail.
#pragma once

#include "platform/comctl/treeview/TreeViewMessages.h"
#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/CImageList.h"
#include "platform/mfc/window/CWnd.h"

namespace win {

class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    CTreeCtrl() = default;

    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    HTREEITEM InsertItem(const TVINSERTSTRUCT* insert);
    HTREEITEM InsertItem(const char* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();
    BOOL Expand(HTREEITEM item, UINT code);
    UINT GetCount() const;
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetFirstVisibleItem() const;
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const;
    HTREEITEM GetPrevVisibleItem(HTREEITEM item) const;
    HTREEITEM GetSelectedItem() const;
    HTREEITEM GetDropHilightItem() const;
    BOOL SelectItem(HTREEITEM item);
    BOOL SelectDropTarget(HTREEITEM item);
    BOOL GetItem(TVITEM* item) const;
    BOOL SetItem(TVITEM* item);
    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, const char* text);
    ULONG_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, ULONG_PTR data);
    UINT GetItemState(HTREEITEM item, UINT mask) const;
    BOOL GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const;
    BOOL EnsureVisible(HTREEITEM item);
    HTREEITEM HitTest(CPoint point, UINT* flags = nullptr) const;
    HWND EditLabel(HTREEITEM item);
    HWND GetEditControl() const;
    BOOL EndEditLabelNow(BOOL cancel);
    UINT GetVisibleCount() const;
    UINT GetIndent() const;
    void SetIndent(UINT indent);
    int GetItemHeight() const;
    int SetItemHeight(int height);

    HTREEITEM GetLastVisibleItem() const;
    BOOL SelectSetFirstVisible(HTREEITEM item);
    BOOL ItemHasChildren(HTREEITEM item) const;
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
    // `which` TVSIL_NORMAL or TVSIL_STATE; the answers are temporary
    // wrappers of the lists (null when none).
    CImageList* GetImageList(int which) const;
    CImageList* SetImageList(CImageList* list, int which);
    // The check box of TVS_CHECKBOXES: state image 2 is checked, 1 not.
    BOOL GetCheck(HTREEITEM item) const;
    BOOL SetCheck(HTREEITEM item, BOOL check = TRUE);
    // A new image list of the item's image and label, owned by the caller
    // (delete it); null when the item is stale.
    CImageList* CreateDragImage(HTREEITEM item);
    COLORREF GetBkColor() const;
    COLORREF SetBkColor(COLORREF color);  // CLR_NONE: the system's colour again
    COLORREF GetTextColor() const;
    COLORREF SetTextColor(COLORREF color);
    // The tree's tooltip control (null with TVS_NOTOOLTIPS); setting one
    // answers the old one, which the caller then owns.
    HWND GetToolTips() const;
    HWND SetToolTips(HWND tips);
};

}  // namespace win
