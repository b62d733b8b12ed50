/*
 * Paints docking pane themes into an off-screen bitmap and reads single pixels back, next to
 * checks of the colours, fonts and sizes each theme number brings. ThemeCanvas starts out magenta,
 * so a probe can tell painted from untouched. OfficeHost docks one pane under a chosen theme and
 * hands out the painter as the wanted type. The visual style, the display depth and the Office
 * 2007 image set live in process-wide objects: a test has to set them before it builds its host
 * and put them back afterwards, or later tests would see other colours.
 */
#include "DockFixture.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Painting.h"
#include "toolkit/common/ImageSetArt.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/theme/Office2007Images.h"
#include "toolkit/dockingpane/panes/DockingPaneOfficeThemes.h"
#include "toolkit/dockingpane/panes/DockingPaneThemes.h"
#include "toolkit/dockingpane/tabs/TabManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win;
using namespace VNT;
using namespace dock_test;

namespace {

// A memory bitmap of the given size, filled with magenta.
struct ThemeCanvas {
    ThemeCanvas(int cx, int cy) {
        screen = GetDC(nullptr);
        dc.Attach(CreateCompatibleDC(screen));
        // Made from the screen's DC on purpose: a new memory DC holds a one-bit bitmap, so a
        // bitmap compatible with that would lose the colours.
        bitmap = CreateCompatibleBitmap(screen, cx, cy);
        // The DC's first bitmap is kept because it has to go back before ours can be deleted.
        old = SelectObject(dc.m_hDC, bitmap);
        const RECT all{0, 0, cx, cy};
        dc.FillSolidRect(&all, kThemeMagenta);
    }
    ~ThemeCanvas() {
        // The order counts. The bitmap can't be deleted while it is selected, Detach takes the
        // handle from the CDC so that it is deleted only once, and the screen's DC is released
        // last because it came from GetDC.
        SelectObject(dc.m_hDC, old);
        DeleteObject(bitmap);
        ::win::DeleteDC(dc.Detach());
        ReleaseDC(nullptr, screen);
    }
    COLORREF at(int x, int y) { return dc.GetPixel(x, y); }
    // A probe that still reads this colour was not painted. That holds only while no theme paints
    // pure magenta itself.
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
    // Numbers without a theme, such as 99 and -3, get the default painter, yet GetCurrentTheme
    // still returns the number that was asked for.
    for (const Case c :
         {Case{0, "default"}, Case{4, "grippered"}, Case{8, "explorer"}, Case{99, "default"}, Case{-3, "default"}}) {
        DockHost host;
        host.manager.SetTheme(c.number);
        CSTKDockingPanePaintManager* painter = host.manager.GetPaintManager();
        EXPECT_EQ(host.manager.GetCurrentTheme(), c.number);
        // "default" here means only that the painter is neither of the two tested types.
        const char* kind = dynamic_cast<CSTKDockingPaneExplorerTheme*>(painter)    ? "explorer"
                           : dynamic_cast<CSTKDockingPaneGripperedTheme*>(painter) ? "grippered"
                                                                                   : "default";
        EXPECT_STREQ(kind, c.kind) << c.number;
    }
    // The explorer caption: no margins, a regular font, 9 pixels over it.
    DockHost host;
    host.manager.SetTheme(0);
    // Theme 0's caption height is the yardstick and is read before the switch. The painter is
    // fetched again after SetTheme, as another theme brings another painter.
    const int bold = host.manager.GetPaintManager()->m_nCaptionHeight;
    host.manager.SetTheme(8);
    CSTKDockingPanePaintManager* explorer = host.manager.GetPaintManager();
    EXPECT_EQ(explorer->m_rcCaptionMargin.top + explorer->m_rcCaptionMargin.bottom, 0);
    // Relative to theme 0, so the check doesn't depend on the font size: 18 there would mean 22
    // here.
    EXPECT_EQ(explorer->m_nCaptionHeight, bold + 4);
    EXPECT_EQ(explorer->m_nCaptionButtonStyle, 5);
}

TEST(DockingThemes, DefaultCaptionStripAndBand) {
    DockHost host;
    CSTKDockingPane* pane = host.pane(1, "A", stkDockLeft);
    host.layout();
    auto* group = static_cast<CSTKDockingPaneTabbedContainer*>(pane->GetContainer());
    auto* theme = static_cast<CSTKDockingPaneDefaultTheme*>(host.manager.GetPaintManager());
    // A fixed height makes the rows below exact whatever the system font is: 18 plus 3 gives a
    // strip of 21 rows, 0 to 20.
    theme->m_nCaptionHeight = 18;
    ThemeCanvas canvas(100, 200);
    theme->DrawCaption(&canvas.dc, group, RECT{0, 0, 100, 200});
    // The band's colour depends on whether the group is active, so the test asks instead of
    // assuming one.
    const COLORREF band = theme->GetColor(group->IsActive() ? 2 : 3);
    struct Probe {
        int y;
        COLORREF expect;
    };
    // Strip rows 0..20 in entry 15, the band 2..18 inside it, nothing below.
    for (const Probe p :
         {Probe{0, theme->GetColor(15)}, Probe{1, theme->GetColor(15)}, Probe{2, band}, Probe{18, band},
          Probe{19, theme->GetColor(15)}, Probe{20, theme->GetColor(15)}, Probe{21, ThemeCanvas::kThemeMagenta}}) {
        // Column 60 has to stay clear of the title's text and the button glyphs, or it would not
        // show the plain band.
        EXPECT_EQ(canvas.dc.GetPixel(60, p.y), p.expect) << p.y;
    }
}

TEST(DockingThemes, GripperBarsFollowTheTitle) {
    DockHost host;
    host.manager.SetTheme(4);
    CSTKDockingPane* pane = host.pane(1, "Explorer", stkDockLeft);
    // Without buttons the bars can run to the far end, where the probes at x = 190 look for them.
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
        // The title is passed in, so the cases vary it without touching the pane's own title.
        theme->DrawCaptionPart(&canvas.dc, group, RECT{0, 0, 200, 20}, c.title, FALSE, FALSE);
        // Band rows 1..19 after the indent: the bars' tops at 7 and 11.
        EXPECT_EQ(canvas.dc.GetPixel(4, 7) == theme->GetColor(20), c.barAt4) << c.title;
        // The bars start at x = 4, so the column before it stays unpainted with or without a
        // title.
        EXPECT_EQ(canvas.dc.GetPixel(3, 7), ThemeCanvas::kThemeMagenta) << c.title;
        // Either way the bars reach the far end of the band.
        EXPECT_EQ(canvas.dc.GetPixel(190, 11), theme->GetColor(20)) << c.title;
        // Row 9 is two below the top of the first bar and shows its dark side in entry 16, while
        // row 11 is the light top of the second bar in entry 20.
        EXPECT_EQ(canvas.dc.GetPixel(190, 9), theme->GetColor(16)) << c.title;
    }
}

// The Office family of themes.

constexpr COLORREF kOfficeMagenta = ThemeCanvas::kThemeMagenta;
using OfficeCanvas = ThemeCanvas;

// The colour manager's visual style forced for one test; the painter is
// refreshed under it.
struct OfficeStyle {
    // Has to be declared before the host, because the theme takes its colours from the manager
    // while it is being set up. It then also outlives the host.
    explicit OfficeStyle(int style) {
        CSTKColorManager& colors = CSTKColorManager::Instance();
        saved = colors.m_nForcedSystemTheme;
        colors.m_nForcedSystemTheme = style;
        // Setting the field is not enough; the refresh makes the manager work out its colours for
        // the forced style.
        colors.RefreshColors();
    }
    ~OfficeStyle() {
        // Done in the destructor so that a failed ASSERT, which leaves the test early, still puts
        // the old style back for the next test.
        CSTKColorManager::Instance().m_nForcedSystemTheme = saved;
        CSTKColorManager::Instance().RefreshColors();
    }
    int saved;
};

// A host with one docked group "Explorer" in the theme, its buttons hidden
// unless asked for.
struct OfficeHost : DockHost {
    // The theme is set before the pane is made, so the first layout already uses its sizes. Hidden
    // buttons leave the caption's far end free for probes.
    explicit OfficeHost(int theme, bool buttons = false) {
        manager.SetTheme(theme);
        explorer = pane(1, "Explorer", stkDockLeft);
        if (!buttons)
            explorer->SetOptions(stkPaneNoCloseable | stkPaneNoHideable);
        layout();
        group = static_cast<CSTKDockingPaneTabbedContainer*>(explorer->GetContainer());
    }
    template <class T>
    T* theme() {
        return dynamic_cast<T*>(manager.GetPaintManager());
    }
    CSTKDockingPane* explorer = nullptr;
    CSTKDockingPaneTabbedContainer* group = nullptr;
};

// Gives failures a readable text, such as "8,55,114". Only the three colour bytes count: CLR_NONE
// comes out as "255,255,255", the same as white.
std::string officeRgb(COLORREF c) {
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

// Within a few steps per channel: a gradient's first and last rows are
// already a little way along it.
bool officeNear(COLORREF a, COLORREF b) {
    // Written both ways round because the difference can have either sign: 59 against 64 passes,
    // 59 against 65 does not.
    auto close = [](int x, int y) { return x - y <= 5 && y - x <= 5; };
    return close(GetRValue(a), GetRValue(b)) && close(GetGValue(a), GetGValue(b)) && close(GetBValue(a), GetBValue(b));
}

TEST(DockingOfficeThemes, NumbersPickTheirThemes) {
    struct Case {
        int number;
        const char* kind;
    };
    // Most derived first.
    auto kindOf = [](CSTKDockingPanePaintManager* p) -> const char* {
        if (dynamic_cast<CSTKDockingPaneVisualStudio2005Theme*>(p))
            return "vs2005";
        if (dynamic_cast<CSTKDockingPaneWhidbeyTheme*>(p))
            return "whidbey";
        if (dynamic_cast<CSTKDockingPaneOffice2007Theme*>(p))
            return "office2007";
        if (dynamic_cast<CSTKDockingPaneShortcutBar2003Theme*>(p))
            return "shortcutbar";
        if (dynamic_cast<CSTKDockingPaneOffice2003Theme*>(p))
            return "office2003";
        if (dynamic_cast<CSTKDockingPaneVisioTheme*>(p))
            return "visio";
        if (dynamic_cast<CSTKDockingPaneNativeXPTheme*>(p))
            return "nativexp";
        if (dynamic_cast<CSTKDockingPaneOfficeTheme*>(p))
            return "office";
        return "other";
    };
    // Number 11 gets a painter outside this family but is still reported as the current theme.
    for (const Case c :
         {Case{1, "office"}, Case{2, "office2003"}, Case{3, "nativexp"}, Case{5, "visio"}, Case{6, "whidbey"},
          Case{7, "shortcutbar"}, Case{9, "vs2005"}, Case{10, "office2007"}, Case{11, "other"}}) {
        DockHost host;
        host.manager.SetTheme(c.number);
        EXPECT_STREQ(kindOf(host.manager.GetPaintManager()), c.kind) << c.number;
        EXPECT_EQ(host.manager.GetCurrentTheme(), c.number);
    }
}

TEST(DockingOfficeThemes, OfficeCaptionBackgroundWithoutGradients) {
    OfficeHost host(1);
    auto* theme = host.theme<CSTKDockingPaneOfficeTheme>();
    ASSERT_NE(theme, nullptr);
    // A precondition: with gradients on, the active caption below would not be one solid colour.
    ASSERT_FALSE(theme->m_bGradientCaptions);
    struct Probe {
        int x, y;
        bool edge;  // entry 52, else untouched (magenta)
    };
    // The inactive outline in entry 52 without its four corner pixels.
    OfficeCanvas inactive(40, 20);
    // The return value is the colour for the title's text: entry 18 when inactive, entry 9 when
    // active. The background itself is painted as a side effect.
    EXPECT_EQ(theme->DrawCaptionBackground(&inactive.dc, host.group, RECT{0, 0, 40, 20}, FALSE, FALSE),
              theme->GetColor(18));
    // The corners at (0,0) and (39,19) stay magenta while their neighbours are drawn. So does the
    // middle, since an inactive caption is only outlined and not filled.
    for (const Probe p : {Probe{0, 0, false}, Probe{39, 0, false}, Probe{0, 19, false}, Probe{39, 19, false},
                          Probe{1, 0, true}, Probe{38, 0, true}, Probe{0, 1, true}, Probe{0, 18, true},
                          Probe{39, 10, true}, Probe{20, 19, true}, Probe{20, 10, false}}) {
        EXPECT_EQ(inactive.at(p.x, p.y), p.edge ? theme->GetColor(52) : kOfficeMagenta) << p.x << "," << p.y;
    }
    // The active caption is solid in the caption colour.
    OfficeCanvas active(40, 20);
    EXPECT_EQ(theme->DrawCaptionBackground(&active.dc, host.group, RECT{0, 0, 40, 20}, TRUE, FALSE),
              theme->GetColor(9));
    // The edge flag plays no part here; corners and middle alike must have the fill colour.
    for (const Probe p : {Probe{0, 0, false}, Probe{20, 10, false}, Probe{39, 19, false}})
        EXPECT_EQ(active.at(p.x, p.y), theme->GetColor(2));
}

TEST(DockingOfficeThemes, Office2003PalettesFollowTheStyle) {
    struct Case {
        int style;
        COLORREF entry32, background, activeLight, activeDark, normalLight;
        bool luna;
    };
    // Fills the columns of the classic row. They are never compared, because that case leaves the
    // loop pass before the palette checks.
    const COLORREF kNone = CLR_NONE;
    for (const Case c : {
             Case{stkSystemThemeSilver, RGB(75, 75, 111), RGB(223, 223, 234), RGB(255, 213, 140), RGB(255, 166, 76),
                  RGB(249, 249, 255), true},
             Case{stkSystemThemeOlive, RGB(63, 93, 56), RGB(226, 231, 191), RGB(255, 213, 140), RGB(255, 166, 76),
                  RGB(244, 247, 222), true},
             Case{stkSystemThemeBlue, RGB(0, 0, 128), RGB(216, 231, 252), RGB(255, 213, 140), RGB(255, 166, 76),
                  RGB(221, 236, 254), true},
             Case{stkSystemThemeNone, kNone, kNone, kNone, kNone, kNone, false},
         }) {
        OfficeStyle style(c.style);
        OfficeHost host(2);
        auto* theme = host.theme<CSTKDockingPaneOffice2003Theme>();
        ASSERT_NE(theme, nullptr);
        // The theme has no style of its own set, which is why the one forced on the colour manager
        // shows through.
        ASSERT_EQ(theme->m_nSystemTheme, stkSystemThemeDefault);
        EXPECT_EQ(theme->m_bStyleGradients != 0, c.luna) << c.style;
        if (!c.luna) {
            // The classic style: the active caption in entry 36, the
            // inactive one from the face blend to the face.
            const COLORREF face = theme->GetColor(15);
            // Both ends of the gradient are equal, so the active caption comes out as one flat
            // colour.
            EXPECT_EQ(theme->m_clrActiveCaption.clrLight.GetColor(), theme->GetColor(36));
            EXPECT_EQ(theme->m_clrActiveCaption.clrDark.GetColor(), theme->GetColor(36));
            EXPECT_EQ(theme->m_clrNormalCaption.clrLight.GetColor(),
                      CSTKColorManager::BlendColors(face, theme->GetColor(5), 205));
            EXPECT_EQ(theme->m_clrNormalCaption.clrDark.GetColor(), face);
            continue;
        }
        // Compared as text so that a failure prints the channels and not one large number.
        EXPECT_EQ(officeRgb(theme->GetColor(32)), officeRgb(c.entry32)) << c.style;
        EXPECT_EQ(officeRgb(theme->m_clrSplitter), officeRgb(c.background)) << c.style;
        EXPECT_EQ(officeRgb(theme->m_clrActiveCaption.clrLight), officeRgb(c.activeLight)) << c.style;
        EXPECT_EQ(officeRgb(theme->m_clrActiveCaption.clrDark), officeRgb(c.activeDark)) << c.style;
        EXPECT_EQ(officeRgb(theme->m_clrNormalCaption.clrLight), officeRgb(c.normalLight)) << c.style;
    }
}

TEST(DockingOfficeThemes, OfficeButtonsUseTheTableOrTheStyleGradients) {
    struct Case {
        int style;
        bool luna;
    };
    for (const Case c : {Case{stkSystemThemeNone, false}, Case{stkSystemThemeBlue, true}}) {
        OfficeStyle style(c.style);
        // The buttons are asked for, since the close button is what gets drawn here.
        OfficeHost host(2, true);
        auto* theme = host.theme<CSTKDockingPaneOffice2003Theme>();
        CSTKDockingPaneCaptionButton* close = host.group->FindCaptionButton(STK_IDS_DOCKINGPANE_CLOSE);
        ASSERT_NE(close, nullptr);
        OfficeCanvas canvas(40, 40);
        // Placed by hand, so that (10,10) is a corner of the frame and (11,11) the first pixel of
        // the fill.
        close->SetRect(RECT{10, 10, 26, 26});
        struct State {
            BOOL hot, pressed;
            COLORREF classicFill;
            COLORREF lunaTop;
        };
        // Pressed wins over hot: the second and third rows expect the same fill whether or not the
        // pointer is on the button.
        for (const State s : {State{TRUE, FALSE, theme->GetColor(31), RGB(255, 242, 200)},
                              State{FALSE, TRUE, theme->GetColor(33), RGB(254, 142, 75)},
                              State{TRUE, TRUE, theme->GetColor(33), RGB(254, 142, 75)}}) {
            // The state is set directly, without any mouse input. Each drawing covers the one
            // before on the same canvas.
            close->m_bSelected = s.hot;
            close->m_bPressed = s.pressed;
            theme->DrawCaptionButton(&canvas.dc, close, RGB(0, 0, 0));
            // Framed in entry 32 either way.
            EXPECT_EQ(canvas.at(10, 10), theme->GetColor(32)) << c.style;
            // The luna fill is a gradient whose first row is already a step along, so it is
            // compared with some slack. The classic fill is one colour and must match exactly.
            if (c.luna)
                EXPECT_TRUE(officeNear(canvas.at(11, 11), s.lunaTop))
                    << officeRgb(canvas.at(11, 11)) << " " << s.pressed;
            else
                EXPECT_EQ(canvas.at(11, 11), s.classicFill) << s.pressed;
        }
        // Leaves the button neither hot nor pressed when the host goes away.
        close->m_bSelected = FALSE;
        close->m_bPressed = FALSE;
    }
}

TEST(DockingOfficeThemes, VisualStudio2005CaptionsOnTheBlueStyle) {
    OfficeStyle style(stkSystemThemeBlue);
    OfficeHost host(9);
    auto* theme = host.theme<CSTKDockingPaneVisualStudio2005Theme>();
    ASSERT_NE(theme, nullptr);
    const COLORREF shadow = theme->GetColor(16);
    struct Case {
        BOOL active;
        COLORREF first, last, text;
    };
    // The active caption runs between two blues. The inactive one has the same colour at both
    // ends, so it is flat.
    for (const Case c : {Case{TRUE, RGB(59, 128, 237), RGB(49, 106, 197), theme->GetColor(9)},
                         Case{FALSE, RGB(204, 199, 186), RGB(204, 199, 186), RGB(0, 0, 0)}}) {
        // Ten rows taller than the caption, so that row 20 can show that nothing is painted below
        // it.
        OfficeCanvas canvas(100, 30);
        // Inside the outline the gradient runs top to bottom.
        EXPECT_EQ(theme->DrawCaptionBackground(&canvas.dc, host.group, RECT{0, 0, 100, 20}, c.active, FALSE), c.text);
        EXPECT_TRUE(officeNear(canvas.at(50, 1), c.first)) << officeRgb(canvas.at(50, 1));
        // Row 19 is the last row of the caption and already part of the gradient, as there is no
        // outline at the bottom.
        EXPECT_TRUE(officeNear(canvas.at(50, 19), c.last)) << officeRgb(canvas.at(50, 19));
        // Outlined on the left, top and right; open at the bottom.
        EXPECT_EQ(canvas.at(0, 10), shadow);
        EXPECT_EQ(canvas.at(50, 0), shadow);
        EXPECT_EQ(canvas.at(99, 10), shadow);
        EXPECT_NE(canvas.at(50, 19), shadow);
        EXPECT_EQ(canvas.at(50, 20), kOfficeMagenta);
    }
    // The theme's own setting is None although the colour manager is forced to blue. This differs
    // from theme 2, which has the default value there.
    EXPECT_EQ(theme->m_nSystemTheme, stkSystemThemeNone);
}

TEST(DockingOfficeThemes, WhidbeyFamilyFollowsTheColourManagersStyle) {
    struct Case {
        int style;
        COLORREF vsActiveLight, vsActiveDark;
    };
    // The first pass, on blue, stores its colours here and the olive pass has to match them.
    std::string whidbeyOnBlue;
    for (const Case c : {Case{stkSystemThemeBlue, RGB(59, 128, 237), RGB(49, 106, 197)},
                         Case{stkSystemThemeOlive, RGB(182, 195, 146), RGB(145, 160, 117)}}) {
        OfficeStyle style(c.style);
        {
            // In a block of its own, so that this host is gone before the next one is built under
            // the same style.
            OfficeHost vs(9);
            auto* theme9 = vs.theme<CSTKDockingPaneVisualStudio2005Theme>();
            EXPECT_EQ(officeRgb(theme9->m_clrActiveCaption.clrLight), officeRgb(c.vsActiveLight)) << c.style;
            EXPECT_EQ(officeRgb(theme9->m_clrActiveCaption.clrDark), officeRgb(c.vsActiveDark)) << c.style;
        }
        // Theme 6 shows the same captions and splitters on blue and olive.
        OfficeHost whidbey(6);
        auto* theme6 = whidbey.theme<CSTKDockingPaneWhidbeyTheme>();
        // Four colours joined into one text, so a single comparison covers both ends of the
        // inactive caption, the splitter and the active caption.
        const std::string colours =
            officeRgb(theme6->m_clrNormalCaption.clrLight) + " " + officeRgb(theme6->m_clrNormalCaption.clrDark) + " " +
            officeRgb(theme6->m_clrSplitterGradient.clrLight) + " " + officeRgb(theme6->m_clrActiveCaption.clrLight);
        if (whidbeyOnBlue.empty())
            whidbeyOnBlue = colours;
        EXPECT_EQ(colours, whidbeyOnBlue) << c.style;
        EXPECT_EQ(theme6->m_clrNormalCaptionText.GetColor(), RGB(0, 0, 0));
    }
    // The classic style keeps the Office gradients and the inactive text
    // colour.
    OfficeStyle classic(stkSystemThemeNone);
    OfficeHost whidbey(6);
    auto* theme6 = whidbey.theme<CSTKDockingPaneWhidbeyTheme>();
    // On the classic style the captions start from entries 2 and 3 of the table, the same two
    // entries that the default theme uses for its band.
    EXPECT_EQ(theme6->m_clrActiveCaption.clrLight.GetColor(), theme6->GetColor(2));
    EXPECT_EQ(theme6->m_clrNormalCaption.clrLight.GetColor(), theme6->GetColor(3));
    EXPECT_EQ(theme6->m_clrNormalCaptionText.GetColor(), theme6->GetColor(19));
}

TEST(DockingOfficeThemes, VisualStudio2005TabFills) {
    OfficeStyle style(stkSystemThemeBlue);
    OfficeHost host(9);
    host.manager.AttachPane(host.pane(2, "Toolbox", stkDockLeft), host.explorer);
    // The second pane was attached after the host's own layout, so the group needs another one
    // before its tabs are used.
    host.layout();
    host.group->SelectPane(host.explorer);
    ASSERT_EQ(host.group->GetItemCount(), 2);
    auto* theme = host.theme<CSTKDockingPaneVisualStudio2005Theme>();
    struct Case {
        CSTKTabPaintManager* painter;
        int item;
        bool filled;
    };
    // Auto-hide tabs are never filled; pane tabs only the selected one.
    const int selected = host.group->GetCurSel();
    // Works as 1 - selected only because there are exactly two tabs, which the ASSERT above makes
    // certain.
    const int other = 1 - selected;
    for (const Case c :
         {Case{theme->GetAutoHideTabPaintManager(), selected, false},
          Case{theme->GetAutoHideTabPaintManager(), other, false},
          Case{theme->GetPaneTabPaintManager(), selected, true}, Case{theme->GetPaneTabPaintManager(), other, false}}) {
        OfficeCanvas canvas(20, 20);
        const COLORREF fill =
            c.painter->GetColorSet()->FillPropertyButton(&canvas.dc, RECT{0, 0, 20, 20}, host.group->GetItem(c.item));
        EXPECT_EQ(fill != CLR_NONE, c.filled) << c.item;
        EXPECT_EQ(canvas.at(10, 10), c.filled ? GetSysColor(COLOR_WINDOW) : kOfficeMagenta) << c.item;
    }
}

TEST(DockingOfficeThemes, Office2003DotsOnlyPastSevenPixels) {
    OfficeHost host(2);
    auto* theme = host.theme<CSTKDockingPaneOffice2003Theme>();
    struct Case {
        int width;  // of the band; the part gives up 4 at its far end
        bool dots;
    };
    // The limit from both sides: 11 - 4 leaves 7 pixels and no dots, 12 - 4 leaves 8 and the dots
    // appear.
    for (const Case c : {Case{11, false}, Case{12, true}, Case{100, true}}) {
        OfficeCanvas canvas(120, 24);
        // The empty title leaves the start of the band free, so a dot can be expected at (5,5).
        theme->DrawCaptionPart(&canvas.dc, host.group, RECT{0, 0, c.width, 24}, "", FALSE, FALSE);
        EXPECT_EQ(canvas.at(5, 5) == theme->GetColor(38), c.dots) << c.width;
    }
}

TEST(DockingOfficeThemes, ShortcutBarKeepsItsArialCaption) {
    OfficeHost host(7);
    auto* theme = host.theme<CSTKDockingPaneShortcutBar2003Theme>();
    // Reads name and weight back from the font in use at that moment, so the same check can run
    // before and after the refresh.
    auto face = [&] {
        LOGFONT lf{};
        theme->m_fntCaption.GetObject(sizeof(lf), &lf);
        return std::string(lf.lfFaceName) + " " + std::to_string(lf.lfWeight);
    };
    EXPECT_EQ(face(), "Arial 700");
    // With this off, the refresh keeps the theme's own font instead of going back to the standard
    // one.
    EXPECT_FALSE(theme->m_bUseStandardFont);
    // A later refresh (as after a system font change) keeps it.
    theme->RefreshMetrics();
    EXPECT_EQ(face(), "Arial 700");
    EXPECT_FALSE(theme->m_bCaptionGripper);
    // Without a gripper its rectangle has no width, so the right edge is 0.
    EXPECT_EQ(theme->GetCaptionGripperRect(host.group).right, 0);
}

TEST(DockingOfficeThemes, Office2007ReadsTheImageSetOrFallsBack) {
    struct Case {
        bool bound;
        COLORREF frame, edge, splitter, activeText;
    };
    // Frame and edge are the same in both rows, while the splitter and the active text differ.
    // Those two show whether the image set was read.
    for (const Case c : {Case{false, RGB(101, 147, 207), RGB(255, 255, 255), RGB(216, 231, 252), RGB(8, 55, 114)},
                         // The test set has no EdgeHighLightColor: the
                         // fixed colour stays.
                         Case{true, RGB(101, 147, 207), RGB(255, 255, 255), RGB(210, 225, 245), RGB(40, 30, 20)}}) {
        // Bound before the host is made, because the theme reads the set while it is being set up.
        if (c.bound)
            CSTKOffice2007Images::Instance().SetHandle(imagesetart::registerModule("dockthemes-imageset"));
        OfficeHost host(10);
        auto* theme = host.theme<CSTKDockingPaneOffice2007Theme>();
        EXPECT_EQ(officeRgb(theme->GetColor(54)), officeRgb(c.frame)) << c.bound;
        EXPECT_EQ(officeRgb(theme->GetColor(20)), officeRgb(c.edge)) << c.bound;
        EXPECT_EQ(officeRgb(theme->m_clrSplitter), officeRgb(c.splitter)) << c.bound;
        EXPECT_EQ(officeRgb(theme->m_clrActiveCaptionText), officeRgb(c.activeText)) << c.bound;
        if (c.bound) {
            // These values come from the test set, so they are checked only when it is bound.
            EXPECT_EQ(officeRgb(theme->GetColor(43)), "80,90,120");
            EXPECT_EQ(officeRgb(theme->m_clrNormalCaption.clrDark), "180,200,230");
            EXPECT_FLOAT_EQ(theme->m_clrNormalCaption.fGradientFactor, 0.25f);
            // The set is shared by the whole process; left bound, it would change the colours of
            // Office 2007 themes in later tests.
            CSTKOffice2007Images::Instance().SetHandle(nullptr);
        }
    }
}

TEST(DockingOfficeThemes, VisioGripperAndBorder) {
    OfficeHost host(5);
    auto* theme = host.theme<CSTKDockingPaneVisioTheme>();
    struct Case {
        const char* title;
        bool lineAt4;
    };
    for (const Case c : {Case{"", true}, Case{"Explorer", false}}) {
        // DrawCaption gets no title argument and uses the pane's, so each case sets it there.
        host.explorer->SetTitle(c.title);
        OfficeCanvas canvas(200, 40);
        theme->DrawCaption(&canvas.dc, host.group, RECT{0, 0, 200, 40});
        // With a caption height of 18, g is 40 - 18 - 3 = 19 and the centre is (3 + 21) / 2 = 12.
        // The outer gripper lines then lie on rows 9 and 15, with a gap on row 14.
        const int g = 40 - theme->m_nCaptionHeight - 3;
        const int centre = ((2 + 1) + (40 - g)) / 2;
        const COLORREF line = theme->GetColor(host.group->IsActive() ? 18 : 38);
        // A title pushes the start of the lines to the right, so x = 4 is free of them. The far
        // end at x = 180 has them in both cases.
        EXPECT_EQ(canvas.at(4, centre - 3) == line, c.lineAt4) << c.title;
        EXPECT_EQ(canvas.at(180, centre + 3), line) << c.title;
        EXPECT_NE(canvas.at(180, centre + 2), line) << c.title;
    }
    // Without tabs and without a client frame only the 3-pixel border is
    // taken.
    theme->GetPaneTabPaintManager()->m_clientFrame = 2;
    RECT rc{0, 0, 100, 100};
    // Shrinks rc in place: the top by the caption with its margins, the other sides by 3 pixels,
    // so 100 becomes 97 at the right and bottom.
    theme->AdjustCaptionRect(host.group, rc);
    const int caption = theme->m_nCaptionHeight + theme->m_rcCaptionMargin.top + theme->m_rcCaptionMargin.bottom;
    EXPECT_EQ(rc.left, 3);
    EXPECT_EQ(rc.top, caption);
    EXPECT_EQ(rc.right, 97);
    EXPECT_EQ(rc.bottom, 97);
}

TEST(DockingOfficeThemes, CaptionIconOnlyWhereItFits) {
    OfficeHost host(0);
    auto* images = new CSTKImageManager;
    // One bit for each of 16 by 16 pixels makes 32 bytes. The colour data has four bytes a pixel,
    // 1024 in all.
    const std::vector<BYTE> mask(32, 0);
    const std::vector<BYTE> colour(16 * 16 * 4, 0x80);
    HICON icon = CreateIcon(nullptr, 16, 16, 1, 32, mask.data(), colour.data());
    // The icon goes in under id 1, the same number as the host's pane.
    ASSERT_TRUE(images->SetIcon(icon, 1, SIZE{16, 16}));
    host.manager.SetImageManager(images);
    CSTKDockingPanePaintManager* painter = host.manager.GetPaintManager();
    struct Case {
        BOOL show;
        int width;
        int left;  // rc.left afterwards
    };
    // A width of 16 just fits the icon, and rc.left still moves on to 19, past the right edge. At
    // 15 nothing is drawn and rc.left stays 0.
    for (const Case c : {Case{FALSE, 100, 0}, Case{TRUE, 100, 19}, Case{TRUE, 16, 19}, Case{TRUE, 15, 0}}) {
        painter->m_bDrawCaptionIcon = c.show;
        OfficeCanvas canvas(120, 20);
        RECT rc{0, 0, c.width, 20};
        painter->DrawCaptionIcon(&canvas.dc, host.group, rc, FALSE);
        EXPECT_EQ(rc.left, c.left) << c.show << " " << c.width;
        // (5,10) lies where the icon would be, so drawing and moving rc.left are shown to go
        // together.
        EXPECT_EQ(canvas.at(5, 10) != kOfficeMagenta, c.left != 0) << c.show << " " << c.width;
    }
    DestroyIcon(icon);
}

TEST(DockingOfficeThemes, CaptionStripEdges) {
    OfficeStyle style(stkSystemThemeBlue);
    struct Probe {
        int x, y;
        // "bg" and "notbg" compare with the theme's splitter colour, which serves as the
        // background behind the caption. The other two name entries 54 and 20 of the colour table.
        const char* expect;  // "bg" backgroundColor, "e54", "e20", "notbg"
    };
    struct Case {
        int theme;
        std::vector<Probe> probes;
    };
    // Office 2003: the gradient starts one pixel in and its corners are cut
    // (the background shows there). Shortcut bar: an outline in entry 54
    // on the left, top and right. Office 2007: entry 54 outside, entry 20
    // one pixel in.
    const Case cases[] = {
        {2, {{0, 5, "bg"}, {1, 0, "bg"}, {2, 0, "notbg"}, {1, 5, "notbg"}}},
        {7, {{0, 5, "e54"}, {5, 0, "e54"}, {99, 5, "e54"}, {5, 5, "notbg"}}},
        {10, {{5, 0, "e54"}, {5, 1, "e20"}, {0, 5, "e54"}, {1, 5, "e20"}, {99, 5, "e54"}}},
    };
    for (const Case& c : cases) {
        OfficeHost host(c.theme);
        // One cast does for all three themes, since the shortcut bar and Office 2007 painters
        // derive from this one.
        auto* theme = host.theme<CSTKDockingPaneOffice2003Theme>();
        ASSERT_NE(theme, nullptr) << c.theme;
        OfficeCanvas canvas(100, 60);
        theme->DrawCaption(&canvas.dc, host.group, RECT{0, 0, 100, 60});
        for (const Probe& p : c.probes) {
            const COLORREF at = canvas.at(p.x, p.y);
            // Turned into a string so that == compares the text and not two pointers.
            const std::string what = p.expect;
            if (what == "bg")
                EXPECT_EQ(at, theme->m_clrSplitter.GetColor()) << c.theme << " " << p.x << "," << p.y;
            else if (what == "notbg")
                EXPECT_NE(at, theme->m_clrSplitter.GetColor()) << c.theme << " " << p.x << "," << p.y;
            else
                EXPECT_EQ(at, theme->GetColor(what == "e54" ? 54 : 20)) << c.theme << " " << p.x << "," << p.y;
        }
    }
}

// Put in place of the colour manager's own depth query, so that it sees an 8-bit display. It has
// to be a plain function, as the manager keeps a function pointer.
int officeEightBits() { return 8; }

TEST(DockingOfficeThemes, Office2003SolidCaptionsOnLowColourDisplays) {
    CSTKColorManager& colors = CSTKColorManager::Instance();
    const auto saved = colors.m_pfnDesktopBitsPerPixel;
    // Must be set before the host is built, because the caption colours are chosen while the theme
    // is set up.
    colors.m_pfnDesktopBitsPerPixel = &officeEightBits;
    {
        OfficeStyle style(stkSystemThemeNone);
        OfficeHost host(2);
        auto* theme = host.theme<CSTKDockingPaneOffice2003Theme>();
        // Both ends have the face colour, entry 15. On a deeper display this same classic style
        // starts the inactive caption with a blend instead.
        EXPECT_EQ(theme->m_clrNormalCaption.clrLight.GetColor(), theme->GetColor(15));
        EXPECT_EQ(theme->m_clrNormalCaption.clrDark.GetColor(), theme->GetColor(15));
        // The active caption changes as well, to entry 13 with text in entry 14, where a deeper
        // display gives entry 36.
        EXPECT_EQ(theme->m_clrActiveCaption.clrLight.GetColor(), theme->GetColor(13));
        EXPECT_EQ(theme->m_clrActiveCaptionText.GetColor(), theme->GetColor(14));
    }
    colors.m_pfnDesktopBitsPerPixel = saved;
}

TEST(DockingOfficeThemes, VisualStudio2005PaneTabsShowSeparatorsBetweenUnselectedTabs) {
    OfficeStyle style(stkSystemThemeBlue);
    OfficeHost host(9);
    host.manager.AttachPane(host.pane(2, "Toolbox", stkDockLeft), host.explorer);
    host.manager.AttachPane(host.pane(3, "Classes", stkDockLeft), host.explorer);
    host.layout();
    host.group->SelectPane(host.explorer);
    host.layout();
    ASSERT_EQ(host.group->GetItemCount(), 3);
    auto* theme = host.theme<CSTKDockingPaneVisualStudio2005Theme>();
    CSTKTabPaintManager* tabs = theme->GetPaneTabPaintManager();
    const COLORREF border = tabs->GetColorSet()->m_clrFrameBorder.GetColor();
    RECT client{};
    host.group->CWnd::GetClientRect(&client);
    // As large as the group's client area, so the tabs' rectangles can be used as canvas
    // coordinates without any shift.
    OfficeCanvas canvas(client.right, client.bottom);
    theme->DrawPane(&canvas.dc, host.group, client);
    // Tabs sit at the bottom; the separator of an unselected tab runs at
    // its end from 3 pixels below its top. The last tab has none.
    const int selected = host.group->GetCurSel();
    for (int i = 0; i < 3; ++i) {
        if (i == selected)
            continue;
        const RECT r = host.group->GetItem(i)->GetRect();
        const int middle = (r.top + r.bottom) / 2;
        const bool last = i == 2;
        // Looks just past the tab's right edge, halfway down. With A selected, tab 1 must show the
        // line there and tab 2, the last, must not.
        EXPECT_EQ(canvas.at(r.right, middle) == border, !last) << i;
    }
    // The selected tab is white inside.
    const RECT s = host.group->GetItem(selected)->GetRect();
    // Three pixels below the top is past the tab's border and inside its fill.
    EXPECT_EQ(canvas.at((s.left + s.right) / 2, s.top + 3), GetSysColor(COLOR_WINDOW));
}

TEST(DockingOfficeThemes, Office2007FloatingFrameHasThreeRings) {
    OfficeHost host(10);
    auto* theme = host.theme<CSTKDockingPaneOffice2007Theme>();
    OfficeCanvas canvas(120, 80);
    // Title and activity are passed in, so the group itself needn't float or be inactive for this
    // look.
    theme->DrawFloatingFrameLook(&canvas.dc, host.group, RECT{0, 0, 120, 80}, "Output", FALSE);
    const COLORREF ring = theme->GetColor(43);
    const COLORREF inner = theme->m_clrNormalCaption.clrDark.GetColor();
    struct Probe {
        int x, y;
        COLORREF expect;
    };
    // Below the caption strip: the outer two rings and the innermost ring's
    // corners in entry 43, the rest of the innermost ring in the caption's
    // second colour, the inside untouched.
    for (const Probe p : {Probe{0, 50, ring}, Probe{1, 50, ring}, Probe{2, 50, inner}, Probe{117, 50, inner},
                          Probe{60, 77, inner}, Probe{2, 77, ring}, Probe{117, 77, ring}, Probe{60, 79, ring},
                          Probe{60, 78, ring}, Probe{60, 60, kOfficeMagenta}}) {
        EXPECT_EQ(officeRgb(canvas.at(p.x, p.y)), officeRgb(p.expect)) << p.x << "," << p.y;
    }
}

TEST(DockingOfficeThemes, VisioFloatingFrameBorderAndGripper) {
    OfficeHost host(5);
    auto* theme = host.theme<CSTKDockingPaneVisioTheme>();
    struct Case {
        BOOL active;
        const char* title;
        int panel;     // entry of the border and strip
        int lines;     // entry of the gripper lines
        // The strip begins at x = 2, inside the border, so the lines begin at 2 + 4 = 6.
        bool lineAt6;  // an empty title starts the lines at 4 from the strip's start
    };
    for (const Case c :
         {Case{FALSE, "", 30, 38, true}, Case{TRUE, "", 31, 18, true}, Case{FALSE, "Output", 30, 38, false}}) {
        OfficeCanvas canvas(160, 80);
        theme->DrawFloatingFrameLook(&canvas.dc, host.group, RECT{0, 0, 160, 80}, c.title, c.active);
        // Read across row 40, the border has the panel colour outside and entry 20 inside it on
        // the left; on the right it is black outside with entry 16 inside.
        EXPECT_EQ(canvas.at(0, 40), theme->GetColor(c.panel)) << c.active;
        EXPECT_EQ(canvas.at(159, 40), RGB(0, 0, 0));
        EXPECT_EQ(canvas.at(1, 40), theme->GetColor(20));
        EXPECT_EQ(canvas.at(158, 40), theme->GetColor(16));
        EXPECT_EQ(canvas.at(2, 40), theme->GetColor(c.panel));
        // A caption height of 18 gives 2 + 21 / 2 = 12 in whole numbers, which puts the probed
        // lines on rows 9 and 13.
        const int middle = 2 + (theme->m_nCaptionHeight + 3) / 2;
        EXPECT_EQ(canvas.at(110, middle - 3), theme->GetColor(c.lines)) << c.title;
        // A title takes up the start of the strip, so no line is found at x = 6. The probe at x =
        // 110 lies beyond the text and finds one in each case.
        EXPECT_EQ(canvas.at(6, middle + 1) == theme->GetColor(c.lines), c.lineAt6) << c.title;
    }
}
}  // namespace
