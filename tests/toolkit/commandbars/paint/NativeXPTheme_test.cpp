// The styled look: without a visual style (off the X11 screen, or switched
// off) it draws tool bars, their controls and an open menu pixel for pixel
// as the classic look; with a stand-in style and menus not flat, the popup
// selection is filled in the highlight colour and framed in it.
#include "toolkit/commandbars/paint/NativeXPTheme.h"

#include "platform/gdi/objects/SysColors.h"
#include "platform/gdi/text/Text.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/SystemTables.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/bars/DockBar.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/common/FakeLibraries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace win;
using namespace VNT;
using namespace bartest;

namespace {

// A tool bar of every kind of control the look draws, with a menu open
// and its second item hot; the screen's pixels under the theme.
PixelBuffer drawnUnderTheme(int theme) {
    uitest::Screen screen(SIZE{640, 400});
    CSTKPaintManager::SetTheme(theme);
    PixelBuffer pixels;
    {
        BarOnSite frame(stkControlButton, 300, "Go");
        CSTKControls* controls = frame.bar->GetControls();
        controls->Add(stkControlButton, 301)->SetCaption("Checked");
        controls->GetAt(1)->SetChecked(TRUE);
        CSTKControl* disabled = controls->Add(stkControlButton, 302);
        disabled->SetCaption("Off");
        disabled->SetEnabled(FALSE);
        disabled->SetBeginGroup(TRUE);
        addPopup(frame.bar, "Split", makeMenu(&frame.bars, 2, 1100), stkControlSplitButtonPopup);
        auto* edit = static_cast<CSTKControlEdit*>(controls->Add(stkControlEdit, 303));
        edit->SetWidth(90);
        edit->ShowSpinButtons(TRUE);
        controls->Add(stkControlComboBox, 304)->SetWidth(90);
        CSTKControlPopup* menu = addPopup(frame.bar, "Menu", makeMenu(&frame.bars, 4, 1200));
        frame.layout();
        screen.run();
        frame.bar->SetTrackingMode(1, FALSE, TRUE);
        menu->OnSetPopup(TRUE);
        screen.run();
        menu->GetCommandBar()->SetSelected(1, 1);
        screen.run();
        pixels = screen.screen();
        CSTKMouseManager::Instance().SendTrackLostAll();
    }
    CSTKPaintManager::Done();
    return pixels;
}

// What the stand-in style was asked to draw. The style's entry points are
// looked up once a run, so every test here hands the same ones.
struct NxpPart {
    int part;
    int state;
    RECT rect;
};
std::vector<NxpPart> nxpParts;
int drawnBackgrounds = 0;
HTHEME nxpOpen(HWND, const char*) { return reinterpret_cast<HTHEME>(static_cast<std::uintptr_t>(1)); }
BOOL nxpThemed() { return TRUE; }
HRESULT nxpDraw(HTHEME, HDC, int part, int state, const RECT* rect, const RECT*) {
    ++drawnBackgrounds;
    nxpParts.push_back(NxpPart{part, state, rect ? *rect : RECT{}});
    return 0;
}

// The stand-in style in place of the system's while it lives.
struct StandInStyle {
    StandInStyle() {
        fake.add("uxtheme.dll", "OpenThemeData", &nxpOpen);
        fake.add("uxtheme.dll", "IsAppThemed", &nxpThemed);
        fake.add("uxtheme.dll", "DrawThemeBackground", &nxpDraw);
        fake.add("uxtheme.dll");
    }
    tk::FakeLibraries fake;
};

}  // namespace

TEST(NativeXPTheme, WithoutAVisualStyleEveryPixelIsTheClassicLooks) {
    const PixelBuffer classic = drawnUnderTheme(0);
    const PixelBuffer styled = drawnUnderTheme(3);
    ASSERT_EQ(classic.width(), styled.width());
    ASSERT_EQ(classic.height(), styled.height());
    int differing = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < classic.height(); ++y)
        for (int x = 0; x < classic.width(); ++x)
            if (classic.pixel(x, y) != styled.pixel(x, y) && differing++ == 0) {
                firstX = x;
                firstY = y;
            }
    EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY;
}

TEST(NativeXPTheme, WithAStyleAndMenusNotFlatThePopupSelectionIsTheHighlight) {
    uitest::Screen screen(SIZE{320, 200});
    BOOL flatBefore = FALSE;
    SystemParametersInfo(SPI_GETFLATMENU, 0, &flatBefore, 0);
    SystemParametersInfo(SPI_SETFLATMENU, 0, nullptr, 0);
    StandInStyle style;
    {
        STKPaintThemes::CSTKNativeXPTheme theme;
        theme.RefreshMetrics();
        ASSERT_TRUE(theme.IsThemed());
        EXPECT_FALSE(theme.IsFlatMenus());
        EXPECT_EQ(theme.GetColor(29), GetSysColor(COLOR_HIGHLIGHT));

        BarOnSite frame;
        CClientDC dc(frame.bar);
        const RECT item{10, 10, 60, 30};
        dc.FillSolidRect(&item, RGB(1, 2, 3));
        theme.DrawRectangle(&dc, item, TRUE, FALSE, TRUE, FALSE, FALSE, stkBarTypePopup, stkBarPopup);
        EXPECT_EQ(dc.GetPixel(30, 20), GetSysColor(COLOR_HIGHLIGHT));
        EXPECT_EQ(dc.GetPixel(10, 10), GetSysColor(COLOR_HIGHLIGHT));
        // An unselected popup item draws nothing; a tool-bar button is the
        // style's part.
        dc.FillSolidRect(&item, RGB(1, 2, 3));
        theme.DrawRectangle(&dc, item, FALSE, FALSE, TRUE, FALSE, FALSE, stkBarTypePopup, stkBarPopup);
        EXPECT_EQ(dc.GetPixel(30, 20), RGB(1, 2, 3));
        drawnBackgrounds = 0;
        theme.DrawRectangle(&dc, item, TRUE, FALSE, TRUE, FALSE, FALSE, stkBarTypeNormal, stkBarTop);
        EXPECT_EQ(drawnBackgrounds, 1);
        EXPECT_EQ(dc.GetPixel(30, 20), RGB(1, 2, 3));
    }
    SystemParametersInfo(SPI_SETFLATMENU, 0, flatBefore ? &flatBefore : nullptr, 0);
}

TEST(NativeXPTheme, AFloatingBarsCaptionIsTheStylesSmallCaption) {
    uitest::Screen screen(SIZE{320, 200});
    StandInStyle style;
    STKPaintThemes::CSTKNativeXPTheme theme;
    theme.RefreshMetrics();
    ASSERT_TRUE(theme.IsThemed());
    BarOnSite frame;
    frame.bar->SetPosition(stkBarFloating);
    RECT client{};
    frame.bar->GetClientRect(&client);
    CClientDC dc(frame.bar);
    CFont* old = dc.SelectObject(theme.GetSmCaptionFont());
    SIZE blank{};
    GetTextExtentPoint32(dc.GetSafeHdc(), " ", 1, &blank);
    dc.SelectObject(old);
    const LONG captionBottom = blank.cy < 15 ? 18 : blank.cy + 3;

    nxpParts.clear();
    const CSize measured = theme.DrawCommandBarGripper(&dc, frame.bar, FALSE);
    EXPECT_TRUE(nxpParts.empty());
    EXPECT_EQ(measured.cx, client.right);
    EXPECT_EQ(measured.cy, std::max<LONG>(blank.cy, 15));
    const CSize drawn = theme.DrawCommandBarGripper(&dc, frame.bar, TRUE);
    EXPECT_EQ(drawn.cx, measured.cx);
    EXPECT_EQ(drawn.cy, measured.cy);
    ASSERT_EQ(nxpParts.size(), 1u);
    EXPECT_EQ(nxpParts[0].part, 2);
    EXPECT_EQ(nxpParts[0].state, 1);
    EXPECT_EQ(nxpParts[0].rect.left, 0);
    EXPECT_EQ(nxpParts[0].rect.top, 0);
    EXPECT_EQ(nxpParts[0].rect.right, client.right);
    EXPECT_EQ(nxpParts[0].rect.bottom, captionBottom);
    // Nothing to measure with: no caption.
    const CSize none = theme.DrawCommandBarGripper(nullptr, frame.bar, FALSE);
    EXPECT_EQ(none.cx, 0);
    EXPECT_EQ(none.cy, 0);
}

// The top dock bar shows the rebar's background (part 0) over its own
// rectangle, so that the bars docked in it sit on one continuous band; the
// other sides keep the face colour.
TEST(NativeXPTheme, TheTopDockBarIsTheRebarsBackground) {
    uitest::Screen screen(SIZE{320, 200});
    StandInStyle style;
    STKPaintThemes::CSTKNativeXPTheme theme;
    theme.RefreshMetrics();
    ASSERT_TRUE(theme.IsThemed());
    BarOnSite frame;
    frame.bars.EnableDocking();
    CSTKDockBar* top = frame.bars.GetDockBar(0);
    CSTKDockBar* right = frame.bars.GetDockBar(3);
    ASSERT_TRUE(top && right);
    RECT client{};
    top->GetClientRect(&client);
    CClientDC dc(top);
    nxpParts.clear();
    theme.FillDockBar(&dc, top);
    ASSERT_EQ(nxpParts.size(), 1u);
    EXPECT_EQ(nxpParts[0].part, 0);
    EXPECT_EQ(nxpParts[0].rect.right - nxpParts[0].rect.left, client.right);
    nxpParts.clear();
    CClientDC side(right);
    theme.FillDockBar(&side, right);
    EXPECT_TRUE(nxpParts.empty());
}
