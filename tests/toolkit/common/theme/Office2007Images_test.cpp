#include "toolkit/common/theme/Office2007Images.h"

#include <gtest/gtest.h>

#include <string>

using namespace win;
using namespace VNT;

namespace {

std::string iniValue(const std::string& text, const char* section, const char* key) {
    return STKImageSetIniValue(text.data(), text.data() + text.size(), section, key);
}

TEST(ThemeImageSet, ColoursFromValues) {
    struct Case {
        const char* value;
        COLORREF expect;
    };
    const Case cases[] = {
        {"21 66 139", RGB(21, 66, 139)},
        {"0x15 0x42 0x8B", RGB(21, 66, 139)},
        {"025 0102 0213", RGB(21, 66, 139)},  // octal
        {"255", RGB(255, 0, 0)},              // missing numbers are 0
        {"300 0 0", RGB(44, 0, 0)},           // cut to the low 8 bits
        {"-1 256 511", RGB(255, 0, 255)},
        {"", CLR_NONE},
        {"GARBAGE", RGB(0, 0, 0)},
        {"99999999999999999999 1 2", RGB(255, 1, 2)},  // clamps, never overflows
    };
    for (const Case& c : cases)
        EXPECT_EQ(STKImageSetParseColor(c.value), c.expect) << c.value;
}

TEST(ThemeImageSet, IniLookups) {
    struct Case {
        const char* text;
        const char* section;
        const char* key;
        const char* expect;
    };
    const Case cases[] = {
        {"[Window]\r\nButtonFace = 1 2 3\r\n", "window", "buttonface", "1 2 3"},
        {"[Window]\r\nkey=abc\r\n", "WINDOW", "KEY", "ABC"},                    // values upper-cased
        {"[Window]\nKey=1\n", "Window", "Key", "1"},                            // LF alone ends a line
        {"[Window]\r\nKey=1", "Window", "Key", "1"},                            // the last line without CR
        {"[Window]\r\n[Window]\r\nKey=1\r\n", "Window", "Key", ""},             // only the first section
        {"[Window]\r\nA=1\r\n[Window]\r\nKey=1\r\n", "Window", "Key", ""},      //
        {"[Window] \r\nKey=1\r\n", "Window", "Key", ""},                        // blank after ']'
        {"Key=1\r\n[Window]\r\n", "Window", "Key", ""},                         // before any section
        {"[Window]\r\n  ; Key=1\r\nKey=2 ; note\r\n", "Window", "Key", "2"},    // comments
        {"[Window]\r\n=1\r\nKey  =  7 8 9  \r\n", "Window", "Key", "7 8 9"},    // no key; blanks trimmed
        {"[Other]\r\nKey=1\r\n[Window]\r\nKey=2\r\n", "Window", "Key", "2"},
        {"", "Window", "Key", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(iniValue(c.text, c.section, c.key), c.expect) << c.text;
}

TEST(ThemeImageSet, IniBounds) {
    // A line past 256 characters is cut there: its key survives, the tail
    // does not reach the value.
    std::string text = "[W]\r\nK=" + std::string(300, '1') + "\r\n";
    EXPECT_EQ(iniValue(text, "W", "K").size(), 256u - 2u);
    // Keys past the 4,096th are not read.
    std::string many = "[W]\r\n";
    for (int i = 0; i < 5000; ++i)
        many += "A" + std::to_string(i) + "=1\r\n";
    EXPECT_EQ(iniValue(many, "W", "A100"), "1");
    EXPECT_EQ(iniValue(many, "W", "A4999"), "");
    // Nothing past the given end is read, even without a terminator.
    const std::string cut = "[W]\r\nK=12345";
    EXPECT_EQ(STKImageSetIniValue(cut.data(), cut.data() + cut.size() - 3, "W", "K"), "12");
}

TEST(ThemeImageSet, PartsOfStackedPictures) {
    struct Case {
        int height, index, count;
        RECT expect;
    };
    const Case cases[] = {
        {30, 2, 4, {0, 14, 10, 21}},
        {30, 0, 1, {0, 0, 10, 30}},
        {30, 4, 4, {}},   // outside the parts
        {30, -1, 4, {}},  //
        {30, 0, 0, {}},   //
        {0, 0, 1, {}},
    };
    for (const Case& c : cases) {
        const RECT r = STKImageSetPartRect(10, c.height, c.index, c.count);
        EXPECT_TRUE(r.left == c.expect.left && r.top == c.expect.top && r.right == c.expect.right &&
                    r.bottom == c.expect.bottom)
            << c.height << " " << c.index << "/" << c.count << ": " << r.top << ".." << r.bottom;
    }
}

TEST(ThemeImageSet, NinePartBorders) {
    struct Case {
        int sw, sh;
        RECT margins;
        int dw, dh;
        RECT expect;
    };
    const Case cases[] = {
        {10, 21, {3, 3, 3, 3}, 40, 4, {3, 2, 3, 3}},   // short: the bottom keeps the margin's parity
        {10, 21, {3, 3, 3, 3}, 10, 21, {0, 0, 0, 0}},  // the source's size: one part
        {10, 21, {3, 3, 3, 3}, 40, 40, {3, 3, 3, 3}},  // room for the middle
        {10, 21, {3, 3, 3, 3}, 4, 40, {2, 3, 2, 3}},   // narrow: split by integer division
        {10, 6, {3, 3, 3, 3}, 40, 40, {3, 20, 3, 21}}, // source all border: shared out, parity kept
        {10, 21, {0, 0, 0, 0}, 40, 4, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const RECT b = STKImageSetNinePartBorders(c.sw, c.sh, c.margins, c.dw, c.dh);
        EXPECT_TRUE(b.left == c.expect.left && b.top == c.expect.top && b.right == c.expect.right &&
                    b.bottom == c.expect.bottom)
            << c.dw << "x" << c.dh << ": " << b.left << "," << b.top << "," << b.right << "," << b.bottom;
    }
}

TEST(ThemeImageSet, NothingShippedAnswersAbsent) {
    CSTKOffice2007Images& images = CSTKOffice2007Images::Instance();
    EXPECT_FALSE(images.IsValid());
    EXPECT_EQ(images.GetImageColor("TabManager", "FrameBorder"), CLR_NONE);
    images.SetIniText("[TabManager]\r\nFrameBorder=1 2 3\r\n");
    EXPECT_TRUE(images.IsValid());
    EXPECT_EQ(images.GetImageColor("TabManager", "FrameBorder"), RGB(1, 2, 3));
    EXPECT_EQ(images.GetImageColor("TabManager", "Missing"), CLR_NONE);
    images.SetIniText("");
    EXPECT_FALSE(images.IsValid());
}

}  // namespace
