// The framework's tab control: a CWnd over WC_TABCONTROL whose members
// send the TCM_ messages.
#pragma once

#include "platform/comctl/tab/TabMessages.h"
#include "platform/mfc/window/CWnd.h"

namespace win {

class CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
public:
    CTabCtrl() = default;

    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    LONG InsertItem(int index, const char* text);
    LONG InsertItem(int index, TCITEM* item);
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    BOOL GetItem(int index, TCITEM* item) const;
    BOOL SetItem(int index, TCITEM* item);
    int GetItemCount() const;
    BOOL GetItemRect(int index, RECT* rect) const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetCurFocus() const;
    void SetCurFocus(int index);
    int HitTest(TCHITTESTINFO* info) const;
    // larger TRUE: display area -> window rectangle.
    void AdjustRect(BOOL larger, RECT* rect);
    SIZE SetItemSize(SIZE size);
    void SetPadding(SIZE size);
    int GetRowCount() const;
    HIMAGELIST SetImageList(HIMAGELIST list);
    HIMAGELIST GetImageList() const;
};

}  // namespace win
