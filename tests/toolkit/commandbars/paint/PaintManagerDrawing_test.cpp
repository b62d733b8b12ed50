// The shared drawing and layout of the paint manager: caption splitting and
// measuring, combo and split parts, embossed captions, the check-box glyph,
// and the fade and expanding animations.
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/images/Dib.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CDC.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Messaging.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/commandbars/paint/ClassicTheme.h"
#include "toolkit/commandbars/paint/PaintCanvas.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace win;
using namespace VNT;
using paint_test::Canvas;

namespace {

// Drives the paint manager through the default theme and judges it by returned numbers or by
// pixels read back from a Canvas. Each test gets a fresh screen and theme with refreshed metrics,
// so a test may overwrite theme fields such as the text height without affecting the next. A
// Canvas starts in one known colour, and a pixel still holding that colour counts as not drawn.
// The splitting, combo width and band calculations are static and need no device context.
class PaintDrawing : public ::testing::Test {
protected:
    void SetUp() override { pm.RefreshMetrics(); }
    // Declared before pm, so the screen exists before the theme is constructed and outlives it.
    uitest::Screen scr;
    STKPaintThemes::CSTKDefaultTheme pm;
};

}  // namespace

// The cut falls at the space closest to half the length, and that space belongs to neither part.
// "Insert New Row" has 14 characters, so the middle is 7; the spaces at 6 and 10 are 1 and 3 away,
// and the cut is at 6.
TEST_F(PaintDrawing, SplitCaptionCutsAtTheSpaceNearestTheMiddle) {
    struct Case {
        const char* caption;
        const char* first;
        const char* second;
    };
    // A caption without a usable space stays whole in the first part and leaves the second empty.
    // A space at position 0 does not count, as cutting there would leave nothing in front.
    const Case cases[] = {
        {"Paste Special", "Paste", "Special"},
        {"A B", "A", "B"},
        {"Bookmarks", "Bookmarks", ""},
        {" Leading", " Leading", ""},
        // Spaces at positions 3 and 6 of 8 characters (middle 4) are
        // found at the same distance: the one before wins.
        {"abc de f", "abc", "de f"},
        {"Insert New Row", "Insert", "New Row"},
    };
    for (const Case& c : cases) {
        CString first, second;
        CSTKPaintManager::SplitCaption(c.caption, first, second);
        EXPECT_STREQ(first.GetString(), c.first) << c.caption;
        EXPECT_STREQ(second.GetString(), c.second) << c.caption;
    }
}

TEST_F(PaintDrawing, LargeIconCaptionIsAlways24High) {
    Canvas canvas(10, 10, 0);
    // The empty caption is included because it must still get a width above zero.
    for (const char* caption : {"", "New", "Paste Special"}) {
        const CSize horizontal = pm.MeasureLargeButtonCaption(&canvas.dc, caption, FALSE, FALSE);
        EXPECT_EQ(horizontal.cy, 24) << caption;
        EXPECT_GT(horizontal.cx, 0) << caption;
        // For a vertical caption the fixed 24 is the width instead of the height.
        const CSize vertical = pm.MeasureLargeButtonCaption(&canvas.dc, caption, TRUE, TRUE);
        EXPECT_EQ(vertical.cx, 24) << caption;
    }
}

TEST_F(PaintDrawing, ComboButtonsAndSplitParts) {
    EXPECT_EQ(CSTKPaintManager::GetComboDropDownWidth(20), 15);
    // Eight more pixels of input, from 20 to 28, widen the drop-down by four.
    EXPECT_EQ(CSTKPaintManager::GetComboDropDownWidth(28), 19);
    const RECT button{0, 0, 60, 22};
    // Of the 60 pixels, the drop-down part takes 20 with the first flag set and 12 without it.
    EXPECT_EQ(pm.GetSplitButtonCommandRect(button, TRUE, FALSE, FALSE).right, 40);
    EXPECT_EQ(pm.GetSplitButtonCommandRect(button, FALSE, FALSE, FALSE).right, 48);
    // Replaces the height measured from the font, so the split part below is a fixed 27 pixels on
    // any system.
    pm.m_nTextHeight = 19;
    const RECT large{0, 0, 44, 60};
    EXPECT_EQ(pm.GetSplitButtonCommandRect(large, FALSE, TRUE, FALSE).bottom, 60 - 27);
    // With the last flag the drop-down part lies at the left edge, so the command part starts at
    // 27 instead of ending at 33 from the top.
    EXPECT_EQ(pm.GetSplitButtonCommandRect(large, FALSE, TRUE, TRUE).left, 27);
}

TEST_F(PaintDrawing, DisabledCaptionsAreEmbossedUnlessSelected) {
    struct Case {
        BOOL selected, enabled, embossed;
        bool highlightCopy;
    };
    // Each of the last three cases changes one input of the first, which shows that all three
    // conditions are needed for the highlight copy.
    const Case cases[] = {
        {FALSE, FALSE, TRUE, true},
        {TRUE, FALSE, TRUE, false},
        {FALSE, TRUE, TRUE, false},
        {FALSE, FALSE, FALSE, false},
    };
    const COLORREF highlight = pm.GetColor(20);
    for (const Case& c : cases) {
        Canvas canvas(80, 24, 0x00404040);
        pm.m_bEmbossedDisabledText = c.embossed;
        // In opaque mode GDI would fill the character cells with the background colour, which
        // could be miscounted as highlight.
        canvas.dc.SetBkMode(TRANSPARENT);
        canvas.dc.SetTextColor(0x00000080);
        RECT rect{2, 0, 78, 24};
        pm.DrawControlText(&canvas.dc, "MMMM", &rect, 0, TRUE, c.selected, c.enabled);
        int highlightPixels = 0;
        // Each comparison adds 0 or 1, so the sum is the number of pixels exactly in the highlight
        // colour.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 80; ++x)
                highlightPixels += canvas.dc.GetPixel(x, y) == highlight;
        EXPECT_EQ(highlightPixels > 0, c.highlightCopy) << c.selected << c.enabled << c.embossed;
        // SetTextColor returns the colour it replaces, so this call reads the current one.
        EXPECT_EQ(canvas.dc.SetTextColor(0), 0x00000080u);  // the text colour is restored
    }
}

TEST_F(PaintDrawing, CheckBoxGlyphIs13By13) {
    Canvas canvas(30, 30, 0x00FF00FF);
    // The glyph starts at the top left of the larger 20 by 20 rectangle and is not centred in it:
    // 13 pixels from 5 end at 17, and 18 is the first one outside.
    const CSize size = pm.DrawControlCheckBoxGlyph(&canvas.dc, RECT{5, 5, 25, 25}, TRUE, FALSE, FALSE, 1, TRUE);
    EXPECT_EQ(size.cx, 13);
    EXPECT_EQ(size.cy, 13);
    EXPECT_NE(canvas.dc.GetPixel(5, 5), 0x00FF00FFu);
    EXPECT_NE(canvas.dc.GetPixel(17, 17), 0x00FF00FFu);
    EXPECT_EQ(canvas.dc.GetPixel(18, 18), 0x00FF00FFu);
    // The size must be available without a device context, so a caller can measure before it
    // draws.
    EXPECT_EQ(pm.DrawControlRadioButtonGlyph(nullptr, RECT{}, FALSE, FALSE, FALSE, 0, TRUE).cx, 13);
}

TEST_F(PaintDrawing, FadeDrawsNineBlendedFrames) {
    Canvas screen(8, 8, 0x00000000);
    Canvas image(8, 8, 0x00FFFFFF);
    // The exact comparison below holds only if the clock advances by the animation's waits alone.
    const DWORD started = GetTickCount();
    pm.Animate(&screen.dc, &image.dc, RECT{0, 0, 8, 8}, 4);
    // Nine frames of 10 ms; the last one blends 255 * 9 / 10 = 229 of the image.
    EXPECT_EQ(GetTickCount() - started, 90u);
    // 0xE4 is 228, which is 255 * 229 / 256 rounded down. Each frame blends with the original
    // black screen; blending onto the previous frame would end almost white.
    EXPECT_EQ(screen.dc.GetPixel(3, 3), static_cast<COLORREF>(0x00E4E4E4));
}

TEST_F(PaintDrawing, ExpandingRunsOfRarelyUsedControlsGrowStepByStep) {
    // Each row gives its top, its bottom and whether it is rarely used. Neighbours of the same
    // kind merge, so these four rows make three bands: 0 to 20, 20 to 65 and 65 to 85.
    const std::vector<CSTKPaintManager::ExpandRow> rows = {
        {0, 20, false}, {20, 40, true}, {40, 65, true}, {65, 85, false}};
    // The run is 45 high, so step k shows 45 * k / 10 rounded down: 4 at step 1, 13 at step 3 and
    // the full 45 at step 10.
    const int expected[] = {4, 9, 13, 18, 22, 27, 31, 36, 40, 45};
    for (int k = 1; k <= 10; ++k) {
        const auto bands = CSTKPaintManager::ExpandingBands(rows, 85, k, 10, true);
        ASSERT_EQ(bands.size(), 3u);
        EXPECT_EQ(bands[0].dstHeight, 20);
        EXPECT_EQ(bands[1].srcTop, 20);
        EXPECT_EQ(bands[1].srcHeight, 45);
        EXPECT_EQ(bands[1].dstHeight, expected[k - 1]) << k;
        // The band below moves down as the run grows, from 24 at step 1 to its final place at 65.
        EXPECT_EQ(bands[2].dstTop, 20 + expected[k - 1]) << k;
        const auto up = CSTKPaintManager::ExpandingBands(rows, 85, k, 10, false);
        ASSERT_EQ(up.size(), 3u);
        // Growing upwards, the bands are listed from the bottom. The lowest one stays at 65 while
        // the top one moves from 41 at step 1 up to 0 at step 10.
        EXPECT_EQ(up[0].dstTop, 65);
        EXPECT_EQ(up[1].dstHeight, expected[k - 1]) << k;
        EXPECT_EQ(up[2].dstTop, 85 - 20 - expected[k - 1] - 20) << k;
    }
    // Without rarely used controls every step copies the whole image.
    const auto plain = CSTKPaintManager::ExpandingBands({{0, 20, false}, {20, 40, false}}, 40, 1, 10, true);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].dstHeight, 40);
}

TEST_F(PaintDrawing, IndexedRectanglesAndTheStatusGrip) {
    struct Case {
        int fill, frame;
        COLORREF centre, edge;
    };
    const COLORREF background = 0x00010203;
    // An index of -1 leaves that part out: without a fill the centre keeps the background, and
    // without a frame the fill reaches the edge.
    const Case cases[] = {
        {5, 16, pm.GetColor(5), pm.GetColor(16)},
        {-1, 16, background, pm.GetColor(16)},
        {5, 5, pm.GetColor(5), pm.GetColor(5)},
        {5, -1, pm.GetColor(5), pm.GetColor(5)},
    };
    for (const Case& c : cases) {
        Canvas canvas(10, 10, background);
        pm.FillAndFrameRect(&canvas.dc, RECT{0, 0, 10, 10}, c.fill, c.frame);
        EXPECT_EQ(canvas.dc.GetPixel(5, 5), c.centre) << c.fill << "," << c.frame;
        EXPECT_EQ(canvas.dc.GetPixel(0, 5), c.edge) << c.fill << "," << c.frame;
        EXPECT_EQ(canvas.dc.GetPixel(9, 9), c.edge) << c.fill << "," << c.frame;
    }
    Canvas raised(10, 10, background);
    pm.Draw3dRectIndexed(&raised.dc, RECT{0, 0, 10, 10}, 20, 16);
    EXPECT_EQ(raised.dc.GetPixel(0, 0), pm.GetColor(20));
    // The top right and bottom left corners both take the second colour.
    EXPECT_EQ(raised.dc.GetPixel(9, 0), pm.GetColor(16));
    EXPECT_EQ(raised.dc.GetPixel(0, 9), pm.GetColor(16));

    Canvas grip(30, 30, background);
    pm.DrawStatusBarGripper(&grip.dc, RECT{0, 0, 30, 30});
    int shadow = 0, highlight = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            shadow += grip.dc.GetPixel(x, y) == pm.GetColor(16);
            highlight += grip.dc.GetPixel(x, y) == pm.GetColor(20);
            // The corner pixel (29, 29) has the sum 58, so the grip must stay within 12 diagonal
            // steps of it. (29, 17) with the sum 46 may be drawn, while (28, 17) with 45 must be
            // background.
            if (x + y < 30 + 30 - 2 - 12) {
                EXPECT_EQ(grip.dc.GetPixel(x, y), background) << x << "," << y;
            }
        }
    EXPECT_GT(shadow, 0);
    EXPECT_GT(highlight, 0);
}
