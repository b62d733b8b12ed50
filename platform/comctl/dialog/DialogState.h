// What the dialog manager keeps for each dialog: its font and base units,
// the default button's id, the control that had the focus, and how its
// modal loop ends. The record is shared: a modal loop holds it so that it
// can read the result after a handler destroyed the window.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/res/DialogUnits.h"
#include "platform/window/WinTypes.h"

#include <memory>

namespace win {

struct DialogState {
    HWND self = nullptr;
    HFONT font = nullptr;  // made from the template, deleted with the dialog
    DialogBaseUnits units;
    WORD defaultId = 0;  // 0: none registered
    HWND savedFocus = nullptr;
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    bool destroyed = false;
};

// The dialog's record; null for a window that is not a dialog.
std::shared_ptr<DialogState> dialogState(HWND hwnd);
void attachDialogState(HWND hwnd, std::shared_ptr<DialogState> state);
// At WM_NCDESTROY: the font goes and the record leaves the window.
void detachDialogState(HWND hwnd);

// The control's WM_GETDLGCODE answer for the message (null: for no key).
LRESULT dialogCode(HWND control, const MSG* msg);
// Moves the focus to a control as the dialog manager does: an edit's text
// is selected, and the default button follows.
void dialogSetFocus(HWND dialog, HWND control);
// Makes the bold frame follow the focus (see Dialogs.h).
void followDefaultButton(HWND dialog, HWND focus);
// The system font's base units.
DialogBaseUnits systemBaseUnits();

}  // namespace win

#include <vector>

namespace win {

// The dialog's controls in navigation order: children in template order,
// the controls of child dialogs (WS_EX_CONTROLPARENT) in their place.
std::vector<HWND> dialogItems(HWND dialog);
// The message the modal loop runs in (registered once).
UINT modalLoopMessage();
// Runs the modal loop of a dialog already made (DialogModal.cpp).
INT_PTR runDialogLoop(HWND dialog, const std::shared_ptr<DialogState>& state);

}  // namespace win
