// The EDIT control: typing, selection, the clipboard, undo, limits and
// styles, focus order, wrapping, Enter in dialogs, colours and the context
// menu.
#include "platform/comctl/ControlTest.h"

#include "platform/comctl/edit/EditMessages.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/PixelBuffer.h"
#include "platform/window/ScrollBars.h"
#include "platform/window/SystemTables.h"

using namespace win;

namespace {

// Drives a live EDIT window and checks what it stores, notifies and paints. Input queued in the
// script plays only when scr.run() is called, while SendMessage acts at once, so a test has to run
// the script before it reads a result that depends on typed or clicked input. Results come back
// through text(), selection(), the clipboard, window snapshots and the WM_COMMAND codes that the
// parent records. Those records add up over a test, so tests that care about a single step clear
// them first.
class Edit : public ctltest::ControlTest {
protected:
    // The style argument replaces the default instead of adding to it, so a caller that still
    // wants ES_AUTOHSCROLL has to pass it again. The id 100 is the one the notification checks
    // expect from this control.
    HWND edit(DWORD style = ES_AUTOHSCROLL, RECT r = RECT{10, 10, 210, 34}, const char* initial = "") {
        HWND h = make("EDIT", style, r, 100, initial);
        scr.log().name(h, "edit");
        return h;
    }

    // Focus is set inside the script, ahead of the characters, because keyboard input goes to the
    // focused window. The script has been played when this returns, so the caller can check the
    // text straight away.
    void typeInto(HWND h, const std::string& chars) {
        scr.script().call([h] { SetFocus(h); }).chars(chars);
        scr.run();
    }

    // Reads both ends through the pointers, since the packed return value of EM_GETSEL has just 16
    // bits for each. The ends are character positions, not bytes, and are equal when there is only
    // a caret.
    static std::pair<DWORD, DWORD> selection(HWND h) {
        DWORD a = 0, b = 0;
        SendMessage(h, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return {a, b};
    }
};

TEST_F(Edit, AFinishedCompositionInsertsEachComposedCharacterOnce) {
    HWND h = edit();
    // The composed string is five bytes but two characters, one of two bytes and one of three.
    // With the typed x that makes three insertions, hence three EN_CHANGE and not six.
    scr.script().call([h] { SetFocus(h); }).chars("x").composition("\xC3\xA9\xE4\xB8\xAD");
    scr.run();
    EXPECT_EQ(text(h), "x\xC3\xA9\xE4\xB8\xAD");
    EXPECT_EQ(parent.count(EN_CHANGE), 3);
}

TEST_F(Edit, TypedTextSelectedByHomeShiftEndIsCopiedAndEachCharacterSendsOneChange) {
    HWND h = edit();
    // Home puts the caret at 0 and Shift+End extends from there to 3. Modifiers are held with
    // keyDown and keyUp around the key they apply to; a missing keyUp would leave the modifier
    // down for later input.
    scr.script()
        .call([h] { SetFocus(h); })
        .chars("abc")
        .key(VK_HOME)
        .keyDown(VK_SHIFT)
        .key(VK_END)
        .keyUp(VK_SHIFT)
        .keyDown(VK_CONTROL)
        .key('C')
        .keyUp(VK_CONTROL);
    scr.run();
    EXPECT_EQ(clipboardText(), "abc");
    EXPECT_EQ(text(h), "abc");
    EXPECT_EQ(selection(h), std::make_pair(DWORD{0}, DWORD{3}));
    // Three characters give three changes; the selection keys and Ctrl+C add none.
    EXPECT_EQ(parent.count(EN_CHANGE), 3);
    EXPECT_EQ(parent.count(EN_UPDATE), 3);
    // Each change is announced before it shows, then as done.
    std::vector<WORD> codes;
    // The parent records other notifications too, such as those for focus, so the order is checked
    // on the two codes of interest alone.
    for (const ctltest::Command& c : parent.commands)
        if (c.code == EN_UPDATE || c.code == EN_CHANGE) {
            codes.push_back(c.code);
            EXPECT_EQ(c.id, 100);
            EXPECT_EQ(c.from, h);
        }
    EXPECT_EQ(codes, (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
}

TEST_F(Edit, PasteIsOneChangeAndUndoRestoresItThenRedoes) {
    HWND h = edit();
    typeInto(h, "ab");
    // The length 4 counts the terminating NUL after the three letters.
    setClipboardBytes("xyz", 4);
    // Typing "ab" has already sent two changes. Dropping them leaves the paste as the one change
    // counted below.
    parent.commands.clear();
    SendMessage(h, WM_PASTE, 0, 0);
    EXPECT_EQ(text(h), "abxyz");
    EXPECT_EQ(parent.count(EN_CHANGE), 1);
    EXPECT_EQ(SendMessage(h, EM_UNDO, 0, 0), TRUE);
    EXPECT_EQ(text(h), "ab");
    // The undo is itself undoable: a second EM_UNDO brings the pasted text back instead of
    // reaching further to the typing, and leaves the caret behind it at 2 + 3 = 5.
    EXPECT_EQ(SendMessage(h, EM_UNDO, 0, 0), TRUE);
    EXPECT_EQ(text(h), "abxyz");
    EXPECT_EQ(selection(h), std::make_pair(DWORD{5}, DWORD{5}));
}

TEST_F(Edit, TypingIsOneUndoStepAndCtrlZUndoesIt) {
    HWND h = edit(ES_AUTOHSCROLL, RECT{10, 10, 210, 34}, "x");
    // End moves the caret behind the initial "x", so the typed run lands after it. One Ctrl+Z then
    // removes all three letters and leaves the initial text, which is not part of the typing step.
    scr.script().call([h] { SetFocus(h); }).key(VK_END).chars("abc");
    scr.run();
    EXPECT_EQ(text(h), "xabc");
    scr.script().keyDown(VK_CONTROL).key('Z').keyUp(VK_CONTROL);
    scr.run();
    EXPECT_EQ(text(h), "x");
}

TEST_F(Edit, TheLimitRefusesTheNextCharacterAndCutsPastesWithMaxText) {
    HWND h = edit();
    SendMessage(h, EM_LIMITTEXT, 32, 0);
    EXPECT_EQ(SendMessage(h, EM_GETLIMITTEXT, 0, 0), 32);
    // Filling the edit exactly to its limit is no overflow, so no EN_MAXTEXT is due yet; the 33rd
    // character is the first one refused.
    typeInto(h, std::string(32, 'a'));
    EXPECT_EQ(parent.count(EN_MAXTEXT), 0);
    typeInto(h, "b");
    EXPECT_EQ(text(h), std::string(32, 'a'));
    EXPECT_EQ(parent.count(EN_MAXTEXT), 1);
    // The refused "b" sends EN_MAXTEXT but no EN_CHANGE, so the count stays at the 32 accepted
    // characters.
    EXPECT_EQ(parent.count(EN_CHANGE), 32);

    // A paste longer than the room left is cut at the limit.
    SendMessage(h, EM_SETSEL, 30, 32);
    // The two selected characters are replaced and so count as room: 32 - 30 leaves space for "12"
    // out of the five pasted.
    setClipboardBytes("12345", 6);
    SendMessage(h, WM_PASTE, 0, 0);
    EXPECT_EQ(text(h), std::string(30, 'a') + "12");
    EXPECT_EQ(parent.count(EN_MAXTEXT), 2);
}

// A rejected character is dropped by itself and the ones after it still go in: "1x2" becomes "12"
// under ES_NUMBER. The case styles convert letters and leave the digit alone.
TEST_F(Edit, StylesFilterWhatIsTyped) {
    struct Case {
        const char* name;
        DWORD style;
        const char* initial;
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {"number", ES_NUMBER, "", "1x2", "12"},
        {"read-only", ES_READONLY, "ro", "ab", "ro"},
        {"upper case", ES_UPPERCASE, "", "aB1", "AB1"},
        {"lower case", ES_LOWERCASE, "", "aB1", "ab1"},
    };
    for (const Case& c : cases) {
        HWND h = edit(ES_AUTOHSCROLL | c.style, RECT{10, 10, 210, 34}, c.initial);
        typeInto(h, c.typed);
        EXPECT_EQ(text(h), c.expected) << c.name;
        // Each case puts its edit in the same rectangle, so the old one goes before the next is
        // made.
        DestroyWindow(h);
    }
}

TEST_F(Edit, APasswordEditShowsItsCharacterAndRefusesToCopy) {
    // The two edits have equal sizes and differ in content: one masks "abc", the other really
    // holds three asterisks. Matching pictures therefore show both the mask character and its
    // spacing.
    HWND secret = edit(ES_AUTOHSCROLL | ES_PASSWORD, RECT{10, 10, 110, 34}, "abc");
    HWND shown = edit(ES_AUTOHSCROLL, RECT{10, 50, 110, 74}, "***");
    EXPECT_EQ(SendMessage(secret, EM_GETPASSWORDCHAR, 0, 0), '*');
    // Runs the pending painting, so that the snapshots show drawn text.
    scr.run();
    const PixelBuffer a = uitest::Screen::snapshot(secret);
    const PixelBuffer b = uitest::Screen::snapshot(shown);
    ASSERT_EQ(a.width(), b.width());
    // Two blank windows would also be the same, so inked separately demands a pixel that differs
    // from the corner's colour.
    bool same = true, inked = false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            same = same && a.pixel(x, y) == b.pixel(x, y);
            inked = inked || (a.pixel(x, y) & 0xFFFFFF) != (a.pixel(0, 0) & 0xFFFFFF);
        }
    EXPECT_TRUE(same) << "the password edit draws its characters as '*'";
    EXPECT_TRUE(inked);

    // A known clipboard text acts as a marker: if it is still there after WM_COPY and WM_CUT,
    // neither wrote anything.
    setClipboardBytes("before", 7);
    // From 0 to -1 selects the whole text, so the refusals that follow cannot be put down to an
    // empty selection.
    SendMessage(secret, EM_SETSEL, 0, -1);
    SendMessage(secret, WM_COPY, 0, 0);
    SendMessage(secret, WM_CUT, 0, 0);
    EXPECT_EQ(clipboardText(), "before");
    EXPECT_EQ(text(secret), "abc");

    // A password character of 0 turns masking off. The selection made earlier still stands, so
    // WM_COPY now yields the text without selecting again.
    SendMessage(secret, EM_SETPASSWORDCHAR, 0, 0);
    SendMessage(secret, WM_COPY, 0, 0);
    EXPECT_EQ(clipboardText(), "abc");
}

TEST_F(Edit, AReadOnlyEditCopiesAndRefusesEveryChange) {
    HWND h = edit(ES_AUTOHSCROLL | ES_READONLY, RECT{10, 10, 210, 34}, "keep");
    // Everything is selected first, because copying, cutting and clearing all work on the
    // selection.
    SendMessage(h, EM_SETSEL, 0, -1);
    SendMessage(h, WM_COPY, 0, 0);
    EXPECT_EQ(clipboardText(), "keep");
    SendMessage(h, WM_CUT, 0, 0);
    SendMessage(h, WM_CLEAR, 0, 0);
    SendMessage(h, WM_PASTE, 0, 0);
    EXPECT_EQ(text(h), "keep");
    // With read-only lifted, the same WM_CLEAR on the same selection empties the edit, which shows
    // that the style was what held it back before.
    SendMessage(h, EM_SETREADONLY, FALSE, 0);
    SendMessage(h, WM_CLEAR, 0, 0);
    EXPECT_EQ(text(h), "");
}

TEST_F(Edit, LeavingAnInPlaceEditKillsItsFocusBeforeTheClickedWindowGetsIt) {
    HWND h = edit();
    HWND other = make("LISTBOX", 0, RECT{10, 100, 210, 200}, 101);
    scr.log().name(other, "list");
    scr.script().call([h] { SetFocus(h); });
    scr.run();
    // The scripted SetFocus has logged focus messages of its own; clearing them leaves the log
    // with what the click causes.
    scr.log().clear();
    scr.script().click(other, POINT{20, 5});
    scr.run();
    // Keeps the focus messages and the commands in one list, so that their order relative to each
    // other can be compared.
    const uitest::MessageLog log = scr.log().only({WM_KILLFOCUS, WM_SETFOCUS, WM_COMMAND});
    std::vector<std::string> order;
    for (const uitest::LoggedMessage& m : log.entries()) {
        // The notification code is the high word of wParam. Other commands may arrive around the
        // click and are skipped, as they say nothing about focus.
        if (m.message == WM_COMMAND && HIWORD(m.wParam) != EN_KILLFOCUS && HIWORD(m.wParam) != LBN_SETFOCUS)
            continue;
        order.push_back(m.message == WM_COMMAND ? (HIWORD(m.wParam) == EN_KILLFOCUS ? "EN_KILLFOCUS" : "LBN_SETFOCUS")
                                                : messageName(m.message));
        // Prefixes the receiver, so the list tells who got each message as well as when.
        // Notifications go to the parent, not to the control that sends them.
        order.back() = (m.hwnd == h ? "edit:" : m.hwnd == other ? "list:" : "parent:") + order.back();
    }
    // The edit tells the parent that it lost the focus before the list receives it. A parent that
    // ends an in-place edit on EN_KILLFOCUS relies on this order to finish before the list reacts.
    EXPECT_EQ(order, (std::vector<std::string>{"edit:WM_KILLFOCUS", "parent:EN_KILLFOCUS", "list:WM_SETFOCUS",
                                               "parent:LBN_SETFOCUS"}));
}

TEST_F(Edit, AMultiLineEditWithoutHorizontalScrollingWrapsAtWordBreaks) {
    const char* words = "alpha beta gamma delta epsilon zeta";
    // Both edits are 100 wide and hold the same words, so ES_AUTOHSCROLL alone decides between
    // wrapping and one long line.
    HWND wrapped = edit(ES_MULTILINE, RECT{10, 10, 110, 200}, words);
    HWND scrolled = edit(ES_MULTILINE | ES_AUTOHSCROLL, RECT{120, 10, 220, 200}, words);
    const LRESULT lines = SendMessage(wrapped, EM_GETLINECOUNT, 0, 0);
    EXPECT_GT(lines, 1);
    EXPECT_EQ(SendMessage(scrolled, EM_GETLINECOUNT, 0, 0), 1);
    const std::string all = words;
    for (LRESULT i = 1; i < lines; ++i) {
        const LRESULT start = SendMessage(wrapped, EM_LINEINDEX, static_cast<WPARAM>(i), 0);
        ASSERT_GT(start, 0);
        // Wrapping leaves the space at the end of the line it follows, so the character just
        // before a line's start has to be that space.
        EXPECT_EQ(all[static_cast<std::size_t>(start) - 1], ' ') << "line " << i << " starts inside a word";
        // The line's text ends where the next begins and fits the width.
        char buffer[64] = {};
        // EM_GETLINE takes the buffer's capacity from its first WORD and then overwrites it with
        // text. The copy is made with memcpy because a char array need not be aligned for a WORD.
        const WORD size = sizeof buffer;
        std::memcpy(buffer, &size, sizeof size);
        const LRESULT got = SendMessage(wrapped, EM_GETLINE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        // The string is built from the returned count, since EM_GETLINE does not promise a
        // terminating NUL.
        EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)),
                  all.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(got)));
    }
    // Line numbers run from 0 to lines - 1, so asking for number lines is one past the end and
    // gives -1.
    EXPECT_EQ(SendMessage(wrapped, EM_LINEINDEX, static_cast<WPARAM>(lines), 0), -1);
}

TEST_F(Edit, EnterInADialogGoesToTheDefaultButtonUnlessTheEditWantsReturn) {
    struct Case {
        const char* name;
        DWORD style;
        const char* expected;
        int defaultCommands;
        bool wantsEnter;
    };
    const Case cases[] = {
        {"want return", ES_MULTILINE | ES_WANTRETURN, "a\r\nb", 0, true},
        {"dialog's enter", ES_MULTILINE, "ab", 1, false},
    };
    // This is the form of a DM_GETDEFID answer: the button's id in the low word and DC_HASDEFID in
    // the high word.
    parent.defaultId = MAKELPARAM(IDOK, DC_HASDEFID);
    for (const Case& c : cases) {
        parent.commands.clear();
        HWND h = edit(c.style, RECT{10, 10, 210, 100});
        // WM_GETDLGCODE can carry the message being asked about. Passing a real Enter key-down
        // lets the edit answer for that key rather than in general.
        MSG enter;
        enter.hwnd = h;
        enter.message = WM_KEYDOWN;
        enter.wParam = VK_RETURN;
        // The question does more than fetch flags: it is how the edit learns that it sits in a
        // dialog. The plain edit at the end has the same style as the second case but is never
        // asked, and there Enter breaks the line.
        const LRESULT code = SendMessage(h, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter));
        EXPECT_EQ((code & DLGC_WANTALLKEYS) != 0, c.wantsEnter) << c.name;
        scr.script().call([h] { SetFocus(h); }).chars("a").key(VK_RETURN).chars("b");
        scr.run();
        EXPECT_EQ(text(h), c.expected) << c.name;
        int okCommands = 0;
        // Where the edit does not want Enter, the key becomes one IDOK command and the text stays
        // "ab". Where it does, the break is stored as "\r\n" and no command is sent.
        for (const ctltest::Command& cmd : parent.commands)
            okCommands += cmd.id == IDOK ? 1 : 0;
        EXPECT_EQ(okCommands, c.defaultCommands) << c.name;
        DestroyWindow(h);
    }
    // Outside a dialog (nobody asked WM_GETDLGCODE) Enter breaks the line.
    HWND plain = edit(ES_MULTILINE, RECT{10, 10, 210, 100});
    scr.script().call([plain] { SetFocus(plain); }).chars("a").key(VK_RETURN).chars("b");
    scr.run();
    EXPECT_EQ(text(plain), "a\r\nb");
}

// The words start at 0, 4 and 8, and the text ends at 13. Ctrl+Left from 13 stops at 8 and a
// second one at 4; with Shift held the other end stays at 13, giving 4 to 13. Left without Shift
// on a selection drops it and puts the caret at its start.
TEST_F(Edit, KeysMoveAndExtendTheSelectionByCharactersAndWords) {
    struct Case {
        const char* name;
        std::vector<int> keys;  // VK codes; VK_SHIFT and VK_CONTROL toggle the modifier
        DWORD start;
        DWORD end;
    };
    // "one two three", caret at the end (13).
    const Case cases[] = {
        {"left", {VK_LEFT}, 12, 12},
        {"shift left twice", {VK_SHIFT, VK_LEFT, VK_LEFT, VK_SHIFT}, 11, 13},
        {"ctrl left", {VK_CONTROL, VK_LEFT, VK_CONTROL}, 8, 8},
        {"ctrl shift left twice", {VK_CONTROL, VK_SHIFT, VK_LEFT, VK_LEFT, VK_SHIFT, VK_CONTROL}, 4, 13},
        {"home then ctrl right", {VK_HOME, VK_CONTROL, VK_RIGHT, VK_CONTROL}, 4, 4},
        {"shift home", {VK_SHIFT, VK_HOME, VK_SHIFT}, 0, 13},
        {"selection collapses left", {VK_SHIFT, VK_HOME, VK_SHIFT, VK_LEFT}, 0, 0},
    };
    for (const Case& c : cases) {
        HWND h = edit(ES_AUTOHSCROLL, RECT{10, 10, 210, 34}, "one two three");
        // The caret is placed inside the scripted call, after the focus and before the first key,
        // so that each case starts from 13.
        scr.script().call([h] {
            SetFocus(h);
            SendMessage(h, EM_SETSEL, 13, 13);
        });
        // A modifier in the list flips between down and up, so each case must name it an even
        // number of times. An odd count would leave it held for the next case.
        bool shiftDown = false, ctrlDown = false;
        for (int vk : c.keys) {
            if (vk == VK_SHIFT) {
                shiftDown ? scr.script().keyUp(VK_SHIFT) : scr.script().keyDown(VK_SHIFT);
                shiftDown = !shiftDown;
            } else if (vk == VK_CONTROL) {
                ctrlDown ? scr.script().keyUp(VK_CONTROL) : scr.script().keyDown(VK_CONTROL);
                ctrlDown = !ctrlDown;
            } else {
                scr.script().key(vk);
            }
        }
        scr.run();
        EXPECT_EQ(selection(h), std::make_pair(c.start, c.end)) << c.name;
        DestroyWindow(h);
    }
}

TEST_F(Edit, ADoubleClickSelectsTheWordAndADragSelectsCharacters) {
    HWND h = edit(ES_AUTOHSCROLL, RECT{10, 10, 310, 34}, "one two three");
    // Asks the edit where character 5, the "w" of "two", is drawn, so the test does not depend on
    // the font's widths. The small offsets move the point from the character's corner to its
    // inside.
    const LRESULT inTwo = SendMessage(h, EM_POSFROMCHAR, 5, 0);
    const POINT p{GET_X_LPARAM(inTwo) + 1, GET_Y_LPARAM(inTwo) + 4};
    // No time passes between the clicks and they hit the same point, so they count as a double
    // click and select "two", 4 to 7.
    scr.script().click(h, p).click(h, p);
    scr.run();
    EXPECT_EQ(selection(h), std::make_pair(DWORD{4}, DWORD{7}));

    const LRESULT from = SendMessage(h, EM_POSFROMCHAR, 0, 0);
    const LRESULT to = SendMessage(h, EM_POSFROMCHAR, 3, 0);
    // Time is advanced first, so that the next press does not join the earlier clicks as part of a
    // multiple click. The drag then runs from the left edge of character 0 to that of character 3,
    // which selects 0 to 3.
    scr.script()
        .advance(1000)
        .move(h, POINT{GET_X_LPARAM(from), p.y})
        .down()
        .move(h, POINT{GET_X_LPARAM(to), p.y})
        .up();
    scr.run();
    EXPECT_EQ(selection(h), std::make_pair(DWORD{0}, DWORD{3}));
    // The edit captures the mouse during a drag and has to give it back on release, or other
    // windows would get no clicks.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Edit, TextIsKeptAsCharactersAndBadBytesNeverGoInRaw) {
    HWND h = edit(ES_AUTOHSCROLL, RECT{10, 10, 210, 34}, "h\xC3\xA9llo");
    // The length is in bytes, and the accented letter takes two: 1 + 2 + 3 = 6. Positions count
    // the same text as 5 characters.
    EXPECT_EQ(GetWindowTextLength(h), 6);
    SendMessage(h, EM_SETSEL, 0, -1);
    const auto sel = selection(h);
    EXPECT_EQ(sel, std::make_pair(DWORD{0}, DWORD{5})) << "positions count characters";

    // A buffer too short for the whole text ends before a character.
    char two[3] = {};
    // With a buffer of 3, one byte goes to the NUL and two remain. The "h" takes one and the
    // two-byte character no longer fits, so copying stops after 1 byte rather than splitting it.
    EXPECT_EQ(GetWindowText(h, two, 3), 1);
    EXPECT_STREQ(two, "h");
    char line[8] = {};
    // The capacity of 2 bytes in the first WORD forces the same cut in EM_GETLINE: "h" fits and
    // half a character is not returned.
    const WORD size = 2;
    std::memcpy(line, &size, sizeof size);
    EXPECT_EQ(SendMessage(h, EM_GETLINE, 0, reinterpret_cast<LPARAM>(line)), 1);

    struct Case {
        const char* name;
        std::string bytes;
        const char* expected;
    };
    // The strings get explicit lengths because one holds a NUL. The literals are split before "b"
    // since it would otherwise be read as a further hex digit. A truncated sequence gives one
    // replacement character for its two bytes, while the overlong form gives one for each byte.
    const Case cases[] = {
        {"stray continuation byte",
         std::string("a\x80"
                     "b",
                     3),
         "a\xEF\xBF\xBD"
         "b"},
        {"truncated sequence", std::string("a\xE2\x82", 3), "a\xEF\xBF\xBD"},
        {"overlong form", std::string("\xC0\xAF", 2), "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"NUL inside the block", std::string("ab\0cd", 5), "ab"},
    };
    for (const Case& c : cases) {
        SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
        // The size given is the exact number of bytes, with no terminator added, so the edit must
        // stop at the end of the block by itself.
        setClipboardBytes(c.bytes.data(), c.bytes.size());
        SendMessage(h, WM_PASTE, 0, 0);
        EXPECT_EQ(text(h), c.expected) << c.name;
    }
    // Typed bytes of one UTF-8 character make one character; a character
    // above 0xFF comes as itself.
    SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    // The two bytes arrive one after the other and are joined, so the edit has to hold the first
    // back until the second comes. With the WM_CHAR that follows this makes two characters, hence
    // the caret at 2.
    typeInto(h, "\xC3\xA9");
    SendMessage(h, WM_CHAR, 0x20AC, 1);
    EXPECT_EQ(text(h), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(selection(h), std::make_pair(DWORD{2}, DWORD{2}));
    // A single-line edit keeps the first line of what is pasted.
    SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    setClipboardBytes("one\r\ntwo", 9);
    SendMessage(h, WM_PASTE, 0, 0);
    EXPECT_EQ(text(h), "one");
}

TEST_F(Edit, TheCaretIsScrolledIntoViewOrTextThatWouldNotShowIsRefused) {
    const std::string longText(60, 'w');
    HWND scrolls = edit(ES_AUTOHSCROLL, RECT{10, 10, 90, 34});
    typeInto(scrolls, longText);
    EXPECT_EQ(text(scrolls), longText);
    RECT client;
    GetClientRect(scrolls, &client);
    // The position behind the last character, where the caret stands, must lie inside the client
    // area, which is possible only if the long text was scrolled left.
    const LRESULT end = SendMessage(scrolls, EM_POSFROMCHAR, longText.size(), 0);
    EXPECT_GE(GET_X_LPARAM(end), 0);
    EXPECT_LT(GET_X_LPARAM(end), client.right);

    // Style 0 leaves out ES_AUTOHSCROLL, so the edit takes characters until the width is full and
    // answers the rest with EN_MAXTEXT.
    HWND fixed = edit(0, RECT{10, 50, 90, 74});
    typeInto(fixed, longText);
    EXPECT_LT(text(fixed).size(), longText.size()) << "a single line without ES_AUTOHSCROLL holds what fits";
    EXPECT_GT(text(fixed).size(), 0u);
    EXPECT_GE(parent.count(EN_MAXTEXT), 1);

    HWND lines = edit(ES_MULTILINE | ES_AUTOVSCROLL, RECT{100, 10, 200, 60});
    // Each typed "\r" starts a new line: seven breaks make eight lines, more than the box is high,
    // so the view follows the caret down.
    typeInto(lines, "1\r2\r3\r4\r5\r6\r7\r8");
    EXPECT_EQ(SendMessage(lines, EM_GETLINECOUNT, 0, 0), 8);
    EXPECT_GT(SendMessage(lines, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    SendMessage(lines, EM_SETSEL, 0, 0);
    SendMessage(lines, EM_SCROLLCARET, 0, 0);
    EXPECT_EQ(SendMessage(lines, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // The scroll bar's requests scroll and tell the parent.
    SendMessage(lines, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(SendMessage(lines, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    EXPECT_EQ(parent.count(EN_VSCROLL), 1);
    // Sideways scrolling is announced too, although these one-digit lines have nowhere to go.
    SendMessage(lines, WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(parent.count(EN_HSCROLL), 1);
}

TEST_F(Edit, MarginsMoveTheText) {
    HWND h = edit(ES_AUTOHSCROLL, RECT{10, 10, 210, 34}, "abc");
    // The flags in wParam say which margins to set; the left one is the low word and the right one
    // the high word.
    SendMessage(h, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(10, 7));
    EXPECT_EQ(SendMessage(h, EM_GETMARGINS, 0, 0), MAKELPARAM(10, 7));
    // The text starts exactly at the margin, with no further padding added to the 10 pixels.
    EXPECT_EQ(GET_X_LPARAM(SendMessage(h, EM_POSFROMCHAR, 0, 0)), 10);
    RECT format;
    SendMessage(h, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    RECT client;
    GetClientRect(h, &client);
    // The right margin shows in the formatting rectangle, which ends 7 pixels before the client
    // area does.
    EXPECT_EQ(format.right, client.right - 7);
}

TEST_F(Edit, AlignmentStylesPlaceTheLine) {
    struct Case {
        const char* name;
        DWORD style;
    };
    const Case cases[] = {{"left", ES_LEFT}, {"centre", ES_CENTER}, {"right", ES_RIGHT}};
    int xs[3];
    for (int i = 0; i < 3; ++i) {
        HWND h = edit(ES_MULTILINE | cases[i].style, RECT{10, 10, 210, 60}, "abc");
        xs[i] = GET_X_LPARAM(SendMessage(h, EM_POSFROMCHAR, 0, 0));
        // Index 3 is one past the last letter, so it gives the x where the line ends. With
        // ES_RIGHT that must meet the formatting rectangle's right edge.
        const int end = GET_X_LPARAM(SendMessage(h, EM_POSFROMCHAR, 3, 0));
        if (cases[i].style == ES_RIGHT) {
            RECT format;
            SendMessage(h, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
            EXPECT_EQ(end, format.right) << cases[i].name;
        }
        DestroyWindow(h);
    }
    // Just the order of the three starts is compared, as the exact values depend on the font.
    EXPECT_LT(xs[0], xs[1]);
    EXPECT_LT(xs[1], xs[2]);
}

TEST_F(Edit, TheParentChoosesTheColoursEditableOrStatic) {
    struct Case {
        const char* name;
        DWORD style;
        bool disabled;
        UINT request;
    };
    const Case cases[] = {
        {"editable", 0, false, WM_CTLCOLOREDIT},
        {"read-only", ES_READONLY, false, WM_CTLCOLORSTATIC},
        {"disabled", 0, true, WM_CTLCOLORSTATIC},
    };
    HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
    // The parent hands this brush back when asked for colours, and the edit should fill its
    // background with it.
    parent.colorBrush = brush;
    for (const Case& c : cases) {
        parent.colorRequests.clear();
        HWND h = edit(ES_AUTOHSCROLL | c.style, RECT{10, 10, 210, 34}, "x");
        if (c.disabled)
            EnableWindow(h, FALSE);
        scr.run();
        ASSERT_FALSE(parent.colorRequests.empty()) << c.name;
        // The last request is the one that counts: the disabled case creates its edit enabled and
        // disables it afterwards.
        EXPECT_EQ(parent.colorRequests.back(), c.request) << c.name;
        const PixelBuffer pixels = uitest::Screen::snapshot(h);
        // The sample is near the right edge, away from the "x" at the left. A COLORREF keeps red
        // in its low byte while the pixel has it on top, so RGB(10, 200, 30) reads as 0x0AC81E
        // here.
        EXPECT_EQ(pixels.pixel(pixels.width() - 2, 2) & 0xFFFFFF, 0x0AC81Eu) << c.name;
        DestroyWindow(h);
    }
    // The parent lets go of the brush before it is deleted, so that no later painting can be
    // handed a dead one.
    parent.colorBrush = nullptr;
    DeleteObject(brush);
}

TEST_F(Edit, TheContextMenuSelectsAllAndCopies) {
    HWND h = edit(ES_AUTOHSCROLL, RECT{10, 10, 210, 34}, "menu text");
    // The old clipboard text differs from the edit's, so the last check can succeed only if the
    // menu really copied.
    setClipboardBytes("old", 4);
    // The popup's loop takes the next steps: an item's letter chooses it.
    scr.script()
        .call([h] { SendMessage(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), MAKELPARAM(30, 30)); })
        .chars("a");
    scr.run();
    EXPECT_EQ(selection(h), std::make_pair(DWORD{0}, DWORD{9}));
    EXPECT_EQ(GetFocus(), h);
    // A position of -1 is what Windows sends when the menu is opened from the keyboard. The
    // selection from the first menu is still there for "c" to copy.
    scr.script().call([h] { SendMessage(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), -1); }).chars("c");
    scr.run();
    EXPECT_EQ(clipboardText(), "menu text");
}

TEST_F(Edit, ANotificationThatDestroysTheEditEndsItsWorkSafely) {
    HWND h = edit();
    bool destroyed = false;
    // The parent closes the editor when it hears the first change.
    struct Closer {
        // EN_UPDATE comes while the edit is still handling the first typed character, and lParam
        // names the control. After the notification returns, the edit must not touch its own
        // state; the remaining characters have no edit to go to.
        static LRESULT proc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
            if (m == WM_COMMAND && HIWORD(w) == EN_UPDATE)
                DestroyWindow(reinterpret_cast<HWND>(l));
            return DefWindowProc(hwnd, m, w, l);
        }
    };
    // While this procedure is in place the usual parent one does not run, so nothing is recorded
    // in parent. It is put back at the end, before the fixture is torn down.
    SetWindowLongPtr(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Closer::proc));
    typeInto(h, "abc");
    destroyed = !IsWindow(h);
    EXPECT_TRUE(destroyed);
    SetWindowLongPtr(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ctltest::parentProc));
}

TEST_F(Edit, AMultiLineEditsScrollBarShowsItsLinesAndItsArrowScrollsThem) {
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    // The edit starts empty to show that the bar is there before any text needs it.
    HWND h = edit(ES_MULTILINE | WS_VSCROLL, RECT{10, 10, 210, 110}, "");
    scr.run();
    EXPECT_NE(GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL, 0) << "an edit keeps its bar while it has nothing to scroll";
    SetWindowText(h, text.c_str());
    scr.run();
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &si));
    // Lines are numbered from 0, so the range ends at the count less one. Thirty lines that each
    // end in a break leave an empty last one: 31 lines, nMax 30.
    EXPECT_EQ(si.nMax, static_cast<int>(SendMessage(h, EM_GETLINECOUNT, 0, 0)) - 1);
    EXPECT_GT(si.nPage, 0u);
    EXPECT_EQ(si.nPos, 0);
    RECT wr;
    GetWindowRect(h, &wr);
    // Aims at the down arrow in screen coordinates: across, about the middle of the bar, and down,
    // just above the window's bottom edge. One press and release should scroll one line.
    scr.script().moveTo(POINT{wr.right - 3 - GetSystemMetrics(SM_CXVSCROLL) / 2, wr.bottom - 4}).down().up();
    scr.run();
    EXPECT_EQ(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 1);
}

// Across, a line is the average character's width and a page eight of
// them; the right end puts the widest line's end at the right edge, the
// left end takes the text back to its start, and no request passes either.
TEST_F(Edit, TheHorizontalBarsRequestsScrollWithinTheWidestLine) {
    const std::string line = "a line far wider than the edit, which its horizontal bar scrolls across";
    HWND h = edit(ES_MULTILINE | WS_HSCROLL, RECT{10, 10, 210, 110}, line.c_str());
    scr.run();
    RECT f;
    SendMessage(h, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&f));
    // Scrolling right moves the text left, so start - xOf(0) is the distance scrolled so far.
    const auto xOf = [h](std::size_t i) { return GET_X_LPARAM(SendMessage(h, EM_POSFROMCHAR, i, 0)); };
    const int start = xOf(0);
    // The farthest possible scroll is the line's width less the visible width.
    const int across = xOf(line.size()) - start - (f.right - f.left);
    HDC dc = GetDC(h);
    const auto font = reinterpret_cast<HFONT>(SendMessage(h, WM_GETFONT, 0, 0));
    // The character width has to be measured in the edit's own font, or in the stock GUI font when
    // WM_GETFONT reports none.
    SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    ReleaseDC(h, dc);
    const int ch = std::max<int>(1, tm.tmAveCharWidth);
    // A line and then a page add up to 1 + 8 = 9 characters. The line must overflow by more than
    // that, or the page step would already be stopped at the end.
    ASSERT_GT(across, 9 * ch);
    struct Case {
        const char* what;
        WORD code;
        int thumb;
        int scrolled;
    };
    const Case cases[] = {
        {"a line right", SB_LINERIGHT, 0, ch},  {"a page right", SB_PAGERIGHT, 0, 9 * ch},
        {"the right end", SB_RIGHT, 0, across}, {"a line right at the end", SB_LINERIGHT, 0, across},
        {"the left end", SB_LEFT, 0, 0},        {"a line left at the start", SB_LINELEFT, 0, 0},
        {"the thumb", SB_THUMBTRACK, 7, 7},
    };
    // The cases build on each other, as the edit is not reset between them: ch, then ch + 8 * ch =
    // 9 * ch, then the end, and back to 0. Their order matters.
    for (const Case& c : cases) {
        SendMessage(h, WM_HSCROLL, MAKEWPARAM(c.code, c.thumb), 0);
        EXPECT_EQ(start - xOf(0), c.scrolled) << c.what;
    }
    // Each of the seven requests is announced, including the two that could not move the text.
    EXPECT_EQ(parent.count(EN_HSCROLL), 7);
}

}  // namespace
