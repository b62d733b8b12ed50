// The record behind one BUTTON window: its check, whether it is pushed, how
// it was pushed, its font and image. Shared by the button's sources; the
// window keeps a pointer to it in its extra bytes.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/window/WinTypes.h"

namespace win {

struct ButtonState {
    HWND hwnd = nullptr;
    UINT check = 0;       // BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE
    bool pushed = false;  // drawn pushed (BST_PUSHED)
    bool focused = false;
    bool mousePress = false;  // the left button pressed it and holds the capture
    bool spacePress = false;  // Space pressed it
    HFONT font = nullptr;     // the caller's (WM_SETFONT), never deleted here
    HANDLE image = nullptr;   // BM_SETIMAGE's; the caller owns it
    UINT imageType = 0;       // IMAGE_BITMAP or IMAGE_ICON
    UINT ownerAction = 0;     // ODA_ of the next WM_DRAWITEM (0: ODA_DRAWENTIRE)
    int busy = 0;             // handlers under way (see ControlWindow.h)
    bool dead = false;
};

DWORD buttonStyle(const ButtonState& st);
DWORD buttonType(const ButtonState& st);  // the BS_ kind (low four bits)
bool isCheckKind(DWORD type);             // check boxes and radio buttons
bool isRadioKind(DWORD type);

// Painting (ButtonPaint.cpp).
void paintButton(ButtonState& st, HDC dc);

}  // namespace win
