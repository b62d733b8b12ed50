/*
 * Wraps each toolbar operation in one TB_ message to the control's window, casting arguments and
 * answers to typed values. The object keeps no copy of the buttons, so a query reflects what the
 * control holds at that moment. Create has to run first, because it registers the window class and
 * announces the TBBUTTON size that the button calls depend on.
 */
#include "platform/mfc/controls/CToolBarCtrl.h"

#include "platform/comctl/ControlClasses.h"

namespace win {

IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)

BOOL CToolBarCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    RegisterControlClasses();
    if (!CWnd::Create(TOOLBARCLASSNAME, nullptr, style, rect, parent, id))
        return FALSE;
    // The control learns from this size which TBBUTTON layout the program was built with, so it
    // has to arrive before the first button does.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    return TRUE;
}

// The count is tested before the cast because WPARAM is unsigned: -1 would otherwise reach the
// control as a huge count.
BOOL CToolBarCtrl::AddButtons(int count, TBBUTTON* buttons) {
    return count > 0 && SendMessage(TB_ADDBUTTONS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buttons)) != 0;
}
BOOL CToolBarCtrl::InsertButton(int index, TBBUTTON* button) {
    return index >= 0 &&
           SendMessage(TB_INSERTBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(button)) != 0;
}
BOOL CToolBarCtrl::DeleteButton(int index) {
    return index >= 0 && SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(index), 0) != 0;
}
BOOL CToolBarCtrl::GetButton(int index, TBBUTTON* button) const {
    return index >= 0 && SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(button)) != 0;
}
int CToolBarCtrl::GetButtonCount() const { return static_cast<int>(SendMessage(TB_BUTTONCOUNT, 0, 0)); }
// A -1 answer (no such command) becomes 0xFFFFFFFF here. Passed on as an int index it turns back
// into -1, which GetButton, DeleteButton and GetItemRect refuse.
UINT CToolBarCtrl::CommandToIndex(UINT command) const {
    return static_cast<UINT>(SendMessage(TB_COMMANDTOINDEX, command, 0));
}
int CToolBarCtrl::AddBitmap(int count, HBITMAP bitmap) {
    TBADDBITMAP add;
    add.nID = reinterpret_cast<UINT_PTR>(bitmap);
    return static_cast<int>(SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&add)));
}
// Replaces the whole state rather than adding bits: TBSTATE_CHECKED (1) alone leaves the button
// disabled, while 1 | TBSTATE_ENABLED (4) = 5 keeps it usable.
BOOL CToolBarCtrl::SetState(int command, UINT state) {
    return static_cast<BOOL>(
        SendMessage(TB_SETSTATE, static_cast<WPARAM>(command), MAKELPARAM(static_cast<int>(state), 0)));
}
// An unknown command answers -1, which has all bits set, so compare with -1 before testing single
// bits.
int CToolBarCtrl::GetState(int command) const {
    return static_cast<int>(SendMessage(TB_GETSTATE, static_cast<WPARAM>(command), 0));
}
// The flag travels in the low word of LPARAM, so pass TRUE or FALSE: a value such as 0x10000 would
// arrive as 0. EnableButton and HideButton pack theirs the same way.
BOOL CToolBarCtrl::CheckButton(int command, BOOL check) {
    return static_cast<BOOL>(SendMessage(TB_CHECKBUTTON, static_cast<WPARAM>(command), MAKELPARAM(check, 0)));
}
BOOL CToolBarCtrl::EnableButton(int command, BOOL enable) {
    return static_cast<BOOL>(SendMessage(TB_ENABLEBUTTON, static_cast<WPARAM>(command), MAKELPARAM(enable, 0)));
}
BOOL CToolBarCtrl::HideButton(int command, BOOL hide) {
    return static_cast<BOOL>(SendMessage(TB_HIDEBUTTON, static_cast<WPARAM>(command), MAKELPARAM(hide, 0)));
}
BOOL CToolBarCtrl::IsButtonChecked(int command) const {
    return static_cast<BOOL>(SendMessage(TB_ISBUTTONCHECKED, static_cast<WPARAM>(command), 0));
}
BOOL CToolBarCtrl::IsButtonEnabled(int command) const {
    return static_cast<BOOL>(SendMessage(TB_ISBUTTONENABLED, static_cast<WPARAM>(command), 0));
}
BOOL CToolBarCtrl::GetItemRect(int index, RECT* rect) const {
    return index >= 0 && SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)) != 0;
}
// Width goes in the low word and height in the high word: 24 by 22 is sent as 0x00160018.
BOOL CToolBarCtrl::SetButtonSize(SIZE size) {
    return static_cast<BOOL>(SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx, size.cy)));
}
BOOL CToolBarCtrl::SetBitmapSize(SIZE size) {
    return static_cast<BOOL>(SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy)));
}
void CToolBarCtrl::AutoSize() { SendMessage(TB_AUTOSIZE, 0, 0); }
// Answers the list that was set before; nothing here destroys it.
HIMAGELIST CToolBarCtrl::SetImageList(HIMAGELIST list) {
    return reinterpret_cast<HIMAGELIST>(SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list)));
}
HIMAGELIST CToolBarCtrl::GetImageList() const {
    return reinterpret_cast<HIMAGELIST>(SendMessage(TB_GETIMAGELIST, 0, 0));
}
int CToolBarCtrl::GetHotItem() const { return static_cast<int>(SendMessage(TB_GETHOTITEM, 0, 0)); }

}  // namespace win
