// The STATIC control: clicks only with SS_NOTIFY, mnemonics for the dialog
// manager, icons that size the control, ellipsis and alignment of text.
#include "platform/comctl/ControlTest.h"

#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/static/Static.h"
#include "platform/comctl/static/StaticMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/res/ImageResources.h"
#include "platform/window/PixelBuffer.h"

#include <vector>

using namespace win;

namespace {

class Static : public ctltest::ControlTest {
protected:
    // The leftmost and rightmost columns with ink other than the face.
    static std::pair<int, int> inkColumns(HWND h) {
        // Reads the control as it was last drawn, so callers run the screen first. Goes through
        // the columns from left to right and leaves a column at its first ink, so last ends as the
        // rightmost. A control with no ink gives -1 for both.
        const PixelBuffer p = uitest::Screen::snapshot(h);
        // The mask drops the top byte on both sides, so just the three colour bytes are compared.
        const std::uint32_t face = pixelFromColor(GetSysColor(COLOR_3DFACE)) & 0xFFFFFF;
        int first = -1, last = -1;
        for (int x = 0; x < p.width(); ++x)
            for (int y = 0; y < p.height(); ++y)
                if ((p.pixel(x, y) & 0xFFFFFF) != face) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }
};

TEST_F(Static, ClicksReachTheParentOnlyWithSsNotify) {
    struct Case {
        const char* name;
        DWORD style;
        std::vector<WORD> codes;
    };
    const Case cases[] = {
        {"notify", SS_NOTIFY, {STN_CLICKED, STN_DBLCLK}},
        {"plain", 0, {}},
    };
    for (const Case& c : cases) {
        HWND h = make("STATIC", c.style, RECT{10, 10, 110, 30}, 300, "text");
        parent.commands.clear();
        // The second click follows at the same point with no time between, so it counts as a
        // double click and gives STN_DBLCLK instead of a second STN_CLICKED.
        scr.script().click(h, POINT{5, 5}).click(h, POINT{5, 5});
        scr.run();
        std::vector<WORD> codes;
        for (const ctltest::Command& cmd : parent.commands)
            codes.push_back(cmd.code);
        EXPECT_EQ(codes, c.codes) << c.name;
        DestroyWindow(h);
    }
}

TEST_F(Static, TheMnemonicIsTheLetterAfterASingleAmpersand) {
    struct Case {
        const char* cls;
        DWORD style;
        const char* text;
        char mnemonic;
    };
    // A doubled ampersand stands for a literal one and is passed over as a pair, so "A && &B"
    // gives b. The answer is in lower case, and 0 where no letter is marked, where prefixes are
    // off, or where the style draws a line instead of text.
    const Case cases[] = {
        {"STATIC", SS_LEFT, "&Name:", 'n'},
        {"STATIC", SS_RIGHT, "Save &As", 'a'},
        {"STATIC", SS_LEFT, "Fish && Chips", 0},
        {"STATIC", SS_LEFT, "A && &B", 'b'},
        {"STATIC", SS_LEFT | SS_NOPREFIX, "&Name", 0},
        {"STATIC", SS_ETCHEDHORZ, "&Name", 0},
        {"STATIC", SS_LEFT, "trailing &", 0},
        {"BUTTON", BS_PUSHBUTTON, "&OK", 'o'},
    };
    for (const Case& c : cases) {
        HWND h = make(c.cls, c.style, RECT{10, 10, 110, 30}, 300, c.text);
        EXPECT_EQ(controlMnemonic(h), c.mnemonic) << c.cls << " \"" << c.text << "\"";
        DestroyWindow(h);
    }
}

TEST_F(Static, AnIconStaticTakesTheIconsSizeAndAnswersTheOldIcon) {
    // A clear AND mask, 128 bytes at one bit a pixel, makes the icon opaque all over, so its ink
    // should fill every column.
    std::vector<BYTE> andBits(32 * 32 / 8, 0x00), xorBits(32 * 32 * 4, 0x40);
    // Two icons with the same bits but separate handles, so the test can tell which one a message
    // answers.
    HICON first = CreateIcon(nullptr, 32, 32, 1, 32, andBits.data(), xorBits.data());
    HICON second = CreateIcon(nullptr, 32, 32, 1, 32, andBits.data(), xorBits.data());
    ASSERT_TRUE(first && second);
    // Made smaller than the icon, so a client size of 32 can come from nothing but the icon.
    HWND h = make("STATIC", SS_ICON, RECT{10, 10, 20, 20}, 300, "");
    EXPECT_EQ(SendMessage(h, STM_SETICON, reinterpret_cast<WPARAM>(first), 0), 0);
    RECT r;
    GetClientRect(h, &r);
    EXPECT_EQ(r.right, 32);
    EXPECT_EQ(r.bottom, 32);
    EXPECT_EQ(SendMessage(h, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(second)),
              reinterpret_cast<LRESULT>(first));
    EXPECT_EQ(SendMessage(h, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(second));
    // The control holds an icon, so asking for a bitmap gives 0 and not the icon's handle.
    EXPECT_EQ(SendMessage(h, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    scr.run();
    const std::pair<int, int> ink = inkColumns(h);
    EXPECT_EQ(ink.first, 0);
    EXPECT_EQ(ink.second, 31);
    // The control goes before the icons: it still shows the second one, and the test destroys both
    // itself.
    DestroyWindow(h);
    DestroyIcon(first);
    DestroyIcon(second);
}

TEST_F(Static, TextKeepsToItsAlignmentAndEllipsisKeepsInside) {
    struct Case {
        const char* name;
        DWORD style;
        const char* text;
        bool leftHalf;   // ink starts in the left half
        bool rightHalf;  // ink ends in the right half
        int minFirst;    // where the ink starts at the earliest
    };
    // The control is 120 wide with its middle at 60. Short text on the right must start at 60 or
    // later; centred, it must cross the middle yet start no earlier than 45, which text set to the
    // left would fail.
    const Case cases[] = {
        {"left", SS_LEFT, "ab", true, false, 0},
        {"right", SS_RIGHT, "ab", false, true, 60},
        {"centre", SS_CENTER, "ab", true, true, 45},
        {"end ellipsis", SS_LEFT | SS_ENDELLIPSIS, "a very long label that cannot fit here", true, true, 0},
    };
    for (const Case& c : cases) {
        HWND h = make("STATIC", c.style, RECT{10, 10, 130, 30}, 300, c.text);
        scr.run();
        const std::pair<int, int> ink = inkColumns(h);
        // Stops on a blank control, whose -1 would otherwise pass as ink that starts in the left
        // half.
        ASSERT_GE(ink.first, 0) << c.name;
        EXPECT_EQ(ink.first < 60, c.leftHalf) << c.name;
        EXPECT_EQ(ink.second >= 60, c.rightHalf) << c.name;
        EXPECT_GE(ink.first, c.minFirst) << c.name;
        EXPECT_LT(ink.second, 120) << c.name;
        DestroyWindow(h);
    }
}

}  // namespace
