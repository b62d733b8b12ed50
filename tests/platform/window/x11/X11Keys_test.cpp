/*
 * Checks, with no display opened, that a keysym translates to the right virtual key, scan code and
 * extended flag, and that one with no key in the layout yields virtual key 0. A translation may
 * leave its scan code 0, and the layout's own table then supplies both scan code and flag.
 */
#include "platform/window/x11/X11Keys.h"

#include "platform/window/KeyLayout.h"
#include "platform/window/WindowConstants.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace {

TEST(X11Keys, KeysymsGiveTheLayoutsKeysAndScanCodes) {
    struct Case {
        unsigned long keysym;
        int vk;
        int scan;  // as the core will use it
        bool extended;
    };
    // Return and keypad Enter share VK_RETURN and 0x1C, so only the extended flag tells them
    // apart; the layout lookup sees just the virtual key, so at least one must bring its own scan
    // code.
    const Case cases[] = {
        {XK_a, 'A', 0x1E, false},
        {XK_F, 'F', 0x21, false},
        {XK_0, '0', 0x0B, false},
        {XK_F1, win::VK_F1, 0x3B, false},
        {XK_F12, win::VK_F12, 0x58, false},
        {XK_Return, win::VK_RETURN, 0x1C, false},
        {XK_KP_Enter, win::VK_RETURN, 0x1C, true},
        {XK_Alt_L, win::VK_MENU, 0x38, false},
        {XK_Alt_R, win::VK_MENU, 0x38, true},
        {XK_Control_R, win::VK_CONTROL, 0x1D, true},
        {XK_Shift_R, win::VK_SHIFT, 0x36, false},
        {XK_Left, win::VK_LEFT, 0x4B, true},
        {XK_Delete, win::VK_DELETE, 0x53, true},
        {XK_KP_Delete, 0x6E, 0x53, false},
        {XK_minus, 0xBD, 0x0C, false},
        {XK_KP_7, 0x67, 0x47, false},
        {XK_Escape, win::VK_ESCAPE, 0x01, false},
    };
    for (const Case& c : cases) {
        const win::X11Key k = win::keyOfKeysym(c.keysym);
        EXPECT_EQ(k.vk, c.vk) << std::hex << c.keysym;
        bool extended = false;
        const int scan = k.scanCode ? k.scanCode : win::scanCodeOfKey(k.vk, &extended);
        EXPECT_EQ(scan, c.scan) << std::hex << c.keysym;
        // The flag must come from the same source as the scan code: the local one stays false when
        // the lookup was skipped.
        EXPECT_EQ(k.scanCode ? k.extended : extended, c.extended) << std::hex << c.keysym;
    }
}

TEST(X11Keys, KeysymsOutsideTheLayoutHaveNoKey) {
    EXPECT_EQ(win::keyOfKeysym(XK_eacute).vk, 0);
    EXPECT_EQ(win::keyOfKeysym(0).vk, 0);
    EXPECT_EQ(win::keyOfKeysym(0x01000416).vk, 0);  // a Unicode keysym
}

}  // namespace
