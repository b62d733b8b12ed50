// The colour table: the classic scheme's derived colours, custom values,
// blends, the low-resolution fall-back, the style tables reached through
// the forced style, the contrast adjustments and the painters' colours.
#include "platform/gdi/objects/SysColors.h"
#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/files/CMemFile.h"
#include "toolkit/common/color/ColorManager.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace win;
using namespace VNT;

namespace {

// Gives the channels as decimal text, so that a failed comparison prints "212,208,200" and not one
// packed number.
std::string rgb(COLORREF c) {
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

// Takes the place of the desktop depth query through m_pfnDesktopBitsPerPixel, so that the
// low-resolution path runs on a desktop of whatever depth.
int eightBits() { return 8; }

// The classic scheme, but a red scroll bar.
COLORREF redScrollBar(int index) { return index == 0 ? RGB(255, 0, 0) : GetSysColor(index); }

}  // namespace

TEST(ColorManager, TheClassicSchemeGivesTheDerivedColours) {
    // Face (212, 208, 200), window white, highlight (10, 36, 106).
    CSTKColorManager colors;
    // The derived values below hold for these two system colours alone, so under another scheme
    // the test stops here and does not fail once for each derived colour.
    ASSERT_EQ(rgb(colors.GetColor(COLOR_BTNFACE)), "212,208,200");
    ASSERT_EQ(rgb(colors.GetColor(COLOR_HIGHLIGHT)), "10,36,106");
    // The expected value is the face with 16.5 % of window white mixed in: 212 + 43 * 0.165 is
    // 219, 208 + 47 * 0.165 is 216 and 200 + 55 * 0.165 is 209.
    EXPECT_EQ(rgb(colors.GetColor(30)), "219,216,209") << "within the threshold of the face colour: not pulled";
    EXPECT_EQ(rgb(colors.GetColor(36)), "212,213,216");
    EXPECT_EQ(rgb(colors.GetColor(22)), "227,223,215") << "the face colour plus 15";
    EXPECT_EQ(rgb(colors.GetColor(53)), rgb(colors.GetColor(30)));
    // 62 is the last index of the table; from 63 on GetColor hands its argument back.
    EXPECT_EQ(colors.GetColor(62), 0u) << "never assigned";
    EXPECT_EQ(colors.GetCurrentSystemTheme(), stkSystemThemeNone);
}

// One parameter carries both table indexes and colours, and the number alone decides which it is.
// The darkest pure reds are therefore out of reach as literals: RGB(5, 0, 0) is the number 5 and
// reads table entry 5, while RGB(63, 0, 0) is 63 and comes back unchanged.
TEST(ColorManager, IndexesAboveTheTableAreLiteralColours) {
    CSTKColorManager colors;
    for (COLORREF literal : {COLORREF(63), COLORREF(64), RGB(1, 2, 3), RGB(255, 255, 255)})
        EXPECT_EQ(colors.GetColor(literal), literal);
    colors.SetColor(63, RGB(9, 9, 9));
    EXPECT_EQ(colors.GetColor(63), 63u) << "no custom value beyond the table";
}

// A custom value lies over the standard one without replacing it. CLR_NONE, all bits set, is the
// mark for "no custom value", so it can't be stored as a colour.
TEST(ColorManager, ACustomValueOfMinusOneIsNoCustomValue) {
    CSTKColorManager colors;
    const COLORREF standard = colors.GetColor(40);
    colors.SetColor(40, RGB(1, 2, 3));
    EXPECT_EQ(colors.GetColor(40), RGB(1, 2, 3));
    colors.RefreshColors();
    EXPECT_EQ(colors.GetColor(40), RGB(1, 2, 3)) << "custom values survive a refresh";
    // No refresh follows: clearing the custom value must uncover the standard one at once.
    colors.SetColor(40, CLR_NONE);
    EXPECT_EQ(colors.GetColor(40), standard);
}

TEST(ColorManager, PercentageBlends) {
    struct Case {
        COLORREF a, b;
        int percent;
        const char* expected;
    };
    // The percent is the share of the first colour. The cases below 100 count in hundredths, those
    // from 100 on in thousandths, so 100 means a tenth: red is 200 * 0.1 + 0 * 0.9 = 20 and blue 0
    // * 0.1 + 200 * 0.9 = 180. Results are rounded, not cut: 30 gives 76.5 and so 77.
    const Case cases[] = {
        {RGB(255, 255, 255), RGB(0, 0, 0), 50, "128,128,128"},  // halves go up
        {RGB(255, 255, 255), RGB(0, 0, 0), 165, "42,42,42"},    // 16.5 %
        {RGB(255, 255, 255), RGB(0, 0, 0), 30, "77,77,77"},
        {RGB(200, 100, 0), RGB(0, 100, 200), 100, "20,100,180"},  // 100 counts per mille
        {RGB(10, 20, 30), RGB(40, 50, 60), 0, "40,50,60"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rgb(CSTKColorManager::BlendColors(c.a, c.b, c.percent)), c.expected) << c.percent;
}

TEST(ColorManager, OnALowResolutionDesktopTheTableKeepsItsBaseAssignment) {
    CSTKColorManager colors;
    // The hook is set on a finished object, so the colours have to be worked out again before it
    // counts.
    colors.m_pfnDesktopBitsPerPixel = &eightBits;
    colors.RefreshColors();
    const COLORREF face = colors.GetColor(COLOR_BTNFACE);
    EXPECT_EQ(colors.GetColor(30), face);
    EXPECT_EQ(colors.GetColor(31), colors.GetColor(COLOR_WINDOW));
    EXPECT_EQ(colors.GetColor(36), colors.GetColor(COLOR_WINDOW));
    // With both ends equal to the face colour, these gradients paint as flat fills.
    for (int g : {1, 3}) {
        EXPECT_EQ(colors.m_grcGradients[g].clrLight.GetColor(), face) << g;
        EXPECT_EQ(colors.m_grcGradients[g].clrDark.GetColor(), face) << g;
    }
}

// Index 0 is COLOR_SCROLLBAR to the system, but it is also the number of RGB(0, 0, 0). A caller
// who passes black must get black, so the red from the hook must not show up here.
TEST(ColorManager, IndexZeroIsBlackWhateverTheScrollBarColour) {
    CSTKColorManager colors;
    colors.m_pfnGetSysColor = &redScrollBar;
    colors.RefreshColors();
    EXPECT_EQ(colors.GetColor(0), 0u);
}

TEST(ColorManager, WithoutVisualStylesTheStyleColoursAreTheTableColours) {
    CSTKColorManager colors;
    // Runs over the whole table, 0 to 62: with no style active GetLunaColor has to fall back to
    // GetColor for each index.
    for (COLORREF i = 0; i < 63; ++i)
        EXPECT_EQ(colors.GetLunaColor(i), colors.GetColor(i)) << i;
}

TEST(ColorManager, TheForcedStyleSelectsTheStyleTables) {
    struct Case {
        int style;
        const char* index30;
        const char* gradient0;
        const char* index54;
    };
    // Aero has the same expected values as Blue. The gradient text holds the light end, then the
    // dark end.
    const Case cases[] = {
        {stkSystemThemeBlue, "158,190,245", "89,135,214 0,45,150", "0,45,150"},
        {stkSystemThemeOlive, "217,217,167", "175,192,130 99,122,68", "96,128,88"},
        {stkSystemThemeSilver, "215,215,229", "168,167,191 112,111,145", "124,124,148"},
        {stkSystemThemeAero, "158,190,245", "89,135,214 0,45,150", "0,45,150"},
    };
    for (const Case& c : cases) {
        // A new manager for each case, since the end of the loop body switches the style colours
        // off.
        CSTKColorManager colors;
        colors.m_nForcedSystemTheme = c.style;
        colors.RefreshColors();
        EXPECT_EQ(colors.GetCurrentSystemTheme(), c.style);
        EXPECT_EQ(rgb(colors.GetLunaColor(30)), c.index30) << c.style;
        EXPECT_EQ(rgb(colors.m_grcGradients[0].clrLight.GetColor()) + " " +
                      rgb(colors.m_grcGradients[0].clrDark.GetColor()),
                  c.gradient0)
            << c.style;
        // Read through GetColor, not GetLunaColor: the style changes this entry of the ordinary
        // table too.
        EXPECT_EQ(rgb(colors.GetColor(54)), c.index54) << c.style;
        EXPECT_EQ(colors.GetLunaColor(44), colors.GetColor(44)) << "not in the style table";
        // The forced style stays set, so this shows that the switch alone is enough to bring back
        // the table colours.
        colors.m_bDisableLunaColors = TRUE;
        colors.RefreshColors();
        EXPECT_EQ(colors.GetLunaColor(30), colors.GetColor(30)) << "style colours disabled, style " << c.style;
    }
}

TEST(ColorManager, ContrastAdjustmentsEndAtTheScaledThreshold) {
    struct Case {
        COLORREF reference, color;
        int threshold;
        int scaled;  // dark references double the threshold
    };
    // Each colour starts too close to its reference. For the two dark references the distance to
    // reach is twice the threshold: (40, 40, 60) with 40 must end at 80, while (212, 208, 200)
    // with 80 ends at 80.
    const Case cases[] = {
        {RGB(212, 208, 200), RGB(200, 200, 200), 80, 80},   {RGB(212, 208, 200), RGB(230, 225, 220), 50, 50},
        {RGB(255, 255, 255), RGB(250, 250, 250), 100, 100}, {RGB(40, 40, 60), RGB(50, 50, 60), 40, 80},
        {RGB(0, 0, 0), RGB(10, 10, 10), 60, 120},
    };
    for (const Case& c : cases) {
        // Without this the push would have nothing to do and the distance check would prove
        // nothing.
        ASSERT_FALSE(CSTKColorManager::HasContrast(c.reference, c.color, c.threshold));
        const COLORREF pushed = CSTKColorManager::PushAwayColor(c.reference, c.color, c.threshold);
        // Channels are whole numbers, so the distance can only come near the threshold; 2.5 allows
        // for that.
        EXPECT_NEAR(CSTKColorManager::ColorDistance(c.reference, pushed), c.scaled, 2.5)
            << rgb(c.reference) << " pushes " << rgb(c.color) << " to " << rgb(pushed);
    }
    // The opposite direction: black lies much further than 35 from the face colour and is drawn in
    // until about 35 remains.
    const COLORREF pulled = CSTKColorManager::PullTowardsColor(RGB(212, 208, 200), RGB(0, 0, 0), 35);
    EXPECT_NEAR(CSTKColorManager::ColorDistance(RGB(212, 208, 200), pulled), 35, 2.5) << rgb(pulled);
}

TEST(ColorManager, PainterColoursSerializeTheirValuesInOrder) {
    CSTKPaintManagerColorGradient gradient;
    gradient.SetStandardValue(RGB(1, 2, 3), RGB(4, 5, 6), 0.75f);
    gradient.clrDark.SetCustomValue(RGB(7, 8, 9));
    CMemFile file;
    {
        // The archive buffers what it is given and flushes when it is destroyed, so this block
        // must end before the length is read.
        CArchive out(&file, CArchive::store);
        gradient.Serialize(out);
    }
    // Each of the two colours writes its standard and its custom value, 4 * 4 = 16 bytes, and the
    // factor adds 4. An unset custom value is written as well, so the size does not depend on
    // which colours were customised.
    EXPECT_EQ(file.GetLength(), 20u) << "four colour words and a float";
    // Writing left the position at the end; loading has to start from the first byte.
    file.SeekToBegin();
    CSTKPaintManagerColorGradient back;
    {
        CArchive in(&file, CArchive::load);
        back.Serialize(in);
    }
    EXPECT_EQ(back.clrLight.GetColor(), RGB(1, 2, 3));
    EXPECT_FALSE(back.clrLight.IsCustomValue());
    EXPECT_EQ(back.clrDark.GetStandardColor(), RGB(4, 5, 6));
    EXPECT_EQ(back.clrDark.GetColor(), RGB(7, 8, 9));
    EXPECT_EQ(back.fGradientFactor, 0.75f);

    CSTKPaintManagerColorGradient copy;
    // Of the dark colour's two values the custom one is in effect, so the copy gets (7, 8, 9) as
    // its standard and the (4, 5, 6) beneath it is not carried over.
    copy.CopyStandardValue(back);
    EXPECT_EQ(copy.clrDark.GetStandardColor(), RGB(7, 8, 9)) << "the effective colours become standard";
    EXPECT_FALSE(copy.clrDark.IsCustomValue());
}
