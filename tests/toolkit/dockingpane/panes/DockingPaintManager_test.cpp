/*
 * Checks how the docking themes measure and draw captions, tabs, buttons and floating frames. Most
 * drawing goes straight from a theme into a memory bitmap, where pixels can be read back. For
 * drawing that goes through the system's visual style, a fake uxtheme library records class, part
 * and state of each call in the global list styled. Themes are refreshed before use, and the list
 * is cleared before each drawing that is judged by it.
 */
#include "DockFixture.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "toolkit/common/FakeLibraries.h"
#include "toolkit/dockingpane/panes/DockingPaneMiniWnd.h"
#include "toolkit/dockingpane/panes/DockingPaneOfficeThemes.h"
#include "toolkit/dockingpane/panes/DockingPanePaintManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win;
using namespace VNT;
using namespace dock_test;

namespace {

// Records the colour every button is drawn in.
class RecordingTheme : public CSTKDockingPaneDefaultTheme {
public:
    void DrawCaptionButton(CDC* dc, CSTKDockingPaneCaptionButton* button, COLORREF color) override {
        colours.push_back(color);
        // Still draws through the base class, so the recording changes nothing about the result.
        CSTKDockingPaneDefaultTheme::DrawCaptionButton(dc, button, color);
    }
    std::vector<COLORREF> colours;
};

struct MemoryDC {
    MemoryDC() {
        screen = GetDC(nullptr);
        dc.Attach(CreateCompatibleDC(screen));
        // Made from the screen's context, since a bitmap compatible with a fresh memory context
        // would be monochrome and colours could not be read back.
        bitmap = CreateCompatibleBitmap(screen, 200, 50);
        old = SelectObject(dc.m_hDC, bitmap);
    }
    // The order matters: the bitmap is deselected before it is deleted, and the context is
    // detached from the CDC so that it is deleted only once.
    ~MemoryDC() {
        SelectObject(dc.m_hDC, old);
        DeleteObject(bitmap);
        ::win::DeleteDC(dc.Detach());
        ReleaseDC(nullptr, screen);
    }
    HDC screen;
    CDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

TEST(DockingPaintManager, CaptionAndTabHeights) {
    struct Case {
        int blank;
        int caption;
        int tabs;
    };
    // The caption height is the blank's height, at least 13, plus the margin of 5: 11 gives 13 + 5
    // = 18 and 16 gives 21. The tabs stay at 24 for the three smaller blanks and reach 26 for 16.
    const Case cases[] = {{11, 18, 24}, {12, 18, 24}, {16, 21, 26}, {8, 18, 24}};
    for (const Case& c : cases) {
        EXPECT_EQ(STKDockingCaptionHeight(c.blank, 5), c.caption) << c.blank;
        EXPECT_EQ(STKDockingTabsHeight(c.blank), c.tabs) << c.blank;
    }
    // The caption fonts: the measured blank decides, a small vertical
    // font grows to -11.
    uitest::Screen screen;
    CSTKDockingPaneDefaultTheme theme;
    for (const LONG height : {-8L, -13L, -20L}) {
        LOGFONT lf{};
        lf.lfHeight = height;
        theme.SetCaptionFontIndirect(&lf, FALSE);
        // The call writes back into the caller's structure: -8 comes back as -11, while -13 and
        // -20 are kept. The escapement of 2700 is in tenths of a degree, the turned font for
        // vertical captions.
        EXPECT_EQ(lf.lfHeight, height >= -10 ? -11 : height);
        EXPECT_EQ(lf.lfEscapement, 2700);
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, theme.m_fntCaption.m_hObject);
        SIZE blank{};
        GetTextExtentPoint32(dc, " ", 1, &blank);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        // The expected height comes from measuring a blank in the theme's own font, because the
        // size the system really picks can differ from the one asked for.
        EXPECT_EQ(theme.m_nCaptionHeight, std::max(13, static_cast<int>(blank.cy)) + 5) << height;
        EXPECT_FALSE(theme.m_bUseStandardFont);
    }
    // NULL keeps the fonts and the height.
    const int before = theme.m_nCaptionHeight;
    theme.SetCaptionFontIndirect(nullptr, TRUE);
    EXPECT_EQ(theme.m_nCaptionHeight, before);
    EXPECT_TRUE(theme.m_bUseStandardFont);
}

// GetColor takes either a table index or a plain colour. Index 62 is looked up, while 63 and
// 0x00FF00 come back unchanged as colours.
TEST(DockingPaintManager, ColourLookups) {
    uitest::Screen screen;
    CSTKDockingPaneDefaultTheme theme;
    theme.RefreshMetrics();
    const int indices[] = {62, 15};
    const COLORREF colours[] = {RGB(1, 2, 3), RGB(4, 5, 6)};
    theme.SetColors(2, indices, colours);
    struct Case {
        int index;
        COLORREF expect;
    };
    const Case cases[] = {{63, 63}, {62, RGB(1, 2, 3)}, {15, RGB(4, 5, 6)}, {0x00FF00, 0x00FF00}};
    for (const Case& c : cases)
        EXPECT_EQ(theme.GetColor(c.index), c.expect) << c.index;
    // RefreshMetrics takes the table afresh.
    theme.RefreshMetrics();
    // The override for entry 15 is gone, and the value is the colour manager's again.
    EXPECT_EQ(theme.GetColor(15), CSTKColorManager::Instance().GetColor(15));
}

TEST(DockingPaintManager, CaptionButtonsRightToLeft) {
    DockHost host;
    CSTKDockingPane* pane = host.pane(1, "A", stkDockLeft);
    auto* group = static_cast<CSTKDockingPaneTabbedContainer*>(pane->GetContainer());
    RecordingTheme theme;
    theme.RefreshMetrics();
    MemoryDC memory;
    struct Case {
        DWORD options;
        std::vector<std::pair<LONG, LONG>> spans;
        LONG right;
    };
    // Buttons are 14 wide with a gap of 2, placed from the right edge inwards. The first spans 86
    // to 100, the next ends at 84 and starts at 70, and the space left for the title then ends at
    // 68. With no button the edge stays at 100.
    const Case cases[] = {
        {stkPaneHasMenuButton, {{86, 100}, {70, 84}}, 68},
        {0, {{86, 100}}, 84},
        {stkPaneNoCloseable, {}, 100},
    };
    for (const Case& c : cases) {
        // The pin stays out of these rows.
        pane->SetOptions(c.options | stkPaneNoHideable);
        // DrawCaptionButtons shortens this rectangle, so every row needs a new one.
        RECT rc{0, 0, 100, 20};
        theme.DrawCaptionButtons(&memory.dc, group->m_captionButtons, rc, RGB(0, 0, 0), 14, 2, FALSE);
        std::vector<std::pair<LONG, LONG>> spans;
        for (CSTKDockingPaneCaptionButton* button : group->m_captionButtons)
            if (button->IsVisible())
                spans.emplace_back(button->GetRect().left, button->GetRect().right);
        EXPECT_EQ(spans, c.spans) << c.options;
        EXPECT_EQ(rc.right, c.right) << c.options;
    }
    // Without user actions every button is drawn in entry 17.
    pane->SetOptions(stkPaneHasMenuButton | stkPaneNoHideable);
    pane->SetEnabled(stkPaneEnableClient);
    // Drops the colours recorded by the rows above; the two expected entries belong to the close
    // and menu buttons.
    theme.colours.clear();
    RECT rc{0, 0, 100, 20};
    theme.DrawCaptionButtons(&memory.dc, group->m_captionButtons, rc, RGB(0, 0, 0), 14, 2, FALSE);
    EXPECT_EQ(theme.colours, (std::vector<COLORREF>{theme.GetColor(17), theme.GetColor(17)}));
}

// The manager reports the theme number it was given, and AdjustClientRect moves the top of the
// client area down by the caption height. With stkPaneNoCaption the top does not move.
TEST(DockingPaintManager, ThemeNumberIsKeptAndCaptionMeasured) {
    DockHost host;
    host.manager.SetTheme(9);
    EXPECT_EQ(host.manager.GetCurrentTheme(), 9);
    EXPECT_EQ(host.manager.m_nDockingContextStickerStyle, 1);
    CSTKDockingPane* pane = host.pane(1, "A", stkDockLeft);
    auto* group = static_cast<CSTKDockingPaneTabbedContainer*>(pane->GetContainer());
    CSTKDockingPanePaintManager* painter = host.manager.GetPaintManager();
    RECT rc{0, 0, 200, 300};
    painter->AdjustClientRect(group, rc, FALSE);
    // Theme 9 keeps no caption margins: the caption band is the whole strip.
    EXPECT_EQ(rc.top, painter->m_nCaptionHeight);
    pane->SetOptions(stkPaneNoCaption);
    RECT bare{0, 0, 200, 300};
    painter->AdjustClientRect(group, bare, FALSE);
    EXPECT_EQ(bare.top, 0);
    EXPECT_GE(painter->m_nTabsHeight, 24);
}

}  // namespace

namespace {

TEST(DockingPaintManager, ButtonFramesByStyle) {
    DockHost host;
    CSTKDockingPane* pane = host.pane(1, "A", stkDockLeft);
    auto* group = static_cast<CSTKDockingPaneTabbedContainer*>(pane->GetContainer());
    CSTKDockingPaneCaptionButton* close = group->m_captionButtons[0];
    ASSERT_EQ(close->GetID(), STK_IDS_DOCKINGPANE_CLOSE);
    CSTKDockingPaneDefaultTheme theme;
    theme.RefreshMetrics();
    // Three clearly different colours make each entry recognisable in a pixel: 31 fills a hot
    // button, 33 a pressed one, and 32 is the frame around either.
    const int indices[] = {31, 32, 33};
    const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200)};
    theme.SetColors(3, indices, colours);
    MemoryDC memory;
    struct Case {
        int style;
        BOOL pressed;
        BOOL hot;
        COLORREF corner;  // the pixel just inside the frame
    };
    const COLORREF background = RGB(1, 2, 3);
    const Case cases[] = {
        {2, FALSE, TRUE, RGB(200, 0, 0)}, {2, TRUE, FALSE, RGB(0, 0, 200)},
        {2, TRUE, TRUE, RGB(0, 0, 200)},                                // pressed is drawn over hot
        {2, FALSE, FALSE, background},    {7, TRUE, TRUE, background},  // unknown styles draw no frame
        {-1, TRUE, TRUE, background},
    };
    for (const Case& c : cases) {
        const RECT all{0, 0, 40, 40};
        // Wipes the previous row's button, so that a style without a frame really shows the
        // background.
        memory.dc.FillSolidRect(&all, background);
        close->SetRect(RECT{10, 10, 24, 24});
        close->m_bPressed = c.pressed;
        close->m_bSelected = c.hot;
        theme.m_nCaptionButtonStyle = c.style;
        theme.DrawCaptionButton(&memory.dc, close, RGB(0, 0, 0));
        // The button starts at (10, 10), so that pixel lies on the frame and (11, 11) is the first
        // one inside it.
        EXPECT_EQ(memory.dc.GetPixel(11, 11), c.corner) << c.style << " " << c.pressed << c.hot;
        EXPECT_EQ(memory.dc.GetPixel(10, 10), c.corner == background ? background : RGB(0, 200, 0)) << c.style;
    }
}

// A stand-in visual style: a handle per class, and what it was asked.
struct StyledPart {
    std::string cls;
    int part, state;
};
// Global because styleDraw is installed as a plain function and cannot carry a list of its own.
std::vector<StyledPart> styled;
const char* const kStyleClasses[] = {"EXPLORERBAR", "BUTTON", "TOOLBAR", "WINDOW"};
// The handle is the class's position plus 1, so that EXPLORERBAR becomes 1 and no valid class gets
// the null handle, which means that there is no style.
HTHEME styleOpen(HWND, const char* cls) {
    for (std::uintptr_t i = 0; i < 4; ++i)
        if (std::string(cls) == kStyleClasses[i])
            return reinterpret_cast<HTHEME>(i + 1);
    return nullptr;
}
// Takes the 1 off again to get back the class name, so it depends on receiving a handle that
// styleOpen gave out.
HRESULT styleDraw(HTHEME theme, HDC, int part, int state, const RECT*, const RECT*) {
    styled.push_back(StyledPart{kStyleClasses[reinterpret_cast<std::uintptr_t>(theme) - 1], part, state});
    return 0;
}

// The stand-in style in place of the system's while it lives.
struct StandInStyle {
    StandInStyle() {
        fake.add("uxtheme.dll", "OpenThemeData", &styleOpen);
        fake.add("uxtheme.dll", "DrawThemeBackground", &styleDraw);
        fake.add("uxtheme.dll");
    }
    tk::FakeLibraries fake;
};

// Caption button styles 3 to 6 ask the visual style for their parts: the
// explorer bar's close and pin (pinned or not), the push button and the
// tool-bar button (no frame when neither hot nor pressed), the window's
// small close button by the owner's activity; without a style they draw as
// style 1.
TEST(DockingPaintManager, CaptionButtonStylesOfTheVisualStyle) {
    // The same button is drawn first by a theme made without any visual style, then by one made
    // with the fake in place.
    DockHost host;
    CSTKDockingPane* pane = host.pane(1, "A", stkDockLeft);
    auto* group = static_cast<CSTKDockingPaneTabbedContainer*>(pane->GetContainer());
    CSTKDockingPaneCaptionButton* close = group->m_captionButtons[0];
    CSTKDockingPaneCaptionButton* pin = nullptr;
    for (CSTKDockingPaneCaptionButton* b : group->m_captionButtons)
        if (b->GetID() == STK_IDS_DOCKINGPANE_AUTOHIDE)
            pin = b;
    ASSERT_TRUE(close && pin);
    MemoryDC memory;
    struct Case {
        const char* what;
        int style;
        CSTKDockingPaneCaptionButton* button;
        BOOL pressed, hot;
        DWORD pinState;
        const char* cls;  // null: the style draws nothing
        int part, state;
    };
    // Pressed wins over hot: the close button with both set asks for state 3, with hot alone for
    // 2. For the pin the state also depends on pinState, where 0x02 means pinned: idle and pinned
    // is 1, hot and not pinned is 5.
    const Case cases[] = {
        {"explorer close, pressed", 3, close, TRUE, TRUE, 0, "EXPLORERBAR", 2, 3},
        {"explorer close, hot", 3, close, FALSE, TRUE, 0, "EXPLORERBAR", 2, 2},
        {"explorer pin, pinned", 3, pin, FALSE, FALSE, 0x02, "EXPLORERBAR", 3, 1},
        {"explorer pin, not pinned, hot", 3, pin, FALSE, TRUE, 0, "EXPLORERBAR", 3, 5},
        {"push button, pressed", 4, close, TRUE, TRUE, 0, "BUTTON", 1, 3},
        {"push button, idle", 4, close, FALSE, FALSE, 0, nullptr, 0, 0},
        {"tool bar, hot", 5, close, FALSE, TRUE, 0, "TOOLBAR", 1, 2},
        {"window close, hot", 6, close, FALSE, TRUE, 0, "WINDOW", 19, 2},
        {"window style, a pin is style 1", 6, pin, FALSE, TRUE, 0, nullptr, 0, 0},
    };
    // No style open: style 1's raised frame when hot.
    CSTKDockingPaneDefaultTheme classic;
    classic.RefreshMetrics();
    const COLORREF background = RGB(1, 2, 3);
    const RECT all{0, 0, 40, 40};
    memory.dc.FillSolidRect(&all, background);
    close->SetRect(RECT{10, 10, 24, 24});
    close->m_bPressed = FALSE;
    close->m_bSelected = TRUE;
    // Style 3 wants the explorer bar, but none can be opened here. The frame pixel in entry 20
    // shows the fallback to style 1, and the empty list shows that no style was asked to draw.
    classic.m_nCaptionButtonStyle = 3;
    styled.clear();
    classic.DrawCaptionButton(&memory.dc, close, RGB(0, 0, 0));
    EXPECT_TRUE(styled.empty());
    EXPECT_EQ(memory.dc.GetPixel(10, 10), classic.GetColor(20));
    StandInStyle style;
    // Created and refreshed after the fake is installed, so that the theme opens its classes
    // through styleOpen.
    CSTKDockingPaneDefaultTheme theme;
    theme.RefreshMetrics();
    for (const Case& c : cases) {
        c.button->SetRect(RECT{10, 10, 24, 24});
        c.button->m_bPressed = c.pressed;
        c.button->m_bSelected = c.hot;
        c.button->m_dwState = c.pinState;
        theme.m_nCaptionButtonStyle = c.style;
        styled.clear();
        theme.DrawCaptionButton(&memory.dc, c.button, RGB(0, 0, 0));
        // Two different reasons lead here: the idle push button has no frame at all, and the pin
        // in style 6 is drawn without the visual style.
        if (!c.cls) {
            EXPECT_TRUE(styled.empty()) << c.what;
            continue;
        }
        // Exactly one part must be drawn; the check also stops the test before styled[0] is read
        // from an empty list.
        ASSERT_EQ(styled.size(), 1u) << c.what;
        EXPECT_EQ(styled[0].cls, c.cls) << c.what;
        EXPECT_EQ(styled[0].part, c.part) << c.what;
        EXPECT_EQ(styled[0].state, c.state) << c.what;
    }
}

// The native docking theme with a visual style: a docked caption is the
// style's small caption from the container's origin, a floating frame its
// small frame on three sides and its small caption on top, active or not;
// without the style it asks for nothing (the Office look).
TEST(DockingPaintManager, TheNativeThemeDrawsTheStylesCaptionsAndFrames) {
    // Needs both a docked group and a floating frame, so one pane stays docked and the other is
    // floated before anything is drawn.
    DockHost host;
    CSTKDockingPane* a = host.pane(1, "A", stkDockLeft);
    auto* group = static_cast<CSTKDockingPaneTabbedContainer*>(a->GetContainer());
    CSTKDockingPane* b = host.pane(2, "B", stkDockRight);
    CSTKDockingPaneMiniWnd* frame = host.manager.FloatPane(b, RECT{100, 100, 400, 300});
    ASSERT_TRUE(group && frame);
    MemoryDC memory;
    // Taller than the 50 rows of the bitmap, which does no harm here because the recorded calls
    // are judged and not the pixels.
    const RECT rc{0, 0, 160, 120};
    {
        // The scope ends this theme before the fake style is installed; it draws both the caption
        // and the frame without a single call to the style.
        CSTKDockingPaneNativeXPTheme classic;
        classic.RefreshMetrics();
        styled.clear();
        classic.DrawCaption(&memory.dc, group, rc);
        classic.DrawFloatingFrame(&memory.dc, frame, rc);
        EXPECT_TRUE(styled.empty());
    }
    StandInStyle style;
    CSTKDockingPaneNativeXPTheme theme;
    theme.RefreshMetrics();
    styled.clear();
    theme.DrawCaption(&memory.dc, group, rc);
    ASSERT_FALSE(styled.empty());
    EXPECT_EQ(styled[0].cls, "WINDOW");
    EXPECT_EQ(styled[0].part, 2);
    // State 1 requires an active group and a theme that highlights active captions; otherwise the
    // state is 2. The first recorded call is the caption itself, with the buttons after it.
    EXPECT_EQ(styled[0].state, group->IsActive() && theme.m_bHighlightActiveCaption ? 1 : 2);
    // The close and pin buttons are the explorer bar's.
    for (size_t i = 1; i < styled.size(); ++i)
        EXPECT_EQ(styled[i].cls, "EXPLORERBAR") << i;
    styled.clear();
    theme.DrawFloatingFrame(&memory.dc, frame, rc);
    ASSERT_GE(styled.size(), 4u);
    const int state = frame->IsActive() && theme.m_bHighlightActiveCaption ? 1 : 2;
    // The order is part of the check: the three frame sides come first and the caption last.
    // Further calls may follow and are not examined.
    const int parts[] = {10, 11, 12, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(styled[i].cls, "WINDOW") << i;
        EXPECT_EQ(styled[i].part, parts[i]) << i;
        EXPECT_EQ(styled[i].state, state) << i;
    }
}

// A fixed setting such as 3 or 5 is returned whatever the flag says. The default setting gives no
// theme when Luna colours are disabled and otherwise the colour manager's current one, while the
// automatic setting takes the detected theme even with the flag set.
TEST(DockingPaintManager, SystemThemeResolution) {
    uitest::Screen screen;
    CSTKDockingPaneDefaultTheme theme;
    CSTKColorManager& colours = CSTKColorManager::Instance();
    // The colour manager is a single shared instance, so the flag is saved here and put back at
    // the end; otherwise the last row's value would leak into later tests.
    const BOOL disabled = colours.m_bDisableLunaColors;
    struct Case {
        int setting;
        BOOL disableLuna;
        int expect;
    };
    const Case cases[] = {
        {3, FALSE, 3},
        {5, TRUE, 5},
        {stkSystemThemeDefault, TRUE, stkSystemThemeNone},
        {stkSystemThemeDefault, FALSE, colours.GetCurrentSystemTheme()},
        {stkSystemThemeAuto, TRUE, colours.GetDetectedSystemTheme()},
    };
    for (const Case& c : cases) {
        colours.m_bDisableLunaColors = c.disableLuna;
        theme.m_nSystemTheme = c.setting;
        EXPECT_EQ(theme.GetCurrentSystemTheme(), c.expect) << c.setting;
    }
    colours.m_bDisableLunaColors = disabled;
}

}  // namespace
