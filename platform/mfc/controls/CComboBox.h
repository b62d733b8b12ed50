// CComboBox: the framework's object for a COMBOBOX window; every call is
// the matching CB_ message (platform/comctl/combobox/ComboBox.h has the
// control's rules). An owner-drawn combo's requests its parent reflects
// (the parent is a CWnd without its own handler) reach DrawItem,
// MeasureItem, CompareItem and DeleteItem.
#pragma once

#include "platform/comctl/ControlMessages.h"
#include "platform/mfc/window/CWnd.h"

namespace win {

class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    CComboBox() = default;

    // The height is the field's and the dropped list's together, as for
    // the window; a combo with a button keeps only its field's.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int AddString(const char* text);
    int InsertString(int index, const char* text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetLBText(int index, char* buffer) const;
    int GetLBTextLen(int index) const;
    int FindString(int start, const char* text) const;
    int FindStringExact(int start, const char* text) const;
    int SelectString(int start, const char* text);
    ULONG_PTR GetItemData(int index) const;
    int SetItemData(int index, ULONG_PTR data);
    int GetItemHeight(int index) const;
    int SetItemHeight(int index, UINT height);
    int GetTopIndex() const;
    int SetTopIndex(int index);
    void ShowDropDown(BOOL show = TRUE);
    BOOL GetDroppedState() const;
    void GetDroppedControlRect(RECT* rect) const;
    int GetDroppedWidth() const;
    int SetDroppedWidth(UINT width);
    BOOL SetMinVisibleItems(int count);
    int GetMinVisible() const;
    BOOL LimitText(int length);
    DWORD GetEditSel() const;
    BOOL SetEditSel(int start, int end);

    virtual void DrawItem(DRAWITEMSTRUCT* item);
    virtual void MeasureItem(MEASUREITEMSTRUCT* item);
    // Answers -1, 0 or 1; the default keeps the order items came in.
    virtual int CompareItem(COMPAREITEMSTRUCT* item);
    virtual void DeleteItem(DELETEITEMSTRUCT* item);

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

}  // namespace win
