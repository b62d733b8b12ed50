// Status bars as every look draws them: pane frames, button panes inset by
// the button margins, a pane's background, icon and text (colour, font and
// alignment) and the bar's background.
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "toolkit/commandbars/paint/ClassicTheme.h"
#include "toolkit/commandbars/paint/PaintCanvas.h"
#include "toolkit/commandbars/status/StatusBarPane.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/images/ImageTestSupport.h"

#include <gtest/gtest.h>

namespace paint_manager_status_bar_test {

using namespace win;
using namespace VNT;
using paint_test::Canvas;

namespace {

// Draws single panes and a whole bar through the default theme and reads the canvas back to see
// which colour reached which pixel. The fixture gives the theme's colours distinct values, so a
// colour found on the canvas identifies the setting it came from. A pane object carries the text,
// colours, style bits, font and icon number, and the tests change these between draws. The canvas
// is shared by all draws of a test, so it is cleared to kPaper before a new result is measured;
// ink left over from an earlier draw would be counted as well.
constexpr COLORREF kPaper = 0x00123456;
constexpr COLORREF kShadow = RGB(60, 60, 60);
constexpr COLORREF kHighlight = RGB(240, 240, 240);
constexpr COLORREF kFace = RGB(200, 200, 190);
// The colour of disabled text. Its value is a dark red, so it cannot be mistaken for the nearly
// neutral face, shadow and highlight.
constexpr COLORREF kGrey = RGB(150, 0, 0);
constexpr COLORREF kStatusText = RGB(0, 0, 200);
// Right and bottom are exclusive, so the last pixel of the pane is (119, 19).
constexpr RECT kPane{0, 0, 120, 20};

class StatusBarPainting : public ::testing::Test {
protected:
    void SetUp() override {
        pm.RefreshMetrics();
        pm.SetColor(15, kFace);
        pm.SetColor(16, kShadow);
        pm.SetColor(17, kGrey);
        pm.SetColor(20, kHighlight);
        // The status text colour is a member of its own and not an entry of the colour table, so
        // SetColor does not reach it.
        pm.m_clrStatusTextColor = kStatusText;
    }
    uitest::Screen screen;
    STKPaintThemes::CSTKDefaultTheme pm;
    // Larger than kPane by 10 columns and 4 rows, which leaves room to notice drawing outside the
    // pane.
    Canvas canvas{130, 24, kPaper};
};

}  // namespace

TEST_F(StatusBarPainting, PanesAreSunkenAndButtonPanesShowTheirStateInsideTheMargins) {
    CSTKStatusBarPane plain;
    // Sunken means shadow along the top and left and highlight along the bottom and right; the
    // inside is left alone.
    pm.DrawStatusBarPaneBorder(&canvas.dc, kPane, &plain, FALSE);
    EXPECT_EQ(canvas.at(0, 0), kShadow);
    EXPECT_EQ(canvas.at(119, 19), kHighlight);
    EXPECT_EQ(canvas.at(5, 5), kPaper);

    CSTKStatusBarPane button;
    button.m_bButton = TRUE;
    canvas.clear(kPaper);
    pm.DrawStatusBarPaneBorder(&canvas.dc, kPane, &button, TRUE);
    EXPECT_EQ(canvas.count(RECT{0, 0, 130, 24}, kPaper), 130 * 24) << "a button pane has no sunken frame";

    // Left 2, top 1, right 3, bottom 2: the button covers (2, 1) to (116, 17) inclusive. Left
    // differs from right and top from bottom, so swapped sides would miss the corners checked
    // below.
    pm.m_rcStatusBarBorder = RECT{2, 1, 3, 2};
    struct Case {
        const char* name;
        BOOL hot, pressed;
        UINT style;
        COLORREF topLeft, bottomRight;
    };
    // A hot button is raised, and pressing it swaps the two edge colours. A checked one looks
    // pressed even when it is not hot, and disabling it does not change the frame.
    const Case cases[] = {
        {"plain", FALSE, FALSE, 0, kPaper, kPaper},
        {"hot", TRUE, FALSE, 0, kHighlight, kShadow},
        {"hot and pressed", TRUE, TRUE, 0, kShadow, kHighlight},
        {"checked", FALSE, FALSE, STK_SBPS_POPOUT, kShadow, kHighlight},
        {"checked and disabled", FALSE, FALSE, STK_SBPS_POPOUT | STK_SBPS_DISABLED, kShadow, kHighlight},
    };
    for (const Case& c : cases) {
        canvas.clear(kPaper);
        // The same pane serves every case, so all three state fields are set each time and nothing
        // carries over.
        button.m_bHot = c.hot;
        button.m_bPressed = c.pressed;
        button.m_nStyle = c.style;
        pm.DrawStatusBarPaneButton(&canvas.dc, kPane, &button);
        EXPECT_EQ(canvas.at(2, 1), c.topLeft) << c.name;
        EXPECT_EQ(canvas.at(120 - 3 - 1, 20 - 2 - 1), c.bottomRight) << c.name;
        // Nothing outside the margins.
        EXPECT_EQ(canvas.at(1, 0), kPaper) << c.name;
        EXPECT_EQ(canvas.at(119, 19), kPaper) << c.name;
    }
}

TEST_F(StatusBarPainting, APaneEntryFillsItsBackgroundAndWritesItsTextInItsColour) {
    CSTKStatusBarPane pane;
    pane.m_strText = "Ready";
    pane.m_clrBackground = RGB(0, 200, 0);
    // With style 0 the pane has a frame, so the fill keeps one pixel away from each side and
    // covers (1, 1) to (118, 18).
    pm.DrawStatusBarPaneEntry(&canvas.dc, kPane, &pane);
    EXPECT_EQ(canvas.at(0, 0), kPaper) << "shrunk by one pixel inside the frame";
    EXPECT_EQ(canvas.at(1, 1), RGB(0, 200, 0));
    EXPECT_EQ(canvas.at(118, 18), RGB(0, 200, 0));
    EXPECT_EQ(canvas.at(119, 19), kPaper);

    pane.m_nStyle = STK_SBPS_NOBORDERS;
    canvas.clear(kPaper);
    pm.DrawStatusBarPaneEntry(&canvas.dc, kPane, &pane);
    EXPECT_EQ(canvas.at(0, 0), RGB(0, 200, 0)) << "without borders the whole pane";
    EXPECT_EQ(canvas.at(119, 19), RGB(0, 200, 0));

    struct Case {
        const char* name;
        UINT style;
        COLORREF own;
        COLORREF expected;
    };
    // STK_PANE_DEFAULT_COLOR means that the pane has no colour of its own. The status text colour
    // then applies, or colour 17 when the pane is disabled.
    const Case cases[] = {
        {"default", 0, STK_PANE_DEFAULT_COLOR, kStatusText},
        {"disabled", STK_SBPS_DISABLED, STK_PANE_DEFAULT_COLOR, kGrey},
        {"own colour", 0, RGB(0, 220, 0), RGB(0, 220, 0)},
    };
    // The green set above would otherwise still be filled in beneath the text.
    pane.m_clrBackground = STK_PANE_DEFAULT_COLOR;
    for (const Case& c : cases) {
        canvas.clear(kPaper);
        pane.m_nStyle = c.style;
        pane.m_clrText = c.own;
        pm.DrawStatusBarPaneEntry(&canvas.dc, kPane, &pane);
        EXPECT_GT(canvas.countInk(kPane, c.expected), 0) << c.name;
        // The other candidates must be missing altogether, so text drawn twice in different
        // colours would fail.
        for (COLORREF other : {kStatusText, kGrey, RGB(0, 220, 0)}) {
            if (other != c.expected) {
                EXPECT_EQ(canvas.countInk(kPane, other), 0) << c.name;
            }
        }
        // The text starts after the left margin.
        EXPECT_GE(canvas.firstInkColumn(kPane, c.expected), 2) << c.name;
    }
}

TEST_F(StatusBarPainting, LeadingTabsCentreOrRightAlignTextThatFits) {
    CSTKStatusBarPane pane;
    // Redraws the pane and returns the first text column. lastColumn only reads what is on the
    // canvas, so it has to be called before the next firstColumn.
    auto firstColumn = [&](const char* text) {
        canvas.clear(kPaper);
        pane.m_strText = text;
        pm.DrawStatusBarPaneEntry(&canvas.dc, kPane, &pane);
        return canvas.firstInkColumn(kPane, kStatusText);
    };
    // Scans one-pixel columns from the right edge and returns -1 when there is no text at all.
    auto lastColumn = [&] {
        for (int x = kPane.right - 1; x >= 0; --x)
            if (canvas.countInk(RECT{x, 0, x + 1, 20}, kStatusText) > 0)
                return x;
        return -1;
    };
    const int left = firstColumn("Ready");
    const int leftEnd = lastColumn();
    // One leading tab centres the text and two align it right.
    const int centred = firstColumn("\tReady");
    const int centredEnd = lastColumn();
    const int right = firstColumn("\t\tReady");
    const int rightEnd = lastColumn();
    // A negative column would mean that no text was drawn, and the comparisons below would say
    // nothing.
    ASSERT_GE(left, 0);
    EXPECT_LE(left, 4);
    // Centred between the margins: as much room on each side.
    EXPECT_LE(std::abs((centred - 2) - (120 - 2 - 1 - centredEnd)), 2);
    EXPECT_EQ(centredEnd - centred, leftEnd - left) << "the tab itself is not drawn";
    // The range allows for a few empty columns at the side of the last letter, so it does not
    // depend on the exact glyph.
    EXPECT_GE(rightEnd, 120 - 2 - 3);
    EXPECT_LE(rightEnd, 120 - 2);
    EXPECT_GT(right, centred);
    // A text too long for the pane stays at the left.
    EXPECT_EQ(firstColumn("\t\tReady to build the whole place again"), left);
}

TEST_F(StatusBarPainting, AnIconSitsCentredBeforeTheTextWhenThereIsRoom) {
    CSTKImageManager& images = CSTKImageManager::Instance();
    HICON icon = image_test::solidIcon(16, 16, RGB(200, 30, 30));
    images.SetIcon(icon, 950, SIZE{16, 16});
    // The handle is gone before anything is drawn, and the icon is still expected on the canvas,
    // so drawing must not depend on it.
    DestroyIcon(icon);

    CSTKStatusBarPane pane;
    pane.m_strText = "Go";
    pane.m_nIconId = 950;
    // Draws the same text without an icon to learn its usual starting column. This uses the shared
    // canvas, hence the clearing afterwards.
    const int plainText = [&] {
        CSTKStatusBarPane textOnly;
        textOnly.m_strText = "Go";
        pm.DrawStatusBarPaneEntry(&canvas.dc, kPane, &textOnly);
        return canvas.firstInkColumn(kPane, kStatusText);
    }();
    canvas.clear(kPaper);
    pm.DrawStatusBarPaneEntry(&canvas.dc, kPane, &pane);
    // Margins 2 and 1: the icon's box is (2, 2) to (18, 18) in a 20-high pane.
    EXPECT_EQ(canvas.at(2, 2), RGB(200, 30, 30));
    // The box starts at 2 and is 16 wide, so 17 is its last pixel. Its top is (20 - 16) / 2 = 2.
    EXPECT_EQ(canvas.at(17, 17), RGB(200, 30, 30));
    EXPECT_EQ(canvas.at(2, 1), kPaper);
    EXPECT_EQ(canvas.at(18, 10), kPaper);
    // The text moves right by the icon's width and a gap of 2.
    EXPECT_EQ(canvas.firstInkColumn(kPane, kStatusText), plainText + 16 + 2);

    // A pane lower than the icon shows the text alone, where it would be.
    canvas.clear(kPaper);
    // At 12 pixels the pane cannot hold the 16-pixel icon, and no space is kept for it either.
    pm.DrawStatusBarPaneEntry(&canvas.dc, RECT{0, 0, 120, 12}, &pane);
    EXPECT_EQ(canvas.count(RECT{0, 0, 120, 12}, RGB(200, 30, 30)), 0);
    EXPECT_EQ(canvas.firstInkColumn(RECT{0, 0, 120, 12}, kStatusText), plainText);
    // The image manager is a shared instance that outlives this test, so the number is given back.
    images.RemoveIcon(950);
}

TEST_F(StatusBarPainting, ThePanesOwnFontWinsOverTheStatusFont) {
    CSTKStatusBarPane pane;
    pane.m_strText = "WW";
    pm.DrawStatusBarPaneEntry(&canvas.dc, kPane, &pane);
    const int small = canvas.countInk(kPane, kStatusText);
    LOGFONT font;
    ASSERT_GT(GetObject(static_cast<HFONT>(pm.m_fontStatus), sizeof font, &font), 0);
    // Only the height changes, so additional ink comes from the larger size and not from another
    // typeface.
    font.lfHeight = -18;
    pane.m_fntText.CreateFontIndirect(&font);
    canvas.clear(kPaper);
    pm.DrawStatusBarPaneEntry(&canvas.dc, kPane, &pane);
    EXPECT_GT(canvas.countInk(kPane, kStatusText), small);
}

TEST_F(StatusBarPainting, TheBarIsFilledWithTheFaceColour) {
    CWnd bar;
    // A popup without a border has a client area as large as the window, 100 by 22. The canvas is
    // wider, so the checks show that the fill follows the window: column 99 is filled and column
    // 100 is not.
    bar.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 100, 22, nullptr, nullptr);
    ASSERT_NE(bar.GetSafeHwnd(), nullptr);
    pm.FillStatusBar(&canvas.dc, &bar);
    EXPECT_EQ(canvas.at(0, 0), kFace);
    EXPECT_EQ(canvas.at(99, 21), kFace);
    EXPECT_EQ(canvas.at(100, 21), kPaper);
    bar.DestroyWindow();
}

}  // namespace paint_manager_status_bar_test
