/*
 * Drives the code edit control through window messages, the way a program using it would. The
 * fixture puts the control in a parent window whose procedure writes down the notifications and
 * commands it receives, and the tests compare that record with the control's answers. Keyboard
 * tests go through the focus or the screen's script, and painting tests count coloured pixels in a
 * snapshot. The record is reached through one static pointer, so it has to be set before the
 * windows are created and cleared before the fixture goes away.
 */
#include "platform/editor/CodeEditWindow.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include "support/FoldMarginSetup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace win {
namespace {

// What the parent was told, in order of arrival: the notification codes, the high words of
// WM_COMMAND, and the positions that came with margin clicks.
struct Heard {
    std::vector<UINT> notifications;
    std::vector<WORD> commands;
    std::vector<int> marginClicks;  // the positions
};

// A window procedure is a plain function with no access to the fixture, so it finds the running
// test's record here. The reference lets SetUp and TearDown set the pointer; while it is null
// nothing is recorded.
Heard*& heard() {
    static Heard* h = nullptr;
    return h;
}

// Recorded messages are answered with 0 and stop here; the others, and everything while no record
// is set, go on to DefWindowProc. The position is read for margin clicks alone.
LRESULT editorParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (Heard* r = heard()) {
        if (m == WM_NOTIFY) {
            const auto* n = reinterpret_cast<const CodeEditNotification*>(l);
            r->notifications.push_back(n->nmhdr.code);
            if (n->nmhdr.code == CEN_MARGINCLICK)
                r->marginClicks.push_back(static_cast<int>(n->position));
            return 0;
        }
        if (m == WM_COMMAND) {
            r->commands.push_back(HIWORD(w));
            return 0;
        }
    }
    return DefWindowProc(h, m, w, l);
}

class CodeEditWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterControlClasses();
        RegisterCodeEditClass();
        WNDCLASS wc{};
        wc.lpfnWndProc = editorParentProc;
        wc.lpszClassName = "CodeEditTestParent";
        RegisterClass(&wc);
        // Set before the windows exist, so that whatever they send the parent during creation
        // finds the record.
        heard() = &record;
        parent = CreateWindowEx(0, "CodeEditTestParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                                nullptr, nullptr, nullptr, nullptr);
        // For a child window the menu argument carries the control's id, here 7.
        edit = CreateWindowEx(0, kCodeEditClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 380, 260, parent,
                              reinterpret_cast<HMENU>(7), nullptr, nullptr);
        ASSERT_NE(edit, nullptr);
    }
    void TearDown() override {
        DestroyWindow(parent);
        // The record is a member of the fixture, so the pointer must not outlive it into the next
        // test.
        heard() = nullptr;
    }
    LRESULT send(UINT m, WPARAM w = 0, LPARAM l = 0) { return SendMessage(edit, m, w, l); }
    LRESULT sendText(UINT m, WPARAM w, const char* text) {
        return SendMessage(edit, m, w, reinterpret_cast<LPARAM>(text));
    }
    // The length leaves out the closing null, so the buffer is one longer and the last byte is cut
    // off afterwards: for "x" the length is 1, the buffer 2 and the result 1 again.
    std::string text() {
        std::string t(static_cast<std::size_t>(send(CE_GETTEXTLENGTH)) + 1, '\0');
        send(CE_GETTEXT, t.size(), reinterpret_cast<LPARAM>(&t[0]));
        t.resize(t.size() - 1);
        return t;
    }
    // Counts since the fixture began or the test last cleared the list; a comparison that holds
    // adds 1.
    int count(UINT code) const {
        int n = 0;
        for (UINT c : record.notifications)
            n += c == code;
        return n;
    }

    // As a member it exists before SetUp creates the windows and until after TearDown has
    // destroyed them.
    uitest::Screen screen;
    Heard record;
    HWND parent = nullptr;
    HWND edit = nullptr;
};

TEST_F(CodeEditWindowTest, TextSelectionUndoAndSavePointThroughMessages) {
    sendText(CE_SETTEXT, 0, "print(\"hi\")");
    send(CE_SETSAVEPOINT);
    EXPECT_EQ(send(CE_GETMODIFY), 0);
    // Setting the text and the save point may already have notified the parent, and the exact
    // counts below must not include that.
    record.notifications.clear();
    send(CE_SETSEL, 6, 10);
    char selected[16] = {};
    // The selection from 6 to 10 is the four characters "hi" with their quotes; the answer 5
    // counts the closing null as well.
    EXPECT_EQ(send(CE_GETSELTEXT, 0, reinterpret_cast<LPARAM>(selected)), 5);
    EXPECT_STREQ(selected, "\"hi\"");
    sendText(CE_REPLACESEL, 0, "2");
    EXPECT_EQ(text(), "print(2)");
    EXPECT_EQ(send(CE_GETMODIFY), 1);
    EXPECT_EQ(count(CEN_SAVEPOINTLEFT), 1);
    EXPECT_NE(count(CEN_MODIFIED), 0);
    ASSERT_EQ(send(CE_CANUNDO), 1);
    send(CE_UNDO);
    EXPECT_EQ(text(), "print(\"hi\")");
    EXPECT_EQ(count(CEN_SAVEPOINTREACHED), 1);
    // The direct call answers as the window does.
    auto direct = reinterpret_cast<CodeEditDirectFunction>(send(CE_GETDIRECTFUNCTION));
    void* instance = reinterpret_cast<void*>(send(CE_GETDIRECTPOINTER));
    EXPECT_EQ(direct(instance, CE_GETTEXTLENGTH, 0, 0), 11);
}

TEST_F(CodeEditWindowTest, ReadOnlyRefusesTypingAndSaysSo) {
    sendText(CE_SETTEXT, 0, "x");
    send(CE_SETREADONLY, 1);
    SetFocus(edit);
    SendMessage(edit, WM_CHAR, 'a', 0);
    sendText(CE_REPLACESEL, 0, "b");
    sendText(CE_SETTEXT, 0, "c");
    EXPECT_EQ(text(), "x");
    // The typed character, the replacement and the new text are reported once apiece.
    EXPECT_EQ(count(CEN_MODIFYATTEMPTRO), 3);
    EXPECT_EQ(send(CE_CANUNDO), 0);
    send(CE_SETREADONLY, 0);
    // Puts the caret behind the "x", so that the typed letters follow it.
    send(CE_GOTOPOS, 1);
    SendMessage(edit, WM_CHAR, 'a', 0);
    SendMessage(edit, WM_CHAR, 'b', 0);
    EXPECT_EQ(text(), "xab");
    // The list was not cleared, so a count of 2 also shows that the character refused earlier was
    // not reported as added.
    EXPECT_EQ(count(CEN_CHARADDED), 2);
}

TEST_F(CodeEditWindowTest, CtrlKeysSelectCopyCutPasteUndoAndRedoTheText) {
    sendText(CE_SETTEXT, 0, "abc");
    send(CE_SETSAVEPOINT);
    SetFocus(edit);
    // Shift goes down after Ctrl and comes up before it, so both are held while the key is struck.
    const auto ctrl = [&](int key, bool shift = false) {
        screen.script().keyDown(VK_CONTROL);
        if (shift)
            screen.script().keyDown(VK_SHIFT);
        screen.script().key(key);
        if (shift)
            screen.script().keyUp(VK_SHIFT);
        screen.script().keyUp(VK_CONTROL);
        screen.run();
    };
    // The rows form one sequence, each starting from the state the row before left. The two pastes
    // are separate undo steps: Ctrl+Z takes back the second and leaves "abc", and Ctrl+Shift+Z
    // restores it. Ctrl+Y then has nothing left to redo and changes nothing.
    const struct {
        int key;
        bool shift;
        const char* text;
        int selectionStart, selectionEnd;
    } cases[] = {
        {'A', false, "abc", 0, 3},   {'C', false, "abc", 0, 3},    {'X', false, "", 0, 0},
        {'V', false, "abc", 3, 3},   {'V', false, "abcabc", 6, 6}, {'Z', false, "abc", 3, 3},
        {'Z', true, "abcabc", 6, 6}, {'Y', false, "abcabc", 6, 6},
    };
    for (const auto& c : cases) {
        ctrl(c.key, c.shift);
        const std::string name = std::string("ctrl+") + (c.shift ? "shift+" : "") + char(c.key);
        EXPECT_EQ(text(), c.text) << name;
        EXPECT_EQ(send(CE_GETSELECTIONSTART), c.selectionStart) << name;
        EXPECT_EQ(send(CE_GETSELECTIONEND), c.selectionEnd) << name;
    }
}

TEST_F(CodeEditWindowTest, FocusChangesReachTheParentAsCommands) {
    SetFocus(edit);
    SetFocus(parent);
    // Earlier focus changes may have left commands too, so the last two are compared, and this
    // check keeps the index below in range.
    ASSERT_GE(record.commands.size(), 2u);
    EXPECT_EQ(record.commands[record.commands.size() - 2], CEEN_SETFOCUS);
    EXPECT_EQ(record.commands.back(), CEEN_KILLFOCUS);
}

TEST_F(CodeEditWindowTest, MarkersMarginsAndFolding) {
    send(CE_SETLEXER, CE_LEXER_LUA);
    sendText(CE_SETPROPERTY, reinterpret_cast<WPARAM>("fold"), "1");
    sendText(CE_SETTEXT, 0, "function f()\n  return 1\nend\n");
    EXPECT_EQ(send(CE_GETFOLDLEVEL, 0), CE_FOLDLEVELBASE | CE_FOLDLEVELHEADERFLAG);
    send(CE_MARKERADD, 1, 0);
    EXPECT_EQ(send(CE_MARKERGET, 1), 1);
    EXPECT_EQ(send(CE_MARKERNEXT, 2, 1), -1);
    EXPECT_EQ(send(CE_MARKERPREVIOUS, 2, 1), 1);
    // With widths 32, 0 and 16, margin 2 covers x from 32 to 47. The click at x 40 falls in it and
    // the one at x 5 in margin 0, which was not made sensitive.
    send(CE_SETMARGINWIDTHN, 0, 32);
    send(CE_SETMARGINWIDTHN, 1, 0);
    send(CE_SETMARGINWIDTHN, 2, 16);
    send(CE_SETMARGINSENSITIVEN, 2, 1);
    EXPECT_EQ(send(CE_GETMARGINWIDTHN, 0), 32);
    // A click in the folding margin on the first line is reported with
    // that line's start; a click in the line numbers is not.
    SendMessage(edit, WM_LBUTTONDOWN, 0, MAKELPARAM(40, 2));
    SendMessage(edit, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 2));
    EXPECT_EQ(record.marginClicks, std::vector<int>{0});
    send(CE_TOGGLEFOLD, 0);
    EXPECT_EQ(send(CE_GETFOLDEXPANDED, 0), 0);
}

// The painted fold margin draws the tree's lines in the fold markers'
// background colour: the vertical line runs down through a fold's lines.
TEST_F(CodeEditWindowTest, FoldMarginDrawsTheTreeLines) {
    send(CE_SETLEXER, CE_LEXER_LUA);
    sendText(CE_SETPROPERTY, reinterpret_cast<WPARAM>("fold"), "1");
    testing_support::showOnlyTheFoldMargin([&](UINT m, WPARAM w, LPARAM l) { send(m, w, l); },
                                           static_cast<LPARAM>(RGB(255, 0, 0)));
    sendText(CE_SETTEXT, 0, "function f()\n  a()\n  b()\nend\nx = 1\n");
    UpdateWindow(edit);
    const PixelBuffer pixels = uitest::Screen::snapshot(edit);
    // The text ends with a line break, so its last position is on an empty sixth line, and that
    // line's y is the height of the five rows above.
    const int h =
        static_cast<int>(send(CE_POINTYFROMPOSITION, 0, static_cast<LPARAM>(sendText(CE_GETLENGTH, 0, nullptr))));
    const int rowHeight = h / 5;
    ASSERT_GT(rowHeight, 0);
    // Counts red in the first 16 columns of a row. A pixel has red in its high byte, so RGB(255,
    // 0, 0) is looked for as 0xFF0000.
    const auto redInRow = [&](int row) {
        int n = 0;
        for (int y = row * rowHeight; y < (row + 1) * rowHeight; ++y)
            for (int x = 0; x < 16; ++x)
                n += pixels.pixel(x, y) == 0xFF0000;
        return n;
    };
    EXPECT_GE(redInRow(1), rowHeight) << "the line through the fold";
    EXPECT_GE(redInRow(2), rowHeight);
    EXPECT_GE(redInRow(3), rowHeight / 2 + 4) << "the corner at its end";
    EXPECT_EQ(redInRow(4), 0) << "nothing after the fold";
}

TEST_F(CodeEditWindowTest, StyledTextIsPaintedInItsColour) {
    send(CE_SETLEXER, CE_LEXER_LUA);
    send(CE_STYLESETFORE, CE_STYLE_DEFAULT, static_cast<LPARAM>(RGB(0, 0, 0)));
    send(CE_STYLECLEARALL);
    // Style 6 is what the Lua lexer gives a quoted string, so the purple belongs to the string
    // alone.
    send(CE_STYLESETFORE, 6, static_cast<LPARAM>(RGB(128, 0, 128)));
    sendText(CE_SETTEXT, 0, "print(\"hi hi hi hi\")");
    UpdateWindow(edit);
    const PixelBuffer pixels = uitest::Screen::snapshot(edit);
    int purple = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            const std::uint32_t p = pixels.pixel(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // The limits are loose because smoothed letter edges blend with the background. The
            // full colour (128, 0, 128) passes, while black fails on red and white on green.
            purple += r > 60 && b > 60 && g < 40;
        }
    EXPECT_GT(purple, 0);
}

// The bar's requests move the first line shown, each from where the one
// before left it; the thumb's position is unsigned, so a thumb past line
// 32767 of a long document goes there.
TEST_F(CodeEditWindowTest, TheScrollBarsRequestsMoveTheFirstLine) {
    // This many "x\n" make 50001 lines, the last one empty, so the same number is also the index
    // of the last line.
    const int lines = 50000;
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "x\n";
    sendText(CE_SETTEXT, 0, text.c_str());
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(edit, SB_VERT, &si));
    const int page = static_cast<int>(si.nPage);
    const int height = static_cast<int>(send(CE_POINTYFROMPOSITION, 0, 2));  // line 1 below line 0
    ASSERT_GT(page, 1);
    ASSERT_GT(height, 0);
    // Line 0's y is the first line's distance above it.
    const auto firstLine = [&] { return -static_cast<int>(send(CE_POINTYFROMPOSITION, 0, 0)) / height; };
    struct Case {
        const char* what;
        WORD code;
        int thumb;
        int first;
    };
    // The order matters, since a row starts where the one before stopped. Read as a signed 16-bit
    // number, 40000 would be -25536. The thumb at 65535 lies past the end and stops at the last
    // line, 50000.
    const Case cases[] = {
        {"a line down", SB_LINEDOWN, 0, 1},
        {"a page down", SB_PAGEDOWN, 0, 1 + page},
        {"the thumb past line 32767", SB_THUMBTRACK, 40000, 40000},
        {"a line up", SB_LINEUP, 0, 39999},
        {"the thumb let go", SB_THUMBPOSITION, 65535, lines},
        {"a line down at the last line", SB_LINEDOWN, 0, lines},
        {"the top", SB_TOP, 0, 0},
        {"a page up at the top", SB_PAGEUP, 0, 0},
        {"the bottom: the last line first", SB_BOTTOM, 0, lines},
    };
    for (const Case& c : cases) {
        // The request goes in the low word and the thumb in the high word, which is why 65535 is
        // the largest position a row can send.
        send(WM_VSCROLL, MAKEWPARAM(c.code, c.thumb));
        EXPECT_EQ(firstLine(), c.first) << c.what;
    }
}

}  // namespace
}  // namespace win
