// The paint manager base: the theme number through the factory, the
// command-bar font from the system menu font, the metrics, and the colour
// table with custom values.
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/commandbars/paint/ClassicTheme.h"

#include "platform/uitest/Screen.h"
#include "platform/window/SystemTables.h"

#include <gtest/gtest.h>

using namespace win;
using namespace VNT;

namespace {

// Checks the values the paint manager derives: theme numbers, fonts, heights, icon sizes and
// colours. One test changes the system's menu font, so the fixture saves the non-client metrics
// before each test and writes them back afterwards. It also calls Done, so that a theme installed
// in the shared instance does not reach the next test. The other tests work on a local theme
// object and either refresh it from the system or set its fields directly.
class PaintManagerTest : public ::testing::Test {
protected:
    void SetUp() override { SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof saved, &saved, 0); }
    void TearDown() override {
        SystemParametersInfo(SPI_SETNONCLIENTMETRICS, sizeof saved, &saved, 0);
        CSTKPaintManager::Done();
    }
    uitest::Screen scr;
    NONCLIENTMETRICS saved;
};

}  // namespace

TEST_F(PaintManagerTest, TheStoredThemeNumberIsTheNumberAskedFor) {
    struct Case {
        int asked;
        int expected;
    };
    for (const Case& c : {Case{0, 0}, Case{5, 5}, Case{9, 9}}) {
        CSTKPaintManager::SetTheme(c.asked);
        EXPECT_EQ(CSTKPaintManager::Instance()->GetCurrentTheme(), c.expected);
    }
    // A theme installed as a custom one reports 7, whatever number it was created from; here that
    // was 3.
    CSTKPaintManager::SetCustomTheme(CSTKPaintManager::CreateTheme(3));
    EXPECT_EQ(CSTKPaintManager::Instance()->GetCurrentTheme(), 7);
}

TEST_F(PaintManagerTest, CommandBarFontIsAtLeastElevenPixels) {
    struct Case {
        LONG menuHeight;
        LONG expected;
    };
    // -8 is raised to the minimum of 11 pixels and keeps its sign, while -15 is large enough
    // already. A positive height, which GDI reads as cell height, also passes through unchanged.
    for (const Case& c : {Case{-8, -11}, Case{-15, -15}, Case{12, 12}}) {
        NONCLIENTMETRICS metrics = saved;
        metrics.lfMenuFont.lfHeight = c.menuHeight;
        ASSERT_TRUE(SystemParametersInfo(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
        // Created and refreshed after the system setting has changed, because the fonts are built
        // from it.
        STKPaintThemes::CSTKDefaultTheme paintManager;
        paintManager.RefreshMetrics();
        LOGFONT font;
        ASSERT_GT(GetObject(static_cast<HFONT>(paintManager.GetRegularFont()), sizeof font, &font), 0);
        EXPECT_EQ(font.lfHeight, c.expected) << c.menuHeight;
        EXPECT_GT(paintManager.GetTextHeight(), 6);
        // The vertical font runs downwards.
        ASSERT_GT(GetObject(static_cast<HFONT>(paintManager.GetVerticalFont()), sizeof font, &font), 0);
        // The angle is in tenths of a degree counterclockwise, so 2700 stands for 270 degrees.
        EXPECT_EQ(font.lfEscapement, 2700);
        // Addresses are compared: the result points to the manager's own font object, so a caller
        // must not delete it.
        EXPECT_EQ(paintManager.GetControlFont(2, FALSE), &paintManager.GetVerticalFont());
        EXPECT_EQ(paintManager.GetControlFont(0, FALSE), &paintManager.GetRegularFont());
    }
}

TEST_F(PaintManagerTest, HeightsFollowTheTextHeight) {
    struct Case {
        int textHeight, fixedRow;
        int control, splitDropDown;
    };
    // The control height is 22 for a text height of 19 and follows the text at 23. A fixed row
    // height of 30 leaves the control height alone but brings the drop-down from 35 to 29.
    const Case cases[] = {{19, 0, 22, 27}, {23, 0, 23, 35}, {23, 30, 23, 29}};
    STKPaintThemes::CSTKDefaultTheme paintManager;
    for (const Case& c : cases) {
        paintManager.m_nTextHeight = c.textHeight;
        paintManager.m_nFixedRowHeight = c.fixedRow;
        EXPECT_EQ(paintManager.GetControlHeight(), c.control) << c.textHeight;
        EXPECT_EQ(paintManager.GetSplitDropDownHeight(), c.splitDropDown) << c.textHeight;
    }
}

TEST_F(PaintManagerTest, AutomaticIconSizesFollowTheControlHeight) {
    struct Case {
        BOOL automatic;
        int textHeight;
        int small, large;
    };
    // With automatic sizing off, a text height of 40 has no effect. With it on, 40 gives 32 and
    // 72, while small text never goes below 16 and 32.
    const Case cases[] = {{FALSE, 40, 16, 32}, {TRUE, 19, 16, 32}, {TRUE, 40, 32, 72}, {TRUE, 8, 16, 32}};
    STKPaintThemes::CSTKDefaultTheme paintManager;
    for (const Case& c : cases) {
        paintManager.m_bAutoResizeIcons = c.automatic;
        paintManager.m_nTextHeight = c.textHeight;
        EXPECT_EQ(paintManager.GetAutoIconSize(FALSE).cx, c.small) << c.textHeight;
        EXPECT_EQ(paintManager.GetAutoIconSize(TRUE).cy, c.large) << c.textHeight;
    }
}

TEST_F(PaintManagerTest, ColourTableWithCustomValues) {
    STKPaintThemes::CSTKDefaultTheme paintManager;
    paintManager.RefreshMetrics();
    // Values that are not table entries come back unchanged, so a caller can pass either an index
    // or a colour.
    EXPECT_EQ(paintManager.GetColor(63), 63u);
    EXPECT_EQ(paintManager.GetColor(0x123456), 0x123456u);
    const COLORREF face = paintManager.GetColor(15);
    // Makes sure there is a real standard colour to return to, or the comparison after the reset
    // would prove little.
    EXPECT_NE(face, CLR_NONE);
    paintManager.SetColor(15, 0x00ABCDEF);
    // A custom value has to survive a refresh, which reloads the standard colours.
    paintManager.RefreshMetrics();
    EXPECT_EQ(paintManager.GetColor(15), 0x00ABCDEFu);
    // CLR_NONE removes the custom value, and the standard colour is back at once without another
    // refresh.
    paintManager.SetColor(15, CLR_NONE);
    EXPECT_EQ(paintManager.GetColor(15), face);
    EXPECT_EQ(paintManager.m_clrPopupShadow, 0u);
}
