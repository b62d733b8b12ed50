/*
 * Drives a masked edit through real window messages and compares its text, caret and clipboard
 * with what the mask allows. A fixture builds a parent and an edit that counts refused characters;
 * tests set a mask together with a literal string of equal length, then type, paste, cut, undo or
 * press Backspace. The mask string gives the rule for each position, and the literal string gives
 * what an empty position shows.
 */
#include "toolkit/controls/maskedit/MaskEdit.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/win/GlobalMemory.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace win;
using namespace VNT;

namespace {

// The overrides only count and do not call the base class, so a test can tell a refused character
// from one that was stored.
class CountingMaskEdit : public CSTMaskEdit {
public:
    void NotifyInvalidCharacter(char, char) override { ++refused; }
    void NotifyPosNotInRange() override { ++outOfRange; }
    int refused = 0;
    int outOfRange = 0;
};

struct MaskedEdit {
    explicit MaskedEdit(DWORD style = 0) {
        const char* cls = AfxRegisterWndClass(0);
        parent.CreateEx(0, cls, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr);
        // The result is kept for the test to check, because a fatal gtest assertion cannot be used
        // in a constructor.
        made = edit.Create(WS_CHILD | WS_VISIBLE | style, RECT{5, 5, 200, 25}, &parent, 100) != FALSE;
    }
    // Holds up to 255 characters and the terminator; longer text would be cut.
    std::string text() const {
        char buffer[256] = {};
        GetWindowText(edit.GetSafeHwnd(), buffer, sizeof buffer);
        return buffer;
    }
    void type(const std::string& keys) {
        // The step through unsigned char keeps a character above 127 from being sign-extended into
        // a huge WPARAM.
        for (char ch : keys)
            edit.SendMessage(WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(ch)), 0);
    }
    void key(int vk) { edit.SendMessage(WM_KEYDOWN, static_cast<WPARAM>(vk), 0); }
    // Gives the start of the selection, which is the caret position only while nothing is
    // selected.
    int caret() const {
        int start = 0, end = 0;
        edit.GetSel(start, end);
        return start;
    }
    // Declared first so that it exists before the windows are made and goes away after them.
    uitest::Screen screen;
    CWnd parent;
    CountingMaskEdit edit;
    bool made = false;
};

// A failed ASSERT leaves only this helper, not the calling test, which then goes on with the old
// clipboard content.
void setClipboardText(HWND owner, const char* text) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    // The clipboard needs a movable block, and the extra byte holds the terminator that ends
    // CF_TEXT data.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
    std::memcpy(GlobalLock(block), text, std::strlen(text) + 1);
    GlobalUnlock(block);
    // From here the system owns the block, so it is not freed here.
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

// Gives an empty string both when the clipboard cannot be opened and when it holds no text. The
// text is copied while the block is locked; the block stays the clipboard's and is not freed.
std::string clipboardText(HWND owner) {
    std::string text;
    if (!OpenClipboard(owner))
        return text;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

struct TypingCase {
    const char* mask;
    const char* literal;
    const char* typed;
    const char* shown;
    // How many typed characters the edit must report as invalid, not how many positions stay
    // empty.
    int refused;
};

TEST(MaskEdit, TypingFollowsTheMask) {
    // In the row typing "5x5", the first 5 fills position 0, x is refused without moving the
    // caret, and the second 5 fills position 1, giving "55_-____" and one refusal.
    const TypingCase cases[] = {
        {"000-0000", "___-____", "5551234", "555-1234", 0},
        {"000-0000", "___-____", "5x5", "55_-____", 1},  // a letter on '0' changes nothing
        {">>>", "___", "abc", "ABC", 0},                 // '>' stores upper case
        {"<<", "__", "XY", "xy", 0},
        {"d&", "__", ".#", ".#", 0},
        {"LL", "__", "a1b", "ab", 1},
        {"HX", "__", "fG", "f_", 1},
        {"(000)", "(___)", "12", "(12_)", 0},  // the caret skips the opening literal
        {"##", "__", "-+", "-+", 0},
    };
    for (const TypingCase& c : cases) {
        MaskedEdit f;
        ASSERT_TRUE(f.made);
        ASSERT_TRUE(f.edit.SetEditMask(c.mask, c.literal));
        f.edit.SetSel(0, 0);
        f.type(c.typed);
        EXPECT_EQ(f.text(), c.shown) << c.mask << " typed " << c.typed;
        EXPECT_EQ(f.edit.refused, c.refused) << c.mask << " typed " << c.typed;
    }
}

TEST(MaskEdit, TheCaretSkipsTheHyphen) {
    MaskedEdit f;
    ASSERT_TRUE(f.edit.SetEditMask("000-0000", "___-____"));
    f.edit.SetSel(0, 0);
    f.type("555");
    // Three digits fill positions 0 to 2. Position 3 is the hyphen, so the caret already stands at
    // 4 before the next key.
    EXPECT_EQ(f.caret(), 4);
    f.type("1234");
    EXPECT_EQ(f.text(), "555-1234");
    // Eight is the length of the mask, so the caret rests behind the last position.
    EXPECT_EQ(f.caret(), 8);
}

// Unfitting characters are dropped one by one and the rest moves up: "12ab34" gives 1234 and two
// empty positions. A hyphen that falls on the mask's own hyphen does not use up a digit position.
TEST(MaskEdit, PasteSkipsWhatDoesNotFit) {
    const struct {
        const char* mask;
        const char* literal;
        const char* clip;
        const char* shown;
    } cases[] = {
        {"000000", "______", "12ab34", "1234__"},
        {"000-0000", "___-____", "555-1234", "555-1234"},
        {"000000", "______", "12\n34", "1234__"},  // a line end never wipes what follows
    };
    for (const auto& c : cases) {
        MaskedEdit f;
        ASSERT_TRUE(f.edit.SetEditMask(c.mask, c.literal));
        setClipboardText(f.parent.GetSafeHwnd(), c.clip);
        f.edit.SetSel(0, 0);
        f.edit.SendMessage(WM_PASTE, 0, 0);
        EXPECT_EQ(f.text(), c.shown) << c.clip;
    }
}

TEST(MaskEdit, CopyLeavesTheLiteralsOut) {
    MaskedEdit f;
    ASSERT_TRUE(f.edit.SetEditMask("00-00", "__-__"));
    f.type("1234");
    ASSERT_EQ(f.text(), "12-34");
    // An end of -1 selects the whole text.
    f.edit.SetSel(0, -1);
    f.edit.SendMessage(WM_COPY, 0, 0);
    EXPECT_EQ(clipboardText(f.parent.GetSafeHwnd()), "1234");
    f.edit.SetSel(0, 2);
    f.edit.SendMessage(WM_CUT, 0, 0);
    EXPECT_EQ(clipboardText(f.parent.GetSafeHwnd()), "12");
    // Cutting the first two digits pulls 34 from behind the hyphen to the front, while the hyphen
    // keeps its place.
    EXPECT_EQ(f.text(), "34-__");
}

TEST(MaskEdit, BackspaceShiftsOrRestoresTheDefault) {
    const struct {
        BOOL overType;
        const char* shown;
    } cases[] = {
        {FALSE, "124-____"},  // insert: the characters after close up
        {TRUE, "129-4___"},   // overtype: the default character comes back
    };
    for (const auto& c : cases) {
        MaskedEdit f;
        // Seven nines, one for each editable position; the hyphen takes none. They are also the
        // defaults that overtype later restores.
        ASSERT_TRUE(f.edit.SetEditMask("000-0000", "___-____", "9999999"));
        ASSERT_EQ(f.text(), "999-9999");
        f.edit.SetSel(0, -1);
        // Clears the nines so that the typed digits stand among empty positions and a restored 9
        // is easy to tell apart.
        f.edit.SendMessage(WM_CLEAR, 0, 0);
        f.edit.SetSel(0, 0);
        f.type("1234");
        ASSERT_EQ(f.text(), "123-4___");
        f.edit.SetOverType(c.overType);
        // The caret stands behind the 3 and before the hyphen, so Backspace acts on position 2. In
        // insert mode the 4 moves across the hyphen into it; in overtype mode it gets its default
        // 9 and the 4 stays.
        f.edit.SetSel(3, 3);
        f.key(VK_BACK);
        EXPECT_EQ(f.text(), c.shown) << "overtype " << c.overType;
    }
}

TEST(MaskEdit, TwoUndosGiveBackTheTextBeforeTheFirst) {
    MaskedEdit f;
    ASSERT_TRUE(f.edit.SetEditMask("0000", "____"));
    f.type("12");
    ASSERT_EQ(f.text(), "12__");
    f.edit.SendMessage(WM_UNDO, 0, 0);
    EXPECT_EQ(f.text(), "____");  // the typed run is one step
    // The second undo takes back the first one, so the typed text returns instead of an older
    // state.
    f.edit.SendMessage(WM_UNDO, 0, 0);
    EXPECT_EQ(f.text(), "12__");
}

TEST(MaskEdit, RefusedMasksKeepTheEditAsItWas) {
    MaskedEdit f;
    ASSERT_TRUE(f.edit.SetEditMask("00", "__"));
    f.type("7");
    // Mask and literal are equally long here, so only the length limit can be the reason for
    // refusing them. The "000" case below is the opposite: short enough, but not as long as its
    // literal.
    const std::string longMask(CSTMaskEdit::kMaxMaskLength + 1, '0');
    const std::string longLiteral(CSTMaskEdit::kMaxMaskLength + 1, '_');
    EXPECT_FALSE(f.edit.SetEditMask("000", "__"));
    EXPECT_FALSE(f.edit.SetEditMask(longMask.c_str(), longLiteral.c_str()));
    EXPECT_EQ(f.text(), "7_");
    f.type("8");
    EXPECT_EQ(f.text(), "78");  // the old mask still rules
}

TEST(MaskEdit, ReadOnlyOrEmptyMaskIsAPlainEdit) {
    for (bool readOnly : {true, false}) {
        MaskedEdit f(readOnly ? ES_READONLY : 0);
        ASSERT_TRUE(f.edit.SetEditMask(readOnly ? "00" : "", readOnly ? "__" : ""));
        f.type("ab");
        EXPECT_EQ(f.text(), readOnly ? "__" : "ab") << "read-only " << readOnly;
        // Even the read-only edit, which drops both letters, does not report them as invalid
        // characters.
        EXPECT_EQ(f.edit.refused, 0);
    }
}

TEST(MaskEdit, DefaultTextIsPouredIntoEditablePositions) {
    MaskedEdit f;
    ASSERT_TRUE(f.edit.SetEditMask("(000) 000", "(___) ___", "12345"));
    // The five characters fill three positions in the brackets and two behind the space. The sixth
    // has no default and shows its underscore.
    EXPECT_EQ(f.text(), "(123) 45_");
}

}  // namespace
