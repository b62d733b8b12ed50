// The toolbar control: states read back as set, what a click on each kind
// of button does (toggles, one WM_COMMAND, nothing when disabled, the
// drop-down's notification), check groups, layout with separators, and
// buttons removed while pressed.
#include "platform/comctl/ControlTest.h"

#include "platform/comctl/toolbar/ToolbarMessages.h"

#include <functional>
#include <string>
#include <vector>

using namespace win;

namespace {

// Builds a toolbar with one button of each kind under test, clicks it through the input script,
// and checks the button states, the parent's commands and notifications, and the layout. The
// helpers address buttons by command id and ask the toolbar for the index or rectangle, so clicks
// follow the current layout. Queued input is played by scr.run(), which clickAt calls itself, so
// its effects can be checked as soon as it returns.
class Toolbars : public ctltest::ControlTest {
protected:
    // Buttons: 9500 plain, separator, 9501 check, 9502 check, 9503/9504 a
    // check group, 9505 drop-down, 9506 disabled.
    HWND bar(DWORD style = TBSTYLE_FLAT) {
        HWND h = make(TOOLBARCLASSNAME, style, RECT{0, 0, 400, 30}, 800);
        // The toolbar learns the size of the record from this message, so it has to come before
        // TB_ADDBUTTONS.
        SendMessage(h, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        // The separator takes an index as well: 9501 is at index 2 and 9505 at index 6. 9503
        // starts checked, so its group has a check to move.
        const TBBUTTON buttons[] = {
            button(0, 9500, TBSTATE_ENABLED, BTNS_BUTTON),
            button(0, 0, 0, BTNS_SEP),
            button(1, 9501, TBSTATE_ENABLED, BTNS_CHECK),
            button(2, 9502, TBSTATE_ENABLED, BTNS_CHECK),
            button(3, 9503, TBSTATE_ENABLED | TBSTATE_CHECKED, BTNS_CHECKGROUP),
            button(4, 9504, TBSTATE_ENABLED, BTNS_CHECKGROUP),
            button(5, 9505, TBSTATE_ENABLED, BTNS_DROPDOWN),
            button(6, 9506, 0, BTNS_BUTTON),
        };
        EXPECT_TRUE(SendMessage(h, TB_ADDBUTTONS, 8, reinterpret_cast<LPARAM>(buttons)));
        scr.run();
        return h;
    }
    static TBBUTTON button(int image, int command, BYTE state, BYTE style) {
        TBBUTTON b;
        b.iBitmap = image;
        b.idCommand = command;
        b.fsState = state;
        b.fsStyle = style;
        b.iString = -1;
        return b;
    }
    // TB_GETITEMRECT takes an index, so the command id is translated first.
    static RECT rectOf(HWND h, int command) {
        RECT r{};
        SendMessage(h, TB_GETITEMRECT, static_cast<WPARAM>(SendMessage(h, TB_COMMANDTOINDEX, command, 0)),
                    reinterpret_cast<LPARAM>(&r));
        return r;
    }
    // A negative fromRight clicks 4 pixels inside the left edge. Otherwise the distance counts
    // back from the right edge, so 4 on the drop-down button hits its arrow and not its face.
    void clickAt(HWND h, int command, int fromRight = -1) {
        const RECT r = rectOf(h, command);
        const int x = fromRight >= 0 ? r.right - fromRight : r.left + 4;
        scr.script().click(h, POINT{x, (r.top + r.bottom) / 2});
        scr.run();
    }
    static LRESULT state(HWND h, int command) { return SendMessage(h, TB_GETSTATE, command, 0); }
};

TEST_F(Toolbars, StatesReadBackAsSet) {
    HWND h = bar();
    EXPECT_TRUE(SendMessage(h, TB_SETSTATE, 9502, MAKELPARAM(TBSTATE_CHECKED | TBSTATE_ENABLED, 0)));
    // 5 is TBSTATE_CHECKED (1) plus TBSTATE_ENABLED (4). Disabling then removes just the 4, and
    // unchecking takes the remaining 1 to 0.
    EXPECT_EQ(state(h, 9502), 5);
    EXPECT_TRUE(SendMessage(h, TB_ENABLEBUTTON, 9502, FALSE));
    EXPECT_EQ(state(h, 9502), TBSTATE_CHECKED);
    EXPECT_TRUE(SendMessage(h, TB_CHECKBUTTON, 9502, FALSE));
    EXPECT_EQ(state(h, 9502), 0);
    // An unknown command reads as -1, which keeps it distinct from 0, the state of a button that
    // is disabled and unchecked.
    EXPECT_EQ(state(h, 4242), -1);
    EXPECT_FALSE(SendMessage(h, TB_SETSTATE, 4242, TBSTATE_ENABLED));
    EXPECT_EQ(SendMessage(h, TB_BUTTONCOUNT, 0, 0), 8);
    EXPECT_EQ(SendMessage(h, TB_COMMANDTOINDEX, 9505, 0), 6);
}

TEST_F(Toolbars, ClicksPerKindOfButton) {
    // states lists the buttons to read back after the click; an empty list leaves the states
    // unchecked for that case.
    struct Case {
        const char* name;
        int command;
        int fromRight;  // -1: near the left edge
        std::vector<int> commands;
        std::vector<UINT> notes;
        std::vector<std::pair<int, LRESULT>> states;
    };
    const BYTE on = TBSTATE_ENABLED;
    const BYTE checked = TBSTATE_ENABLED | TBSTATE_CHECKED;
    // Clicking the group button that is already checked still sends its command but leaves the
    // check where it is. The drop-down arrow sends a notification in place of a command.
    const std::vector<Case> cases = {
        {"plain button", 9500, -1, {9500}, {}, {{9500, on}}},
        {"check button toggles on", 9501, -1, {9501}, {}, {{9501, checked}}},
        {"check group moves the check", 9504, -1, {9504}, {}, {{9503, on}, {9504, checked}}},
        {"check group's checked button stays", 9503, -1, {9503}, {}, {{9503, checked}, {9504, on}}},
        {"drop-down face", 9505, -1, {9505}, {}, {}},
        {"drop-down arrow", 9505, 4, {}, {TBN_DROPDOWN}, {}},
        {"disabled button", 9506, -1, {}, {}, {{9506, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new toolbar per case keeps one case's checks from reaching the next.
        HWND h = bar();
        parent.commands.clear();
        parent.notifications.clear();
        clickAt(h, c.command, c.fromRight);
        std::vector<int> commands;
        for (const ctltest::Command& k : parent.commands) {
            commands.push_back(k.id);
            // The command must also name this toolbar as its sender.
            EXPECT_EQ(k.from, h);
        }
        EXPECT_EQ(commands, c.commands);
        EXPECT_EQ(parent.notifications, c.notes);
        for (const auto& [command, expected] : c.states)
            EXPECT_EQ(state(h, command), expected) << command;
        DestroyWindow(h);
    }
    // A second click toggles a check button back.
    HWND h = bar();
    // The state goes from 4 to 5 on the first click and back to 4 on the second.
    clickAt(h, 9501);
    clickAt(h, 9501);
    EXPECT_EQ(state(h, 9501), TBSTATE_ENABLED);
}

TEST_F(Toolbars, APressReleasedElsewhereOrOnARemovedButtonSendsNothing) {
    HWND h = bar();
    const RECT r = rectOf(h, 9500);
    parent.commands.clear();
    // Pressing on the button and releasing at x = 390, outside it, cancels the click.
    scr.script().move(h, POINT{r.left + 4, 10}).down().move(h, POINT{390, 10}).up();
    // The button at index 0 is deleted between press and release. The release lands on the old
    // spot and must not fire whatever has moved there.
    scr.script().move(h, POINT{r.left + 4, 10}).down().call([h] { SendMessage(h, TB_DELETEBUTTON, 0, 0); }).up();
    scr.run();
    EXPECT_TRUE(parent.commands.empty());
    // The count falls from 8 to 7, which proves that the deletion ran while the button was
    // pressed.
    EXPECT_EQ(SendMessage(h, TB_BUTTONCOUNT, 0, 0), 7);
}

TEST_F(Toolbars, ButtonsLieLeftToRightWithSeparatorsAndHiddenButtonsTakeNoRoom) {
    HWND h = bar();
    // Sets buttons to 24 by 22. The separator keeps its own width of 8, as checked below.
    SendMessage(h, TB_SETBUTTONSIZE, 0, MAKELPARAM(24, 22));
    RECT a, sep, b;
    SendMessage(h, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&a));
    SendMessage(h, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&sep));
    SendMessage(h, TB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a.right - a.left, 24);
    EXPECT_EQ(a.bottom - a.top, 22);
    EXPECT_EQ(sep.left, a.right);
    EXPECT_EQ(sep.right - sep.left, 8);
    EXPECT_EQ(b.left, sep.right);
    EXPECT_GT(rectOf(h, 9505).right - rectOf(h, 9505).left, 24) << "room for the arrow";
    SendMessage(h, TB_HIDEBUTTON, 9500, TRUE);
    // With 9500 hidden, the separator starts at 0 and is 8 wide, so the next button begins at 8.
    EXPECT_EQ(rectOf(h, 9501).left, 8);
    // A zero width is refused, and so is deleting an index past the end.
    EXPECT_FALSE(SendMessage(h, TB_SETBUTTONSIZE, 0, MAKELPARAM(0, 22)));
    EXPECT_FALSE(SendMessage(h, TB_DELETEBUTTON, 99, 0));
}

}  // namespace
