#include "DockFixture.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Painting.h"
#include "toolkit/dockingpane/panes/DockingPaneThemes.h"

#include <gtest/gtest.h>

using namespace win;
using namespace VNT;
using namespace dock_test;

namespace {

// A memory bitmap of the given size, filled with magenta.
struct ThemeCanvas {
    ThemeCanvas(int cx, int cy) {
        screen = GetDC(nullptr);
        dc.Attach(CreateCompatibleDC(screen));
        bitmap = CreateCompatibleBitmap(screen, cx, cy);
        old = SelectObject(dc.m_hDC, bitmap);
        const RECT all{0, 0, cx, cy};
        dc.FillSolidRect(&all, kThemeMagenta);
    }
    ~ThemeCanvas() {
        SelectObject(dc.m_hDC, old);
        DeleteObject(bitmap);
        ::win::DeleteDC(dc.Detach());
        ReleaseDC(nullptr, screen);
    }
    static constexpr COLORREF kThemeMagenta = RGB(255, 0, 255);
    HDC screen;
    CDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

TEST(DockingThemes, NumbersPickTheirThemes) {
    struct Case {
        int number;
        const char* kind;  // "default", "grippered", "explorer"
    };
    for (const Case c : {Case{0, "default"}, Case{4, "grippered"}, Case{8, "explorer"}, Case{99, "default"},
                         Case{-3, "default"}}) {
        DockHost host;
        host.manager.SetTheme(c.number);
        CSTKDockingPanePaintManager* painter = host.manager.GetPaintManager();
        EXPECT_EQ(host.manager.GetCurrentTheme(), c.number);
        const char* kind = dynamic_cast<CSTKDockingPaneExplorerTheme*>(painter)    ? "explorer"
                           : dynamic_cast<CSTKDockingPaneGripperedTheme*>(painter) ? "grippered"
                                                                                   : "default";
        EXPECT_STREQ(kind, c.kind) << c.number;
    }
    // The explorer caption: no margins, a regular font, 9 pixels over it.
    DockHost host;
    host.manager.SetTheme(0);
    const int bold = host.manager.GetPaintManager()->m_nCaptionHeight;
    host.manager.SetTheme(8);
    CSTKDockingPanePaintManager* explorer = host.manager.GetPaintManager();
    EXPECT_EQ(explorer->m_rcCaptionMargin.top + explorer->m_rcCaptionMargin.bottom, 0);
    EXPECT_EQ(explorer->m_nCaptionHeight, bold + 4);
    EXPECT_EQ(explorer->m_nCaptionButtonStyle, 5);
}

TEST(DockingThemes, DefaultCaptionStripAndBand) {
    DockHost host;
    CSTKDockingPane* pane = host.pane(1, "A", stkDockLeft);
    host.layout();
    auto* group = static_cast<CSTKDockingPaneTabbedContainer*>(pane->GetContainer());
    auto* theme = static_cast<CSTKDockingPaneDefaultTheme*>(host.manager.GetPaintManager());
    theme->m_nCaptionHeight = 18;
    ThemeCanvas canvas(100, 200);
    theme->DrawCaption(&canvas.dc, group, RECT{0, 0, 100, 200});
    const COLORREF band = theme->GetColor(group->IsActive() ? 2 : 3);
    struct Probe {
        int y;
        COLORREF expect;
    };
    // Strip rows 0..20 in entry 15, the band 2..18 inside it, nothing below.
    for (const Probe p : {Probe{0, theme->GetColor(15)}, Probe{1, theme->GetColor(15)}, Probe{2, band},
                          Probe{18, band}, Probe{19, theme->GetColor(15)}, Probe{20, theme->GetColor(15)},
                          Probe{21, ThemeCanvas::kThemeMagenta}}) {
        EXPECT_EQ(canvas.dc.GetPixel(60, p.y), p.expect) << p.y;
    }
}

TEST(DockingThemes, GripperBarsFollowTheTitle) {
    DockHost host;
    host.manager.SetTheme(4);
    CSTKDockingPane* pane = host.pane(1, "Explorer", stkDockLeft);
    pane->SetOptions(stkPaneNoCloseable | stkPaneNoHideable);
    host.layout();
    auto* group = static_cast<CSTKDockingPaneTabbedContainer*>(pane->GetContainer());
    auto* theme = static_cast<CSTKDockingPaneGripperedTheme*>(host.manager.GetPaintManager());
    struct Case {
        const char* title;
        bool barAt4;
    };
    for (const Case c : {Case{"", true}, Case{"Explorer", false}}) {
        ThemeCanvas canvas(200, 20);
        theme->DrawCaptionPart(&canvas.dc, group, RECT{0, 0, 200, 20}, c.title, FALSE, FALSE);
        // Band rows 1..19 after the indent: the bars' tops at 7 and 11.
        EXPECT_EQ(canvas.dc.GetPixel(4, 7) == theme->GetColor(20), c.barAt4) << c.title;
        EXPECT_EQ(canvas.dc.GetPixel(3, 7), ThemeCanvas::kThemeMagenta) << c.title;
        // Either way the bars reach the far end of the band.
        EXPECT_EQ(canvas.dc.GetPixel(190, 11), theme->GetColor(20)) << c.title;
        EXPECT_EQ(canvas.dc.GetPixel(190, 9), theme->GetColor(16)) << c.title;
    }
}

}  // namespace
