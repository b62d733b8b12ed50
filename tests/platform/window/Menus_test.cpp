// Menus: the model, the system menu and the native popup's loop.
#include "TestWindows.h"

#include "platform/uitest/HelloScene.h"
#include "platform/window/Menus.h"
#include "platform/window/SystemTables.h"

using namespace win;

// Checks menus from two sides: directly by handle, where items are added, changed and queried, and
// through scripted keys and clicks that a running menu loop consumes. Tests of the system menu
// take it from a HelloScene frame, and the others build their own menus. Opening a menu blocks
// until something is chosen or cancelled, so the input has to be queued in scr.script() before the
// call that opens it. Results are read from return values, item states and the message log.
class Menus : public wt::WindowTest {};

TEST_F(Menus, TheSystemMenuListsItsCommands) {
    uitest::HelloScene hello(scr);
    HMENU sys = GetSystemMenu(hello.frame(), FALSE);
    ASSERT_TRUE(IsMenu(sys));
    // Command ids by position. The 0 at index 5 is the separator's id.
    const std::vector<UINT> expected{static_cast<UINT>(SC_RESTORE),  static_cast<UINT>(SC_MOVE),
                                     static_cast<UINT>(SC_SIZE),     static_cast<UINT>(SC_MINIMIZE),
                                     static_cast<UINT>(SC_MAXIMIZE), 0,
                                     static_cast<UINT>(SC_CLOSE)};
    // A menu of another length stops the test here instead of giving a failure for each position
    // after the first gap.
    ASSERT_EQ(GetMenuItemCount(sys), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(GetMenuItemID(sys, i), expected[static_cast<std::size_t>(i)]) << i;
    // An id of 0 does not prove a separator by itself, so the state flag at position 5 is checked
    // as well.
    EXPECT_TRUE(GetMenuState(sys, 5, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(GetMenuDefaultItem(sys, FALSE, 0), static_cast<UINT>(SC_CLOSE));
    EXPECT_EQ(GetMenuState(sys, static_cast<UINT>(SC_RESTORE), MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED)
        << "nothing to restore";
    // The scene's own summary has to agree with the menu: the same codes in hexadecimal, F120 for
    // SC_RESTORE through F060 for SC_CLOSE, with a dash for the separator.
    EXPECT_EQ(hello.facts()[2], "sysmenu F120 F010 F000 F020 F030 - F060");
}

TEST_F(Menus, AProgramsGreyedCloseStaysGreyed) {
    uitest::HelloScene hello(scr);
    const UINT close = static_cast<UINT>(SC_CLOSE);
    // The second pass starts from the greyed item the first one left, so enabling is tested as a
    // real change. MF_ENABLED is 0, which is why the masked state can be compared with wanted
    // directly.
    for (const UINT wanted : {static_cast<UINT>(MF_GRAYED), static_cast<UINT>(MF_ENABLED)}) {
        EnableMenuItem(GetSystemMenu(hello.frame(), FALSE), close, MF_BYCOMMAND | wanted);
        // Asking for the menu again refreshes the other items, not this choice.
        EXPECT_EQ(GetMenuState(GetSystemMenu(hello.frame(), FALSE), close, MF_BYCOMMAND) & MF_GRAYED, wanted);
    }
}

// Subclasses the frame with a procedure that records system commands and swallows them, then opens
// the system menu from the keyboard. Swallowing matters: chaining SC_MOVE would let the default
// handling act on it.
TEST_F(Menus, AltSpaceDownEnterPostsTheSystemCommand) {
    uitest::HelloScene hello(scr);
    std::vector<WPARAM> commands;
    std::vector<bool> posted;
    HWND frame = hello.frame();
    WNDPROC previous = reinterpret_cast<WNDPROC>(GetWindowLongPtr(frame, GWLP_WNDPROC));
    // The window procedure must be a plain function pointer, so its lambda cannot capture. These
    // statics carry the vector and the previous procedure into it, and are set again on each run
    // of the test.
    static std::vector<WPARAM>* seen;
    static WNDPROC chained;
    seen = &commands;
    chained = previous;
    SetWindowLongPtr(frame, GWLP_WNDPROC,
                     reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                         // The low four bits of a WM_SYSCOMMAND wParam belong to the system and
                         // are masked off. SC_KEYMENU is let through because it is the command by
                         // which Alt+Space opens the menu.
                         if (m == WM_SYSCOMMAND && (w & 0xFFF0) != SC_KEYMENU) {
                             seen->push_back(w & 0xFFF0);
                             return 0;
                         }
                         return CallWindowProc(chained, h, m, w, l);
                     }));
    SetFocus(frame);
    scr.log().clear();
    // The keys for the menu's own loop are queued along with those that open it. Restore, the
    // first item, is greyed in this scene, so the expected choice is the second, Move.
    scr.script().keyDown(VK_MENU).key(VK_SPACE).keyUp(VK_MENU).key(VK_DOWN).key(VK_RETURN);
    scr.run();
    ASSERT_EQ(commands, (std::vector<WPARAM>{SC_MOVE}));
    // The SC_KEYMENU that opened the menu is a WM_SYSCOMMAND too, so the last entry is the one to
    // look at.
    auto entries = scr.log().of(frame).only({WM_SYSCOMMAND}).entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_TRUE(entries.back().posted) << "the chosen command is posted";
    // The recording procedure comes off before the local vector it writes to goes out of scope.
    SetWindowLongPtr(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
}

// Ends the same one-item menu in three ways. TPM_RETURNCMD makes the call return the chosen id
// instead of posting a command, and 0 stands for a cancelled menu.
TEST_F(Menus, EscapeCancelsAPopupAndTheOneItemMenuReturnsItsCommand) {
    HWND owner = wt::make("Plain", "owner", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200});
    HMENU menu = CreatePopupMenu();
    ASSERT_TRUE(AppendMenu(menu, MF_STRING, 40, "&Move"));
    UINT result = 99;
    scr.script().key(VK_ESCAPE);
    result = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, 50, 50, 0, owner, nullptr));
    EXPECT_EQ(result, 0u);
    // Its letter chooses the item.
    scr.script().chars("m");
    result = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, 50, 50, 0, owner, nullptr));
    EXPECT_EQ(result, 40u);
    // A click on the item chooses it too.
    scr.script().moveTo(POINT{60, 60}).down().up();
    // The menu's corner is at (50, 50), so the click at (60, 60) lands 10 pixels inside it on both
    // axes, on the only item.
    result = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, 50, 50, 0, owner, nullptr));
    EXPECT_EQ(result, 40u);
    EXPECT_FALSE(popupMenuActive());
    DestroyMenu(menu);
}

TEST_F(Menus, ItemInfoKeepsTypeStateAndTextAndAStaleHandleIsRefused) {
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 1, "&Open");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Recent");
    AppendMenu(sub, MF_STRING | MF_CHECKED, 7, "One");
    // Inserting at position 1 moves the separator to 2 and "Recent" to 3. The positions used below
    // count on this order.
    InsertMenu(menu, 1, MF_BYPOSITION | MF_STRING | MF_GRAYED, 2, "Sa&ve");

    struct Case {
        UINT position;
        UINT type;
        UINT state;
    };
    // Positions 1 and 2 swap their types: the greyed "Save" becomes a separator and the separator
    // a greyed string. A setter that kept the old type or state would show.
    const Case cases[] = {{0, MFT_STRING, MFS_CHECKED}, {1, MFT_SEPARATOR, 0}, {2, MFT_STRING, MFS_GRAYED}};
    for (const Case& c : cases) {
        MENUITEMINFO set;
        // The mask limits the call to type and state; the ids and the submenu at position 3 are
        // still relied on further down.
        set.fMask = MIIM_FTYPE | MIIM_STATE;
        set.fType = c.type;
        set.fState = c.state;
        ASSERT_TRUE(SetMenuItemInfo(menu, c.position, TRUE, &set));
        MENUITEMINFO got;
        got.fMask = MIIM_FTYPE | MIIM_STATE;
        ASSERT_TRUE(GetMenuItemInfo(menu, c.position, TRUE, &got));
        EXPECT_EQ(got.fType, c.type) << c.position;
        EXPECT_EQ(got.fState, c.state) << c.position;
    }
    EXPECT_EQ(GetSubMenu(menu, 3), sub);
    // An item that opens a submenu has no command id and answers -1.
    EXPECT_EQ(GetMenuItemID(menu, 3), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuState(menu, 7, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED) << "found inside the submenu";
    // The return value is the state before the change. The same holds for the next call: item 1
    // carries a check mark by now, yet only its enabled state is reported.
    EXPECT_EQ(CheckMenuItem(menu, 7, MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(EnableMenuItem(menu, 1, MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(menu, 99, MF_GRAYED), static_cast<UINT>(-1));

    // A short buffer gets what fits, zero-terminated.
    char shortBuffer[4] = {'x', 'x', 'x', 'x'};
    // Four bytes hold three characters of "&Recent" and the terminator. The result, 3, leaves the
    // terminator out, and the 'x' filling shows that it was really written.
    EXPECT_EQ(GetMenuString(menu, 3, shortBuffer, sizeof shortBuffer, MF_BYPOSITION), 3);
    EXPECT_STREQ(shortBuffer, "&Re");
    MENUITEMINFO text;
    char two[2];
    text.fMask = MIIM_STRING;
    text.dwTypeData = two;
    // Here cch is the buffer's size on input, terminator included, so two bytes leave room for one
    // character.
    text.cch = sizeof two;
    ASSERT_TRUE(GetMenuItemInfo(menu, 3, TRUE, &text));
    EXPECT_STREQ(two, "&");

    ASSERT_TRUE(DeleteMenu(menu, 3, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(sub)) << "DeleteMenu destroys the submenu";
    ASSERT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_EQ(GetMenuItemCount(menu), -1);
    EXPECT_FALSE(AppendMenu(menu, MF_STRING, 3, "late"));
    // Created right after the destruction, when a simple allocator would be most likely to hand
    // out the same value again.
    HMENU reused = CreateMenu();
    EXPECT_NE(reused, menu) << "a new menu never takes a stale handle";
    DestroyMenu(reused);
}

TEST_F(Menus, AWindowsMenuBarReservesItsHeight) {
    HWND frame = wt::make("Plain", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 200});
    RECT before;
    GetClientRect(frame, &before);
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_STRING, 1, "&File");
    ASSERT_TRUE(SetMenu(frame, bar));
    EXPECT_EQ(GetMenu(frame), bar);
    RECT after;
    GetClientRect(frame, &after);
    EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
    RECT window{0, 0, 300, 200};
    POINT origin{0, 0};
    ClientToScreen(frame, &origin);
    RECT adjusted = offsetRect(after, origin.x, origin.y);
    // Runs the calculation backwards: the client area, moved to screen coordinates and grown by
    // the frame with TRUE for a menu bar, must give the outer rectangle again.
    AdjustWindowRectEx(&adjusted, static_cast<DWORD>(GetWindowLongPtr(frame, GWL_STYLE)), TRUE, 0);
    EXPECT_EQ(adjusted, window);
    DestroyWindow(frame);
    EXPECT_FALSE(IsMenu(bar)) << "a window's menu goes with it";
}

TEST_F(Menus, AClickOnTheCaptionIconOpensTheSystemMenu) {
    uitest::HelloScene hello(scr);
    RECT w;
    GetWindowRect(hello.frame(), &w);
    const int frame = GetSystemMetrics(SM_CXFRAME);
    // The point is 8 pixels past the frame and halfway down the caption, where the hit test
    // answers HTSYSMENU.
    const POINT icon{w.left + frame + 8, w.top + frame + GetSystemMetrics(SM_CYCAPTION) / 2};
    scr.log().clear();
    // The menu opens under the icon: five items, a separator, then "Close",
    // whose click closes the window.
    const int itemHeight = GetSystemMetrics(SM_CYMENUSIZE);
    // Counted from the caption's bottom, 5 * itemHeight + 9 steps over the five items and the
    // separator, and the final 5 moves inside "Close". With items 18 high, the point is 3 + 90 + 9
    // + 5 = 107 below the caption.
    const POINT closeItem{w.left + frame + 30,
                          w.top + frame + GetSystemMetrics(SM_CYCAPTION) + 3 + 5 * itemHeight + 9 + 5};
    scr.script().moveTo(icon).down().up().moveTo(closeItem).down().up();
    scr.run();
    // One popup means that the second click went to the open menu and did not open it again.
    EXPECT_EQ(scr.log().of(hello.frame()).only({WM_INITMENUPOPUP}).entries().size(), 1u);
    EXPECT_FALSE(IsWindow(hello.frame())) << scr.log().text();
}
