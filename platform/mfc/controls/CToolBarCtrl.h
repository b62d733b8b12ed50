// The framework's toolbar control: a CWnd over TOOLBARCLASSNAME whose
// members send the TB_ messages.
#pragma once

#include "platform/comctl/toolbar/ToolbarMessages.h"
#include "platform/mfc/window/CWnd.h"

namespace win {

// Buttons are named in two ways. Inserting, deleting, GetButton and GetItemRect take a zero-based
// position, which shifts as buttons come and go; the state, check, enable and hide calls take the
// command id, which does not.
class CToolBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolBarCtrl)
public:
    CToolBarCtrl() = default;

    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    BOOL AddButtons(int count, TBBUTTON* buttons);
    BOOL InsertButton(int index, TBBUTTON* button);
    BOOL DeleteButton(int index);
    BOOL GetButton(int index, TBBUTTON* button) const;
    int GetButtonCount() const;
    // Bridges the two ways of naming a button; look the position up again after an insertion or
    // deletion.
    UINT CommandToIndex(UINT command) const;
    // The first image's index, or -1.
    int AddBitmap(int count, HBITMAP bitmap);
    // Pass the full set of TBSTATE_ bits, not just the one to change.
    BOOL SetState(int command, UINT state);
    int GetState(int command) const;
    BOOL CheckButton(int command, BOOL check = TRUE);
    BOOL EnableButton(int command, BOOL enable = TRUE);
    BOOL HideButton(int command, BOOL hide = TRUE);
    BOOL IsButtonChecked(int command) const;
    BOOL IsButtonEnabled(int command) const;
    BOOL GetItemRect(int index, RECT* rect) const;
    BOOL SetButtonSize(SIZE size);
    BOOL SetBitmapSize(SIZE size);
    void AutoSize();
    HIMAGELIST SetImageList(HIMAGELIST list);
    HIMAGELIST GetImageList() const;
    int GetHotItem() const;
};

}  // namespace win
