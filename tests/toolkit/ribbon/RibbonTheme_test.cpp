/*
 * Checks the ribbon theme in two ways: by the values its static functions return and by the pixels
 * it leaves on a memory bitmap. The drawing tests paint into a RibbonCanvas that starts white, so
 * a pixel that is still white means nothing was drawn there. The picture set lives in one shared
 * CSTKOffice2007Images instance, so each test that depends on it sets it first. Tests that touch
 * fonts, windows or drawing create a uitest::Screen before anything else.
 */
#include "RibbonFixture.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/uitest/Screen.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/theme/Office2007Images.h"
#include "toolkit/ribbon/paint/RibbonTheme.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace VNT;
using namespace ribbontest;
using STKPaintThemes::CSTKRibbonTheme;

namespace {

// One row: the font size passed in, then the four heights expected back. Size 13 is the first to
// leave the defaults, with the button going from 22 to 25 and the control from 22 to 26.
struct MetricsCase {
    int fontSize;
    int buttonHeight;
    int controlHeight;
    int tabHeight;
    int groupCaptionHeight;
};

// Sizes of 12 and below count as 11: the usual system font gives the
// default metrics.
const MetricsCase kMetrics[] = {
    {0, 22, 22, 23, 17}, {11, 22, 22, 23, 17}, {12, 22, 22, 23, 17}, {13, 25, 26, 28, 19}, {16, 30, 32, 34, 24},
};

TEST(RibbonTheme, MetricsPerFontSize) {
    for (const MetricsCase& c : kMetrics) {
        const STKRibbonMetrics m = CSTKRibbonTheme::MetricsForFontSize(c.fontSize);
        EXPECT_EQ(m.buttonHeight, c.buttonHeight) << c.fontSize;
        EXPECT_EQ(m.controlHeight, c.controlHeight) << c.fontSize;
        EXPECT_EQ(m.tabHeight, c.tabHeight) << c.fontSize;
        EXPECT_EQ(m.groupCaptionHeight, c.groupCaptionHeight) << c.fontSize;
    }
}

TEST(RibbonTheme, ContextColourNames) {
    // The index is the colour number, so the array needs one entry for each value the loop visits,
    // 0 to 8. Both ends are empty: 0 and 8 have no name, just like -1 below.
    const char* const names[] = {"", "BLUE", "YELLOW", "GREEN", "RED", "PURPLE", "CYAN", "ORANGE", ""};
    for (int color = 0; color <= 8; ++color)
        EXPECT_EQ(CSTKRibbonTheme::ContextColorName(color), names[color]) << color;
    EXPECT_EQ(CSTKRibbonTheme::ContextColorName(-1), "");
}

TEST(RibbonTheme, IsThemeSixAndFallsBackToTheSystemFace) {
    uitest::Screen screen;
    CSTKRibbonTheme::Register();
    CSTKPaintManager* made = CSTKPaintManager::CreateTheme(STKPaintThemes::kRibbonThemeNumber);
    ASSERT_NE(dynamic_cast<CSTKRibbonTheme*>(made), nullptr);
    EXPECT_EQ(made->GetCurrentTheme(), STKPaintThemes::kRibbonThemeNumber);
    // Gives back the reference from CreateTheme; made is not used after this.
    made->InternalRelease();
    const std::string face = CSTKRibbonTheme::RibbonFontFace();
    EXPECT_FALSE(face.empty());
    // Compares two truth values, so it holds on machines with and without the font: the face must
    // be Segoe UI exactly when that font exists.
    EXPECT_EQ(face == "Segoe UI", CSTKDrawHelpers::FontExists("Segoe UI") != win::FALSE);
}

// A white memory picture the theme draws into.
class RibbonCanvas {
public:
    RibbonCanvas(int width, int height) {
        win::HDC screenDc = win::GetDC(nullptr);
        m_dc = win::CreateCompatibleDC(screenDc);
        // The bitmap is made from the screen DC because a new memory DC holds a monochrome bitmap,
        // and one compatible with it would lose the colours.
        m_bitmap = win::CreateCompatibleBitmap(screenDc, width, height);
        win::ReleaseDC(nullptr, screenDc);
        m_old = win::SelectObject(m_dc, m_bitmap);
        dc.Attach(m_dc);
        const win::RECT all{0, 0, width, height};
        dc.FillSolidRect(&all, win::RGB(255, 255, 255));
    }
    ~RibbonCanvas() {
        // Detach comes first so that the CDC no longer holds the handle deleted below. The old
        // bitmap then goes back in, since a bitmap should not be deleted while selected into a DC.
        dc.Detach();
        win::SelectObject(m_dc, m_old);
        win::DeleteObject(m_bitmap);
        win::DeleteDC(m_dc);
    }
    win::COLORREF at(int x, int y) const { return win::GetPixel(m_dc, x, y); }
    win::CDC dc;

private:
    win::HDC m_dc = nullptr;
    win::HBITMAP m_bitmap = nullptr;
    win::HGDIOBJ m_old = nullptr;
};

TEST(RibbonTheme, ShippedLookDrawsWithoutPictures) {
    uitest::Screen screen;
    CSTKOffice2007Images::Instance().SetHandle(nullptr);
    CSTKRibbonTheme theme;
    theme.RefreshMetrics();
    // No picture set: no system button picture, and the system popup's
    // background stays undrawn.
    EXPECT_EQ(CSTKRibbonTheme::SystemButtonImage(win::RECT{0, 0, 60, 60}), "");
    RibbonCanvas canvas(120, 80);
    EXPECT_FALSE(theme.DrawSystemPopupBackground(&canvas.dc, win::RECT{0, 0, 120, 80}));
    EXPECT_EQ(canvas.at(60, 40), win::RGB(255, 255, 255));
    // The plain look still draws the ribbon.
    CSTKRibbonBar bar;
    theme.ApplyTo(bar);
    addGroup(bar.AddTab(1, "Home"), 1, 3);
    bar.AddSystemButton("File");
    // Must run before the canvas is made, which takes its height from GetHeight.
    bar.CalcHeight(400);
    RibbonCanvas ribbon(400, bar.GetHeight());
    theme.DrawRibbon(&ribbon.dc, bar);
    EXPECT_NE(ribbon.at(200, bar.GetHeight() - 5), win::RGB(255, 255, 255));
}

// The ribbon's picture set written by tools/content/make-ribbon-images.py,
// named by VANTOR_RIBBON_IMAGE_SET (the ctest run sets it up).
TEST(RibbonImageSet, PicturesFromTheGeneratedSet) {
    const char* folder = std::getenv("VANTOR_RIBBON_IMAGE_SET");
    if (!folder)
        GTEST_SKIP() << "VANTOR_RIBBON_IMAGE_SET names no picture set";
    uitest::Screen screen;
    std::string error;
    ASSERT_TRUE(CSTKOffice2007Images::Instance().SetFolder(folder, &error)) << error;
    // The set has no 52-pixel system button: large buttons fall back.
    EXPECT_EQ(CSTKRibbonTheme::SystemButtonImage(win::RECT{0, 0, 60, 60}), "FRAMESYSTEMBUTTON");
    EXPECT_EQ(CSTKRibbonTheme::SystemButtonImage(win::RECT{0, 0, 40, 40}), "FRAMESYSTEMBUTTON");
    CSTKRibbonTheme theme;
    theme.RefreshMetrics();
    RibbonCanvas canvas(120, 80);
    EXPECT_TRUE(theme.DrawSystemPopupBackground(&canvas.dc, win::RECT{0, 0, 120, 80}));
    // The picture's fill (233, 238, 246) in the middle.
    EXPECT_EQ(canvas.at(60, 40), win::RGB(233, 238, 246));
    // The overflow popup's frame picture: its edge and fill, not the
    // menus' frame.
    RibbonCanvas more(120, 80);
    theme.DrawMorePopupFrame(&more.dc, win::SIZE{120, 80});
    EXPECT_EQ(more.at(0, 40), win::RGB(60, 100, 160));
    EXPECT_EQ(more.at(60, 40), win::RGB(238, 243, 250));
    // Clears the shared set again so that its pictures do not carry over into later tests.
    CSTKOffice2007Images::Instance().SetHandle(nullptr);
}

}  // namespace
