// Key names and translation, keyboard state and accelerator copies.
#include "TestWindows.h"

#include "platform/window/Keyboard.h"

using namespace win;

// Checks key translation, keyboard state, accelerator tables and keyboard cues against fixed
// expected values. Translation takes its shift state from an array that the caller passes, so
// those cases need no window or input. The keyboard state case instead scripts key strokes and has
// to run the screen before it reads the result. The cue case sends messages to a parent and child
// pair and compares both.
class Keyboard : public wt::WindowTest {};

TEST_F(Keyboard, ScanCodesAndNames) {
    EXPECT_EQ(MapVirtualKey(VK_F1, MAPVK_VK_TO_VSC), 0x3Bu);
    EXPECT_EQ(MapVirtualKey(0x3B, MAPVK_VSC_TO_VK), static_cast<UINT>(VK_F1));
    EXPECT_EQ(MapVirtualKey('A', MAPVK_VK_TO_CHAR), static_cast<UINT>('A'));
    struct Case {
        int vk;
        const char* name;
    };
    const Case cases[] = {{VK_F1, "F1"},         {'A', "A"},           {VK_ESCAPE, "Esc"}, {VK_SPACE, "Space"},
                          {VK_DELETE, "Delete"}, {VK_RETURN, "Enter"}, {'7', "7"}};
    for (const Case& c : cases) {
        const UINT scan = MapVirtualKey(static_cast<UINT>(c.vk), MAPVK_VK_TO_VSC);
        // Delete shares its scan code with the keypad's decimal key, so the extended flag, bit 24
        // of the message parameter, is what selects the name Delete.
        const bool extended = c.vk == VK_DELETE;
        const LPARAM l = static_cast<LPARAM>((scan << 16) | (extended ? 1u << 24 : 0u));
        char name[32];
        EXPECT_GT(GetKeyNameText(l, name, sizeof name), 0) << c.name;
        EXPECT_STREQ(name, c.name);
    }
    // Two bytes leave room for one character and the terminator, so Space is cut to S and the
    // returned length is 1.
    char two[2];
    EXPECT_EQ(GetKeyNameText(static_cast<LPARAM>(0x39u << 16), two, sizeof two), 1);
    EXPECT_STREQ(two, "S");
    char none[8];
    EXPECT_EQ(GetKeyNameText(static_cast<LPARAM>(0x7Fu << 16), none, sizeof none), 0);
}

TEST_F(Keyboard, ToAsciiFollowsShiftAndReleases) {
    BYTE state[256] = {};
    WORD c = 0;
    ASSERT_EQ(ToAscii('A', 0x1E, state, &c, 0), 1);
    EXPECT_EQ(c, 'a');
    // The high bit, 0x80, marks a key as held, so the same key now gives a capital A.
    state[VK_SHIFT] = 0x80;
    ASSERT_EQ(ToAscii('A', 0x1E, state, &c, 0), 1);
    EXPECT_EQ(c, 'A');
    EXPECT_EQ(ToAscii('A', 0x1E | 0x8000, state, &c, 0), 0) << "a release types nothing";
    WCHAR wide[2];
    ASSERT_EQ(ToUnicode('1', 0x02, state, wide, 2, 0), 1);
    EXPECT_EQ(wide[0], u'!');
    EXPECT_EQ(ToAscii(VK_F1, 0x3B, state, &c, 0), 0);
    HKL layouts[2];
    EXPECT_EQ(GetKeyboardLayoutList(0, nullptr), 1);
    ASSERT_EQ(GetKeyboardLayoutList(2, layouts), 1);
    EXPECT_EQ(layouts[0], GetKeyboardLayout(0));
}

TEST_F(Keyboard, TheKeyboardStateFollowsInput) {
    HWND w = wt::make("Plain", "w", WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10});
    SetFocus(w);
    scr.script().keyDown(VK_SHIFT);
    scr.run();
    BYTE state[256];
    ASSERT_TRUE(GetKeyboardState(state));
    EXPECT_TRUE(state[VK_SHIFT] & 0x80);
    scr.script().keyUp(VK_SHIFT);
    scr.run();
    GetKeyboardState(state);
    EXPECT_FALSE(state[VK_SHIFT] & 0x80);
}

TEST_F(Keyboard, AcceleratorTablesCopyBack) {
    const ACCEL entries[3] = {{FVIRTKEY | FCONTROL, 'C', 100}, {FVIRTKEY, VK_DELETE, 101}, {0, 'x', 102}};
    HACCEL table = CreateAcceleratorTable(entries, 3);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 3);
    ACCEL copy[3];
    ASSERT_EQ(CopyAcceleratorTable(table, copy, 3), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(copy[i].fVirt, entries[i].fVirt);
        EXPECT_EQ(copy[i].key, entries[i].key);
        EXPECT_EQ(copy[i].cmd, entries[i].cmd);
    }
    // A buffer smaller than the table gets as many entries as fit, here 1 of 3.
    EXPECT_EQ(CopyAcceleratorTable(table, copy, 1), 1);
    DestroyAcceleratorTable(table);
    EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 0);
}

TEST_F(Keyboard, KeyboardCuesStartHiddenAndChangeForTheWholeTree) {
    HWND top = wt::make("Plain", "top", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
    HWND child = wt::make("Plain", "child", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, top);
    EXPECT_EQ(SendMessage(child, WM_QUERYUISTATE, 0, 0), UISF_HIDEFOCUS | UISF_HIDEACCEL);
    // The low word is the action and the high word the flags. The child passes the change up to
    // its top-level window, which applies it down the tree, so both lose UISF_HIDEACCEL and keep
    // UISF_HIDEFOCUS.
    SendMessage(child, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
    EXPECT_EQ(SendMessage(top, WM_QUERYUISTATE, 0, 0), UISF_HIDEFOCUS);
    EXPECT_EQ(SendMessage(child, WM_QUERYUISTATE, 0, 0), UISF_HIDEFOCUS);
}
