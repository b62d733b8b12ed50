// CHeaderCtrl: the framework's object for a header window; every call is
// the matching HDM_ message (platform/comctl/header/Header.h has the
// control's rules). Calls naming an item out of range fail.
#pragma once

#include "platform/comctl/header/HeaderMessages.h"
#include "platform/mfc/window/CWnd.h"

namespace win {

class CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    CHeaderCtrl() = default;

    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetItemCount() const;
    int InsertItem(int index, HDITEM* item);
    BOOL DeleteItem(int index);
    BOOL GetItem(int index, HDITEM* item) const;
    BOOL SetItem(int index, HDITEM* item);
    BOOL GetItemRect(int index, RECT* rect) const;
    BOOL Layout(HDLAYOUT* layout);
    int HitTest(HDHITTESTINFO* info) const;
    HIMAGELIST SetImageList(HIMAGELIST list);
    HIMAGELIST GetImageList() const;
    int OrderToIndex(int order) const;
    BOOL GetOrderArray(int* order, int count) const;
    BOOL SetOrderArray(int count, const int* order);
};

}  // namespace win
