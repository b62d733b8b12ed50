/*
 * Maps an X keysym to a virtual key, a scan code and an extended flag, holding no state between
 * calls. Letters, digits, function keys and keypad digits lie in unbroken runs and are worked out
 * by their offset from the first of the run; other keys are looked up in a table.
 */
#include "platform/window/x11/X11Keys.h"

#include "platform/window/WindowConstants.h"

#include <X11/keysym.h>

namespace win {

namespace {

// One row per keysym, but several rows may share a virtual key: XK_KP_Decimal and XK_KP_Delete
// both give 0x6E. The table therefore cannot be read backwards to find a single keysym.
struct Entry {
    unsigned long keysym;
    int vk;
    int scan;  // 0: the layout's usual scan code for vk
    bool extended;
};

// Keys outside the letter, digit and function-key ranges. The right-hand
// modifiers share their virtual key with the left ones and differ in scan
// code or the extended flag, as the keyboard reports them.
constexpr Entry kKeys[] = {
    {XK_BackSpace, VK_BACK, 0, false},
    {XK_Tab, VK_TAB, 0, false},
    {XK_ISO_Left_Tab, VK_TAB, 0, false},
    {XK_Return, VK_RETURN, 0, false},
    {XK_KP_Enter, VK_RETURN, 0x1C, true},
    {XK_Escape, VK_ESCAPE, 0, false},
    {XK_space, VK_SPACE, 0, false},
    {XK_Shift_L, VK_SHIFT, 0, false},
    {XK_Shift_R, VK_SHIFT, 0x36, false},
    {XK_Control_L, VK_CONTROL, 0, false},
    {XK_Control_R, VK_CONTROL, 0x1D, true},
    {XK_Alt_L, VK_MENU, 0, false},
    {XK_Alt_R, VK_MENU, 0x38, true},
    {XK_Meta_L, VK_MENU, 0, false},
    {XK_ISO_Level3_Shift, VK_MENU, 0x38, true},
    {XK_Caps_Lock, VK_CAPITAL, 0, false},
    {XK_Pause, VK_PAUSE, 0x45, false},
    {XK_Print, 0x2C, 0x37, true},
    {XK_Num_Lock, 0x90, 0, false},
    {XK_Scroll_Lock, 0x91, 0, false},
    {XK_Home, VK_HOME, 0, false},
    {XK_End, VK_END, 0, false},
    {XK_Prior, VK_PRIOR, 0, false},
    {XK_Next, VK_NEXT, 0, false},
    {XK_Left, VK_LEFT, 0, false},
    {XK_Right, VK_RIGHT, 0, false},
    {XK_Up, VK_UP, 0, false},
    {XK_Down, VK_DOWN, 0, false},
    {XK_Insert, VK_INSERT, 0, false},
    {XK_Delete, VK_DELETE, 0, false},
    {XK_Menu, VK_APPS, 0, false},
    {XK_Super_L, 0x5B, 0, false},
    {XK_Super_R, 0x5C, 0, false},
    {XK_minus, 0xBD, 0, false},
    {XK_equal, 0xBB, 0, false},
    {XK_bracketleft, 0xDB, 0, false},
    {XK_bracketright, 0xDD, 0, false},
    {XK_semicolon, 0xBA, 0, false},
    {XK_apostrophe, 0xDE, 0, false},
    {XK_grave, 0xC0, 0, false},
    {XK_backslash, 0xDC, 0, false},
    {XK_comma, 0xBC, 0, false},
    {XK_period, 0xBE, 0, false},
    {XK_slash, 0xBF, 0, false},
    {XK_KP_Multiply, 0x6A, 0, false},
    {XK_KP_Add, 0x6B, 0, false},
    {XK_KP_Subtract, 0x6D, 0, false},
    {XK_KP_Decimal, 0x6E, 0, false},
    {XK_KP_Delete, 0x6E, 0, false},
    {XK_KP_Divide, 0x6F, 0, false},
    {XK_KP_Home, 0x67, 0, false},
    {XK_KP_Up, 0x68, 0, false},
    {XK_KP_Prior, 0x69, 0, false},
    {XK_KP_Left, 0x64, 0, false},
    {XK_KP_Begin, 0x65, 0, false},
    {XK_KP_Right, 0x66, 0, false},
    {XK_KP_End, 0x61, 0, false},
    {XK_KP_Down, 0x62, 0, false},
    {XK_KP_Next, 0x63, 0, false},
    {XK_KP_Insert, 0x60, 0, false},
};

}  // namespace

// Both letter cases give the same key: XK_c and XK_C are 'A' + 2, which is 'C', so Shift has to be
// learned elsewhere. Keypad keys also agree in both Num Lock states: XK_KP_7 gives 0x60 + 7 =
// 0x67, and the table gives 0x67 for XK_KP_Home.
X11Key keyOfKeysym(unsigned long keysym) {
    X11Key k;
    if (keysym >= XK_a && keysym <= XK_z)
        k.vk = 'A' + static_cast<int>(keysym - XK_a);
    else if (keysym >= XK_A && keysym <= XK_Z)
        k.vk = 'A' + static_cast<int>(keysym - XK_A);
    else if (keysym >= XK_0 && keysym <= XK_9)
        k.vk = '0' + static_cast<int>(keysym - XK_0);
    else if (keysym >= XK_F1 && keysym <= XK_F24)
        k.vk = VK_F1 + static_cast<int>(keysym - XK_F1);
    else if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        k.vk = 0x60 + static_cast<int>(keysym - XK_KP_0);
    else
        for (const Entry& e : kKeys)
            if (e.keysym == keysym) {
                // A scan code of 0 is passed on as it stands, so the caller must put in the usual
                // one. XK_Control_R instead brings 0x1D with the extended flag, which tells it
                // from XK_Control_L.
                k.vk = e.vk;
                k.scanCode = e.scan;
                k.extended = e.extended;
                break;
            }
    // A keysym found nowhere returns the key as it was constructed; the range branches likewise
    // leave the scan code and extended flag untouched.
    return k;
}

}  // namespace win
