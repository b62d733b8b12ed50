// Pixels of the gradient looks (themes 2 and 4).
#include "toolkit/commandbars/paint/Office2003Theme.h"

#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CDC.h"
#include "platform/uitest/Screen.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/bars/DockBar.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/common/color/ColorManager.h"

#include <gtest/gtest.h>

#include <memory>

using namespace win;
using namespace VNT;
using STKPaintThemes::CSTKOffice2003Theme;
using STKPaintThemes::CSTKWhidbeyTheme;

namespace {

// Painted over the bitmap before a drawing call; as a COLORREF it is red 0x56, green 0x34, blue
// 0x12. A pixel that still holds it shows that the call left that spot alone.
constexpr COLORREF kGradientPaper = 0x00123456;

int gradientEightBits() { return 8; }

// The colour manager's forced style and desktop depth, restored after.
struct StyleScope {
    // Both old values are saved before either is replaced, and RefreshColors comes last so that
    // the colours are worked out from the new style and depth together. Themes are made inside the
    // scope, since make() refreshes them under whatever is in force then.
    explicit StyleScope(int style, bool eightBits = false) {
        CSTKColorManager& colors = CSTKColorManager::Instance();
        oldForced = colors.m_nForcedSystemTheme;
        oldDepth = colors.m_pfnDesktopBitsPerPixel;
        colors.m_nForcedSystemTheme = style;
        if (eightBits)
            colors.m_pfnDesktopBitsPerPixel = &gradientEightBits;
        colors.RefreshColors();
    }
    // Scopes may nest: they end in reverse order, so an inner one puts back the outer one's style,
    // and the outer one then puts back the style found at the start.
    ~StyleScope() {
        CSTKColorManager& colors = CSTKColorManager::Instance();
        colors.m_nForcedSystemTheme = oldForced;
        colors.m_pfnDesktopBitsPerPixel = oldDepth;
        colors.RefreshColors();
    }
    int oldForced;
    int (*oldDepth)();
};

// Gives a test a 400 x 60 memory bitmap to draw on and read back. The screen is declared before
// the device context and the bitmap, so it outlives both.
class GradientThemes : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen's context sets the colour format. A bitmap made compatible with a fresh
        // memory context would be monochrome, and the colour checks would mean nothing.
        CDC* screenDC = CDC::FromHandle(GetDC(nullptr));
        dc.CreateCompatibleDC(screenDC);
        bitmap.CreateCompatibleBitmap(screenDC, 400, 60);
        ReleaseDC(nullptr, screenDC->GetSafeHdc());
        old = dc.SelectObject(&bitmap);
        clear();
    }
    // GDI does not delete a bitmap that is still selected, so the original one goes back in before
    // the members are destroyed.
    void TearDown() override { dc.SelectObject(old); }
    void clear() {
        const RECT all{0, 0, 400, 60};
        dc.FillSolidRect(&all, kGradientPaper);
    }
    // A theme made and refreshed under the current style: 2 or 4.
    std::unique_ptr<CSTKOffice2003Theme> make(int theme) {
        // Held by the gradient look's type for both numbers, as the neutral look derives from it.
        // A number other than 4 gives the 2003 look.
        std::unique_ptr<CSTKOffice2003Theme> pm;
        if (theme == 4)
            pm = std::make_unique<CSTKWhidbeyTheme>();
        else
            pm = std::make_unique<CSTKOffice2003Theme>();
        pm->RefreshMetrics();
        return pm;
    }
    COLORREF at(int x, int y) { return dc.GetPixel(x, y); }
    uitest::Screen screen;
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

}  // namespace

// Samples column 100 of a 300 x 26 bar, clear of the button at 10 to 33 and of the bar's shaped
// ends. With eight bits there is no gradient, so rows 1, 12 and 23 must all be the face colour.
TEST_F(GradientThemes, ADockedToolBarsTopRowIsTheFaceGradientsLightEnd) {
    struct Case {
        const char* name;
        int theme, style;
        bool eightBits;
        COLORREF top;  // CLR_NONE: colour 15
        bool plain;
    };
    const Case cases[] = {
        {"2003, blue", 2, stkSystemThemeBlue, false, RGB(221, 236, 254), false},
        {"2003, silver", 2, stkSystemThemeSilver, false, RGB(249, 249, 255), false},
        {"neutral, blue", 4, stkSystemThemeBlue, false, RGB(250, 249, 245), false},
        {"neutral, silver", 4, stkSystemThemeSilver, false, RGB(243, 244, 250), false},
        {"2003, eight bits", 2, stkSystemThemeBlue, true, CLR_NONE, true},
        {"neutral, eight bits", 4, stkSystemThemeBlue, true, CLR_NONE, true},
    };
    for (const Case& c : cases) {
        StyleScope style(c.style, c.eightBits);
        auto pm = make(c.theme);
        CSTKToolBar bar;
        ASSERT_TRUE(bar.CreateBar(nullptr, RECT{0, 0, 300, 26}));
        bar.SetPosition(stkBarTop);
        CSTKControl* button = bar.GetControls()->Add(stkControlButton, 0);
        button->SetRect(RECT{10, 2, 33, 24});
        clear();
        pm->FillCommandBar(&dc, &bar);
        const COLORREF face = pm->GetColor(15);
        EXPECT_EQ(at(100, 1), c.top == CLR_NONE ? face : c.top) << c.name;
        if (c.plain) {
            EXPECT_EQ(at(100, 12), face) << c.name;
            EXPECT_EQ(at(100, 23), face) << c.name;
        } else {
            // Darker towards the bottom, a bottom line under the face.
            EXPECT_NE(at(100, 12), at(100, 1)) << c.name;
            // The bar is 26 high, so row 25 is its last one.
            EXPECT_EQ(at(100, 25), COLORREF(pm->m_clrToolBarBottomLine)) << c.name;
            // The bar's ends: the left three columns and the corner pixels
            // keep the dock area's colour, not the face.
            EXPECT_NE(at(1, 10), at(100, 10)) << c.name;
            EXPECT_NE(at(3, 1), at(4, 1)) << c.name;
        }
        bar.DestroyWindow();
    }
}

// With no scheme, an item is a one-colour frame and a one-colour fill taken from the colour table:
// hot is 32 round 31, pressed 50 round 33, checked but not hot 37 round 36.
TEST_F(GradientThemes, WithoutAStyleSchemeItemsAreDrawnTheFlatWay) {
    StyleScope style(stkSystemThemeNone);
    auto pm = make(2);
    EXPECT_FALSE(pm->m_bSchemeColors);
    struct Case {
        BOOL selected, pressed;
        int checked, frame, fill;
    };
    const RECT r{0, 0, 20, 20};
    for (const Case& c : {Case{1, 0, 0, 32, 31}, Case{1, 1, 0, 50, 33}, Case{0, 0, 1, 37, 36}}) {
        clear();
        pm->DrawRectangle(&dc, r, c.selected, c.pressed, 1, c.checked, 0, stkBarTypeNormal, stkBarTop);
        EXPECT_EQ(at(0, 0), pm->GetColor(c.frame));
        // A solid fill: the same colour at the top and bottom.
        EXPECT_EQ(at(10, 2), pm->GetColor(c.fill));
        EXPECT_EQ(at(10, 17), pm->GetColor(c.fill));
    }
    // With the blue scheme the hot item is the orange gradient.
    StyleScope blue(stkSystemThemeBlue);
    // A second theme is made because the first was refreshed while no style was in force.
    auto schemed = make(2);
    EXPECT_TRUE(schemed->m_bSchemeColors);
    clear();
    schemed->DrawRectangle(&dc, r, 1, 0, 1, 0, 0, stkBarTypeNormal, stkBarTop);
    // From (255, 242, 200) at the top to (255, 212, 151) at the bottom.
    EXPECT_GE(GetGValue(at(10, 1)), 238);
    // Green falls by 30, from 242 to 212, over the item's height. Rows 1 and 18 lie just inside
    // the frame, so the bounds leave four levels of slack at either end; red is 255 at both ends
    // and must not move.
    EXPECT_LE(GetGValue(at(10, 18)), 216);
    EXPECT_EQ(GetRValue(at(10, 18)), 255);
    EXPECT_EQ(at(0, 0), schemed->GetColor(32));
}

TEST_F(GradientThemes, TheRightDockBarIsSolidAndTheOthersAWideHorizontalGradient) {
    StyleScope style(stkSystemThemeBlue);
    auto pm = make(2);
    bartest::Site site;
    site.make(RECT{100, 100, 500, 400});
    CSTKCommandBars bars;
    bars.SetSite(&site);
    bars.EnableDocking();
    CSTKDockBar* top = bars.GetDockBar(0);
    CSTKDockBar* right = bars.GetDockBar(3);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(right, nullptr);
    // Sized so that (39, 59) is the bar's last pixel: equal opposite corners then show one solid
    // colour.
    right->MoveWindow(0, 0, 40, 60);
    pm->FillDockBar(&dc, right);
    EXPECT_EQ(at(0, 0), RGB(196, 218, 250));
    EXPECT_EQ(at(39, 59), RGB(196, 218, 250));
    // A narrow top dock bar: the gradient keeps half the screen's width,
    // so its right end is still near the light colour.
    top->MoveWindow(0, 0, 40, 20);
    clear();
    pm->FillDockBar(&dc, top);
    EXPECT_EQ(at(0, 10), RGB(158, 190, 245));
    EXPECT_NE(at(39, 10), RGB(196, 218, 250));
    // A gradient squeezed into the 40 columns would have reached the light end, blue 250, by
    // column 39.
    EXPECT_LT(GetBValue(at(39, 10)), 250);
    EXPECT_EQ(at(0, 10), at(0, 19)) << "horizontal: the same along a column";
}

// The separator stands just before its control: with the left edge at 40, the line is column 36
// and the highlight column 37. For a wrapped control the same offsets count from the row's top, so
// 30 gives rows 26 and 27.
TEST_F(GradientThemes, TheNeutralLookDrawsSingleLineSeparatorsButKeepsTheRowBreakHighlight) {
    StyleScope style(stkSystemThemeBlue);
    for (int theme : {2, 4}) {
        auto pm = make(theme);
        CSTKToolBar bar;
        bar.SetPosition(stkBarTop);
        CSTKControl* control = bar.GetControls()->Add(stkControlButton, 0);
        control->SetRect(RECT{40, 2, 63, 24});
        control->SetRowRect(RECT{0, 2, 200, 24});
        clear();
        pm->DrawCommandBarSeparator(&dc, &bar, control, TRUE);
        EXPECT_EQ(at(36, 10), pm->GetColor(39)) << theme;
        // The neutral look must leave this column untouched, so the paper colour is expected here
        // rather than a theme colour.
        EXPECT_EQ(at(37, 10), theme == 4 ? kGradientPaper : pm->GetColor(20)) << theme;
        // A control that begins a new row: the line across the row above
        // with its highlight below in both looks.
        control->SetWrap(TRUE);
        control->SetRowRect(RECT{0, 30, 200, 52});
        clear();
        pm->DrawCommandBarSeparator(&dc, &bar, control, TRUE);
        EXPECT_EQ(at(100, 26), pm->GetColor(39)) << theme;
        EXPECT_EQ(at(100, 27), pm->GetColor(20)) << theme;
    }
}

// Theme 4 passes both casts because its class derives from theme 2's. Numbers 3 and 9 yield
// neither gradient class, yet the object still reports the number it was asked for.
TEST_F(GradientThemes, TheFactoryMakesThemesTwoAndFourAndKeepsOtherNumbersClassic) {
    struct Case {
        int theme;
        bool gradient, neutral;
    };
    for (const Case& c : {Case{2, true, false}, Case{4, true, true}, Case{3, false, false}, Case{9, false, false}}) {
        CSTKPaintManager* made = CSTKPaintManager::CreateTheme(c.theme);
        EXPECT_EQ(dynamic_cast<CSTKOffice2003Theme*>(made) != nullptr, c.gradient) << c.theme;
        EXPECT_EQ(dynamic_cast<CSTKWhidbeyTheme*>(made) != nullptr, c.neutral) << c.theme;
        EXPECT_EQ(made->GetCurrentTheme(), c.theme);
        // CreateTheme hands its caller a reference, which has to be released here.
        made->InternalRelease();
    }
}
