// The tab shapes and palettes: geometry of each shape, the Office 2003
// palettes under a forced visual style, and pixel probes of the drawings.
#include "toolkit/dockingpane/tabs/TabPaintManager.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/uitest/Screen.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/theme/Office2007Images.h"
#include "toolkit/dockingpane/tabs/TabManager.h"
#include "toolkit/dockingpane/tabs/TabStripWindow.h"
#include "toolkit/common/ImageSetArt.h"
#include "toolkit/dockingpane/tabs/TabFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <string>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

// A strip whose focus a test sets.
class FocusStrip : public CSTKTabStripWindow {
public:
    // Replaces the real focus query, as the strip has no window that could hold the focus.
    BOOL HasFocus() const override { return focus ? TRUE : FALSE; }
    bool focus = false;
};

// A window-less strip drawn into a memory bitmap.
struct ShapeStrip {
    // A colour of -1 keeps the palette that comes with the shape. The shape has to be set before
    // the colour, because installing a shape also installs its default palette and would undo an
    // earlier choice. The strip ends up with three tabs, the middle one selected.
    explicit ShapeStrip(int appearance, int color = -1, RECT rc = RECT{0, 0, 300, 80}, int position = 0) : rect(rc) {
        CSTKTabPaintManager* painter = strip.GetPaintManager();
        painter->SetPosition(position);
        painter->SetAppearance(appearance);
        if (color >= 0)
            painter->SetColor(color);
        for (const char* caption : {"One", "Two", "Three"})
            strip.InsertItem(-1)->SetCaption(caption);
        strip.SetStripRect(rc);
        strip.SetCurSel(1);
    }
    ~ShapeStrip() {
        if (hdc) {
            // The context is deleted before the bitmap, which is still selected into it.
            DeleteDC(hdc);
            DeleteObject(bitmap);
        }
    }
    CSTKTabPaintManager* painter() { return strip.GetPaintManager(); }
    // Creates the context and bitmap on the first call and reuses them afterwards, so a test can
    // change the strip and paint again. The green fill wipes the previous drawing and makes any
    // pixel the strip leaves out easy to tell.
    void paint() {
        if (!hdc) {
            HDC screen = GetDC(nullptr);
            hdc = CreateCompatibleDC(screen);
            // Made compatible with the screen, since a bitmap matched to a fresh memory context
            // would be monochrome. Its size is taken from right and bottom, so the rectangle is
            // expected to start at (0, 0).
            bitmap = CreateCompatibleBitmap(screen, rect.right, rect.bottom);
            SelectObject(hdc, bitmap);
            ReleaseDC(nullptr, screen);
        }
        CDC::FromHandle(hdc)->FillSolidRect(&rect, RGB(0, 255, 0));
        strip.Paint(hdc);
    }
    // Needs an earlier paint(), as there is no context to read from before it.
    COLORREF at(int x, int y) const { return GetPixel(hdc, x, y); }
    const RECT& item(int i) { return strip.GetItem(i)->GetRect(); }

    RECT rect;
    FocusStrip strip;
    HDC hdc = nullptr;
    HBITMAP bitmap = nullptr;
};

// Forces a visual style (and the painter switch) for one test.
struct ForcedStyle {
    // Must be constructed before the painters under test, so that their palettes read the colours
    // of the forced style. The refresh is what makes the new style take effect, and the destructor
    // repeats it after putting the old value back.
    explicit ForcedStyle(int style) {
        CSTKColorManager& colors = CSTKColorManager::Instance();
        saved = colors.m_nForcedSystemTheme;
        colors.m_nForcedSystemTheme = style;
        colors.RefreshColors();
    }
    ~ForcedStyle() {
        CSTKColorManager::Instance().m_nForcedSystemTheme = saved;
        CSTKColorManager::Instance().RefreshColors();
    }
    int saved;
};

// Goes through the toolkit's colour table, which also holds entries of its own, such as 36, beside
// the system colours.
COLORREF sys(int index) { return CSTKColorManager::Instance().GetColor(static_cast<COLORREF>(index)); }

// The palette numbers are single bits, and a shape's supported value is their sum: 13 is 1 + 4 +
// 8, 21 is 1 + 4 + 16 and 31 is everything up to 16. In each row the default palette is one of the
// supported bits.
TEST(TabShapes, NumbersInstallTheirShapeAndItsDefaultPalette) {
    uitest::Screen screen;
    struct Case {
        int appearance;
        bool (*is)(CSTKTabPaintManager::CAppearanceSet*);
        int defaultColor;
        int supported;
    };
    using P = CSTKTabPaintManager;
// A lambda without captures converts to a plain function pointer, which lets each table row carry
// its own type check.
#define SHAPE(T) [](P::CAppearanceSet* s) { return dynamic_cast<P::T*>(s) != nullptr; }
    const Case cases[] = {
        {0, SHAPE(CAppearanceSetPropertyPage), 1, 13},
        {1, SHAPE(CAppearanceSetPropertyPageSelected), 1, 13},
        {2, SHAPE(CAppearanceSetPropertyPageFlat), 1, 7},
        {3, SHAPE(CAppearanceSetPropertyPage2003), 4, 21},
        {4, SHAPE(CAppearanceSetStateButtons), 2, 31},
        {5, SHAPE(CAppearanceSetVisualStudio), 2, 7},
        {6, SHAPE(CAppearanceSetFlat), 2, 7},
        {7, SHAPE(CAppearanceSetExcel), 2, 7},
        {8, SHAPE(CAppearanceSetVisio), 1, 5},
        {9, SHAPE(CAppearanceSetVisualStudio2005), 4, 21},
        {10, SHAPE(CAppearanceSetPropertyPage2007), 32, 32},
    };
#undef SHAPE
    CSTKTabPaintManager painter;
    for (const Case& c : cases) {
        // Puts a known palette in place before each shape, so that one left over from the previous
        // row cannot pass for the new default.
        painter.SetColor(4);
        painter.SetAppearance(c.appearance);
        EXPECT_TRUE(c.is(painter.GetAppearanceSet())) << c.appearance;
        // The shape's own palette replaces the one chosen before.
        EXPECT_EQ(painter.GetColor(), c.defaultColor) << c.appearance;
        EXPECT_EQ(painter.GetAppearanceSet()->GetSupportedColorSets(), c.supported) << c.appearance;
    }
    struct Palette {
        int number;
        bool (*is)(CSTKTabPaintManager::CColorSet*);
    };
#define PALETTE(T) [](P::CColorSet* s) { return dynamic_cast<P::T*>(s) != nullptr; }
    const Palette palettes[] = {
        {1, PALETTE(CColorSetDefault)}, {2, PALETTE(CColorSetVisualStudio)}, {4, PALETTE(CColorSetOffice2003)},
        {8, PALETTE(CColorSetWinXP)},   {16, PALETTE(CColorSetWhidbey)},     {32, PALETTE(CColorSetOffice2007)},
        {3, PALETTE(CColorSetDefault)},
    };
#undef PALETTE
    // The painter still has shape 10 here, which lists only palette 32 as supported, yet each
    // number installs its palette. The supported value is therefore information for callers, not a
    // filter inside SetColor. The number 3 combines two bits, matches no palette and gives the
    // default.
    for (const Palette& p : palettes) {
        painter.SetColor(p.number);
        EXPECT_TRUE(p.is(painter.GetColorSet())) << p.number;
    }
}

// The height of a line of text in the painter's normal font.
int textHeight(CSTKTabPaintManager& painter) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, painter.GetFont(FALSE)->GetSafeHandle());
    SIZE size{};
    GetTextExtentPoint32(screen, " ", 1, &size);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return size.cy;
}

// The expected height is max(text + 3, 18): text 13 high gives 16 and is raised to 18, text 16
// high gives 19.
TEST(TabShapes, ButtonHeightFollowsTheFont) {
    uitest::Screen screen;
    // Three pixels more than a line of text, at least 18: text 13 high
    // (the usual icon-title font) gives 18, taller text grows the row.
    // Cell heights are given, and the text height this system's
    // rasteriser makes of them is measured.
    bool sawThirteen = false;
    int tallest = 0;
    for (LONG cell : {8L, 13L, 14L, 17L, 24L}) {
        CSTKTabPaintManager painter;
        LOGFONT lf{};
        // A positive height asks for a cell height, which includes the internal leading, and so is
        // closest to the text height measured below.
        lf.lfHeight = cell;
        painter.SetFontIndirect(&lf);
        // The button height is a stored metric, so it has to be worked out again after the font
        // has changed.
        painter.GetAppearanceSet()->RefreshMetrics();
        const int text = textHeight(painter);
        sawThirteen |= text == 13;
        tallest = std::max(tallest, text);
        EXPECT_EQ(painter.GetAppearanceSet()->m_nButtonHeight, std::max(text + 3, 18)) << cell;
        if (text == 13)
            EXPECT_EQ(painter.GetAppearanceSet()->m_nButtonHeight, 18);
    }
    // Guards against a run that proves too little: at least one font must hit the usual height of
    // 13, and one must exceed 15, the last height at which the minimum of 18 still decides.
    EXPECT_TRUE(sawThirteen);
    EXPECT_GT(tallest, 15) << "a font tall enough to grow the row";
}

TEST(TabShapes, HeaderGeometry) {
    uitest::Screen screen;
    // Two rows of 20 overlapping by two pixels, plus the shape's margins.
    {
        ShapeStrip s(6);
        CSTKTabPaintManager::CAppearanceSet* set = s.painter()->GetAppearanceSet();
        set->m_nButtonHeight = 20;
        s.strip.GetRowIndexer()->SetRowCount(2);
        // Two rows of 20 sharing two pixels make 38, and the margins add 2 and 0, so the header is
        // 40 high.
        EXPECT_EQ(set->GetHeaderHeight(&s.strip), 38 + 2 + 0);
    }
    struct Case {
        int appearance;
        int buttonHeight;
        int firstLeft;
    };
    // The first tab starts after a margin of 2 plus the room its slanted left side needs. At a
    // button height of 22 that is 22 for the 2003 page, giving 24, but only 11 for the 2005 page,
    // giving 13.
    const Case cases[] = {
        {7, 18, 2 + 9},   // sheet tabs: half a button height in
        {7, 22, 2 + 11},  //
        {3, 22, 24},      // 2003 page: the whole slant fits
        {9, 22, 2 + 11},  // 2005 page: half the slant
        {6, 22, 2},       // flat: only the margin
    };
    for (const Case& c : cases) {
        ShapeStrip s(c.appearance);
        // The height is written directly into the shape, and only the Reposition that follows
        // turns it into new tab rectangles.
        s.painter()->GetAppearanceSet()->m_nButtonHeight = c.buttonHeight;
        s.strip.Reposition();
        EXPECT_EQ(s.item(0).left, c.firstLeft) << c.appearance << " " << c.buttonHeight;
    }
}

// Bars up to and including the selected one are stacked above the client, the rest below it. With
// three bars and bar 0 selected, one lies above and two below; with bar 2 selected, all three lie
// above.
TEST(TabShapes, StackedBarsLeaveTheClientBetweenThem) {
    uitest::Screen screen;
    struct Case {
        int count;
        int selected;
    };
    for (const Case& c : {Case{3, 2}, Case{3, 0}, Case{1, 0}}) {
        ShapeStrip s(8, -1, RECT{0, 0, 200, 200});
        // Removes from the end, so the indices of the remaining bars stay the same.
        while (s.strip.GetItemCount() > c.count)
            s.strip.DeleteItem(s.strip.GetItemCount() - 1);
        s.strip.SetCurSel(c.selected);
        s.strip.Reposition();
        const RECT client = s.strip.GetClientRect();
        for (int i = 0; i < c.count; ++i) {
            const RECT& bar = s.item(i);
            EXPECT_EQ(bar.right - bar.left, 199) << i;
            if (i <= c.selected)
                EXPECT_LE(bar.bottom, client.top) << c.count << " " << c.selected << " bar " << i;
            else
                EXPECT_GE(bar.top, client.bottom) << c.count << " " << c.selected << " bar " << i;
        }
        EXPECT_GT(client.bottom, client.top);
        // If the last bar is selected nothing is stacked underneath, and the client must reach to
        // within two pixels of the strip's bottom at 200.
        if (c.selected == c.count - 1)
            EXPECT_GE(client.bottom, 198) << "no bars below the client";
    }
}

// The growth is in the drawing only: the item rectangle stays the same, and the edges are looked
// for two pixels outside it. They can show there only if the selected tab is drawn after its
// neighbours.
TEST(TabShapes, PropertyPageSelectedTabGrowsAndJoinsTheClientInRowZero) {
    uitest::Screen screen;
    ShapeStrip s(0);
    s.paint();
    const RECT sel = s.item(1);
    const RECT other = s.item(2);
    const COLORREF light = sys(COLOR_3DHIGHLIGHT);
    const COLORREF face = sys(COLOR_3DFACE);
    // The selected tab's light edges lie two pixels outside its rectangle.
    EXPECT_EQ(s.at(sel.left - 2, sel.top + 4), light);
    EXPECT_EQ(s.at((sel.left + sel.right) / 2, sel.top - 2), light);
    EXPECT_EQ(s.at((other.left + other.right) / 2, other.top), light);
    // Its bottom line is its own fill, over the client frame's light line;
    // a neighbour leaves the frame line.
    EXPECT_EQ(s.at((sel.left + sel.right) / 2, sel.bottom - 1), face);
    EXPECT_EQ(s.at((other.left + other.right) / 2, other.bottom - 1), light);
}

// CLR_NONE in the table marks a colour that is not fixed: the selected one is then taken from the
// system or toolkit colours, and the other two are not checked. With palettes disabled the silver
// style must not show through at all.
TEST(TabShapes, Office2003PalettesFollowTheStyle) {
    uitest::Screen screen;
    struct Case {
        int style;
        bool disable;
        COLORREF selected;
        COLORREF normal;
        COLORREF outline;
    };
    const Case cases[] = {
        {stkSystemThemeSilver, false, RGB(255, 194, 115), RGB(217, 217, 230), RGB(118, 116, 146)},
        {stkSystemThemeBlue, false, RGB(255, 194, 115), RGB(162, 192, 246), RGB(0, 53, 154)},
        {stkSystemThemeOlive, false, RGB(255, 194, 115), RGB(208, 222, 170), RGB(96, 119, 107)},
        {stkSystemThemeSilver, true, CLR_NONE, CLR_NONE, CLR_NONE},  // selected: the 3D face
        {stkSystemThemeNone, false, CLR_NONE, CLR_NONE, CLR_NONE},   // selected: toolkit colour 36
    };
    for (const Case& c : cases) {
        ForcedStyle style(c.style);
        ShapeStrip s(3);
        s.painter()->m_bDisableThemePalettes = c.disable ? TRUE : FALSE;
        // Installs the palette again after the switch has been set, because the constructor
        // already built one without it.
        s.painter()->SetColor(4);
        s.strip.Reposition();
        s.paint();
        auto* colors = s.painter()->GetColorSet();
        // Three sources in order: the fixed colour of the style, the 3D face if theme palettes are
        // disabled, and toolkit colour 36 if no style is active.
        const COLORREF selected = c.selected != CLR_NONE ? c.selected : c.disable ? sys(COLOR_3DFACE) : sys(36);
        EXPECT_EQ(colors->GetItemColor(s.strip.GetItem(1)), selected) << c.style;
        if (c.normal != CLR_NONE)
            EXPECT_EQ(colors->GetItemColor(s.strip.GetItem(0)), c.normal) << c.style;
        // Probes: the selected 2003 tab's joining line is its fill colour;
        // an unselected tab's top outline is the page border.
        const RECT sel = s.item(1);
        EXPECT_EQ(s.at((sel.left + sel.right) / 2, sel.bottom - 1), selected) << c.style;
        if (c.outline != CLR_NONE) {
            const RECT other = s.item(2);
            EXPECT_EQ(s.at((other.left + other.right) / 2, other.top), c.outline) << c.style;
        }
    }
}

// Under a style with its own colours, palettes 4 and 16 must give the same picture. Two strips
// that differ only in the palette are painted and each pixel is compared, for three shapes.
TEST(TabShapes, WhidbeyWithStyleColoursDrawsLikeOffice2003) {
    uitest::Screen screen;
    ForcedStyle style(stkSystemThemeSilver);
    for (int appearance : {3, 6, 9}) {
        ShapeStrip a(appearance, 4);
        ShapeStrip b(appearance, 16);
        a.paint();
        b.paint();
        // Counts the differing pixels and asserts once, so a mismatch gives one figure per shape
        // instead of thousands of messages.
        int differ = 0;
        for (int y = 0; y < a.rect.bottom; ++y)
            for (int x = 0; x < a.rect.right; ++x)
                differ += a.at(x, y) != b.at(x, y);
        EXPECT_EQ(differ, 0) << appearance;
    }
}

// A custom frame border is passed on to the first three of the six edge colours, for selected and
// normal sheets alike. The last three stay at CLR_NONE, meaning no colour.
TEST(TabShapes, SheetEdgesTakeACustomFrameBorder) {
    uitest::Screen screen;
    ForcedStyle style(stkSystemThemeBlue);
    CSTKTabPaintManager painter;
    painter.SetAppearance(7);
    painter.SetColor(4);
    CSTKTabPaintManager::CColorSet* colors = painter.GetColorSet();
    colors->m_clrFrameBorder.SetCustomValue(RGB(1, 2, 3));
    // The edge colours are derived from the frame border, so they follow a custom value only after
    // this refresh.
    colors->RefreshMetrics();
    for (int i = 0; i < 6; ++i) {
        const COLORREF expect = i < 3 ? RGB(1, 2, 3) : CLR_NONE;
        EXPECT_EQ(colors->m_csSheetSelectedEdges[i].GetColor(), expect) << i;
        EXPECT_EQ(colors->m_csSheetNormalEdges[i].GetColor(), expect) << i;
    }
}

// Inverting swaps the two ends of the gradient, so the outermost row shows the lighter colour in
// place of the darker one. The flag is set on the finished strip just before painting, without
// choosing the palette again.
TEST(TabShapes, HeaderGradientRunsOutwardToClient) {
    uitest::Screen screen;
    ForcedStyle style(stkSystemThemeBlue);
    for (bool invert : {false, true}) {
        ShapeStrip s(6, 4);
        s.painter()->m_bInvertGradient = invert ? TRUE : FALSE;
        s.paint();
        // The header's first row (outer side) above the tabs' margin.
        const COLORREF outer = s.at(290, 0);
        const COLORREF expect = invert ? RGB(252, 253, 254) : RGB(196, 218, 250);
        EXPECT_EQ(outer, expect) << invert;
    }
}

// A dark left edge and a light right edge make the frame look sunken. Inside, two neighbouring
// pixels must differ and each be one of the two face colours, which leaves open the phase in which
// the pattern starts.
TEST(TabShapes, DefaultStateButtonIsACheckerboardInASunkenFrame) {
    uitest::Screen screen;
    ShapeStrip s(4, 1);
    s.paint();
    const RECT sel = s.item(1);
    EXPECT_EQ(s.at(sel.left, sel.top + 3), sys(COLOR_BTNSHADOW));
    EXPECT_EQ(s.at(sel.right - 1, sel.top + 3), sys(COLOR_3DHIGHLIGHT));
    const COLORREF a = s.at(sel.left + 4, sel.top + 4);
    const COLORREF b = s.at(sel.left + 5, sel.top + 4);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a == sys(COLOR_3DFACE) || a == sys(COLOR_3DHIGHLIGHT));
    EXPECT_TRUE(b == sys(COLOR_3DFACE) || b == sys(COLOR_3DHIGHLIGHT));
}

TEST(TabShapes, FlatPageCornersKeepTheHeader) {
    uitest::Screen screen;
    ShapeStrip s(2, 1);
    // Both ends of the header gradient get the same colour, so the header is one flat tone and the
    // corner pixel has a single expected value.
    s.strip.GetPaintManager()->GetColorSet()->m_clrHeaderFace.clrLight.SetCustomValue(RGB(10, 20, 30));
    s.strip.GetPaintManager()->GetColorSet()->m_clrHeaderFace.clrDark.SetCustomValue(RGB(10, 20, 30));
    s.paint();
    const RECT other = s.item(2);
    const COLORREF header = RGB(10, 20, 30);
    const COLORREF border = sys(COLOR_BTNSHADOW);
    // The outer corners: (L, T) untouched; (L+1, T) half header, half
    // border, averaged with the untouched corner.
    EXPECT_EQ(s.at(other.left, other.top), header);
    // Only required to differ from both pure colours, so the exact rounding of the averages is not
    // pinned down.
    const COLORREF blended = s.at(other.left + 1, other.top);
    EXPECT_NE(blended, header);
    EXPECT_NE(blended, border);
    // Away from the corners the outline is the frame colour.
    EXPECT_EQ(s.at((other.left + other.right) / 2, other.top), border);
}

}  // namespace

namespace {

// Binds a theme image set for one test and unbinds it after.
struct BoundImageSet {
    // Declare it before the strips and painters that use the set, so that they are destroyed
    // before the set is unbound. The destructor binds no set at all and does not restore an
    // earlier one, so these objects do not nest.
    explicit BoundImageSet(HINSTANCE module) { bound = CSTKOffice2007Images::Instance().SetHandle(module); }
    ~BoundImageSet() { CSTKOffice2007Images::Instance().SetHandle(nullptr); }
    BOOL bound;
};

// A module holding one INI text, registered once per name.
HINSTANCE textModule(const char* name, const char* text) {
    if (HINSTANCE known = GetResourceModule(name))
        return known;
    // A static list, because its nodes keep their addresses when more are added. The entry pointer
    // handed over below therefore stays valid for the rest of the run.
    static std::list<ResourceEntry> entries;
    entries.push_back(ResourceEntry{0, "TEXTFILE", 0, "OFFICE2007BLUE_INI", LANG_ENGLISH_US,
                                    reinterpret_cast<const unsigned char*>(text), DWORD(std::strlen(text))});
    return registerResourceModule(name, false, &entries.back(), 1);
}

// Palette values are looked up in the bound set one by one. FrameBorder supplies both the frame
// and the slanted border, numbers may be decimal or hexadecimal (0x10 0x20 0x30 is 16, 32, 48),
// and a key the text lacks keeps its blue 2003 value.
TEST(TabShapes, Office2007PaletteReadsTheImageSetOrFallsBackToBlue) {
    uitest::Screen screen;
    struct Case {
        HINSTANCE module;
        COLORREF frame;
        COLORREF selected;
        COLORREF normal;
    };
    const Case cases[] = {
        {nullptr, RGB(59, 97, 156), RGB(255, 194, 115), RGB(162, 192, 246)},  // no set: blue Office 2003
        {textModule("tabshapes-palette",
                    "[TabManager]\r\nFrameBorder=1 2 3\r\n[Window]\r\nHighlightChecked=0x10 0x20 0x30\r\n"),
         RGB(1, 2, 3), RGB(16, 32, 48), RGB(162, 192, 246)},  // a missing key keeps the blue value, never "no colour"
    };
    for (const Case& c : cases) {
        // Bound before the painter gets shape 10, since that call installs the palette that reads
        // the set.
        BoundImageSet set(c.module);
        CSTKTabPaintManager painter;
        painter.SetAppearance(10);
        CSTKTabPaintManager::CColorSet* colors = painter.GetColorSet();
        EXPECT_EQ(colors->m_clrFrameBorder.GetColor(), c.frame);
        EXPECT_EQ(colors->m_clrSlantedSelectedBorder.GetColor(), c.frame);
        EXPECT_EQ(colors->m_clrButtonSelected.GetColor(), c.selected);
        EXPECT_EQ(colors->m_clrButtonNormal.GetColor(), c.normal);
        EXPECT_NE(colors->m_clrSelectedText.GetColor(), CLR_NONE);
    }
}

// The selected tab uses picture part 5 with the focus and part 3 without it, whichever side the
// strip is on. Positions 0 to 3 are top, left, bottom and right, and the picture has to be turned
// so that its outer edge faces away from the client.
TEST(TabShapes, Office2007ShapeDrawsTheTabPictureByFocusOnEverySide) {
    uitest::Screen screen;
    BoundImageSet set(imagesetart::registerModule("tabshapes-imageset"));
    ASSERT_TRUE(set.bound);
    using imagesetart::colorOf;
    const COLORREF face = RGB(190, 214, 244);  // the test set's ribbon face
    const COLORREF border = colorOf(imagesetart::kTabBorder);
    struct Case {
        int position;
        bool focus;
        int part;
    };
    const Case cases[] = {
        {0, true, 5}, {0, false, 3}, {1, true, 5}, {1, false, 3},
        {2, true, 5}, {2, false, 3}, {3, true, 5}, {3, false, 3},
    };
    for (const Case& c : cases) {
        const bool vertical = c.position == 1 || c.position == 3;
        // Side strips get a tall rectangle, so there is enough length for three tabs along the
        // edge.
        ShapeStrip s(10, -1, vertical ? RECT{0, 0, 80, 300} : RECT{0, 0, 300, 80}, c.position);
        s.strip.focus = c.focus;
        s.paint();
        const RECT r = s.item(1);
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        // One pixel in from the tab's outer edge, its outer corner (the
        // key colour shows the header) and an inner corner (the frame).
        POINT inside{cx, r.top + 1}, outer{r.left, r.top}, inner{r.left, r.bottom - 1};
        if (c.position == 1) {
            inside = {r.left + 1, cy};
            inner = {r.right - 1, r.top};
        } else if (c.position == 2) {
            inside = {cx, r.bottom - 2};
            outer = {r.left, r.bottom - 1};
            inner = {r.left, r.top};
        } else if (c.position == 3) {
            inside = {r.right - 2, cy};
            outer = {r.right - 1, r.top};
            inner = {r.left, r.top};
        }
        const std::string what = "position " + std::to_string(c.position) + (c.focus ? " focused" : "");
        EXPECT_EQ(s.at(inside.x, inside.y), colorOf(imagesetart::kTabFill[c.part])) << what;
        EXPECT_EQ(s.at(outer.x, outer.y), face) << what;
        EXPECT_EQ(s.at(inner.x, inner.y), border) << what;
        // The tabs that are neither selected nor hot are not drawn from the
        // picture: the header shows through.
        const RECT o = s.item(0);
        EXPECT_EQ(s.at(o.left + 1, o.top + 1), face) << what;
    }
    // Without its picture the strip keeps the 2003 fallback, tabs and all.
}

// Needs the fixture's real window, since hot tracking follows mouse moves. The part numbers are 0
// for a plain tab, 1 for hot, 3 for selected and 4 for selected and hot.
TEST(TabShapes, Office2007PartsFollowHotAndPressed) {
    BoundImageSet set(imagesetart::registerModule("tabshapes-imageset"));
    ASSERT_TRUE(set.bound);
    tabs_test::TabHost host;
    host.strip.GetPaintManager()->SetAppearance(10);
    host.strip.GetPaintManager()->m_bHotTracking = TRUE;
    host.create();
    host.fill({"One", "Two", "Three"});
    host.strip.SetCurSel(1);
    using P = CSTKTabPaintManager::CAppearanceSetPropertyPage2007;
    struct Case {
        int hover;  // the tab under the mouse
        int item;
        int part;
    };
    const Case cases[] = {
        {1, 1, 4},  // selected and hot
        {0, 1, 3},  // selected
        {0, 0, 1},  // hot
        {0, 2, 0},  // neither
    };
    for (const Case& c : cases) {
        host.strip.PerformMouseMove(host.strip.GetSafeHwnd(), host.centre(c.hover));
        // Confirms that the move really made this tab the hot one, without which the part numbers
        // below would say nothing.
        ASSERT_EQ(host.strip.GetHighlightedItem(), host.strip.GetItem(c.hover));
        EXPECT_EQ(P::GetTabImagePart(host.strip.GetItem(c.item)), c.part) << c.hover << " " << c.item;
    }
}

// Shape 10 without a tab picture has to match shape 3 with palette 32 pixel for pixel. This holds
// both with no set bound and with a set that contains nothing but an empty text section.
TEST(TabShapes, Office2007ShapeWithoutASetDrawsLikeThe2003Shape) {
    uitest::Screen screen;
    BoundImageSet none(nullptr);
    EXPECT_EQ(CSTKOffice2007Images::Instance().GetImageColor("Ribbon", "RibbonFace"), CLR_NONE);
    // A set with colours but no tab picture falls back the same way.
    for (HINSTANCE module : {static_cast<HINSTANCE>(nullptr), textModule("tabshapes-nopictures", "[Window]\r\n")}) {
        BoundImageSet set(module);
        ShapeStrip image(10);
        ShapeStrip slanted(3, 32);
        image.paint();
        slanted.paint();
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 300; ++x)
                ASSERT_EQ(image.at(x, y), slanted.at(x, y)) << x << "," << y;
    }
}

// Nine tabs in a strip 120 wide overflow, which brings up the navigate buttons. Only a highlighted
// button gets its background from the picture; otherwise the ribbon face shows through.
TEST(TabShapes, Office2007NavigateButtonsDrawFromTheButtonPicture) {
    uitest::Screen screen;
    BoundImageSet set(imagesetart::registerModule("tabshapes-imageset"));
    ASSERT_TRUE(set.bound);
    ShapeStrip s(10, -1, RECT{0, 0, 120, 40});
    for (int i = 0; i < 6; ++i)
        s.strip.InsertItem(-1)->SetCaption("A longer caption");
    s.strip.Reposition();
    CSTKTabManagerNavigateButton* right = s.strip.FindNavigateButton(1);
    ASSERT_NE(right, nullptr);
    struct Case {
        bool hot;
        COLORREF fill;
    };
    const Case cases[] = {
        {true, imagesetart::colorOf(imagesetart::kButtonFill[0])},
        {false, RGB(190, 214, 244)},  // neither hot nor pressed: no background
    };
    for (const Case& c : cases) {
        s.strip.SetHighlightedButton(c.hot ? right : nullptr);
        s.paint();
        const RECT r = right->GetRect();
        // Makes sure that the probe three pixels in from the left edge still lies inside the
        // button.
        ASSERT_GT(r.right - r.left, 6);
        EXPECT_EQ(s.at(r.left + 3, r.top + 3), c.fill) << c.hot;
    }
    s.strip.SetHighlightedButton(nullptr);
}

// Each tab gets its own colour, so the pixel in an overlap tells which of two neighbours was drawn
// last.
TEST(TabShapes, VisualStudio2005TabsOverlapTowardsTheSelectedOne) {
    uitest::Screen screen;
    ShapeStrip s(9, 1, RECT{0, 0, 400, 60});
    s.painter()->m_bItemColors = TRUE;
    s.strip.InsertItem(-1)->SetCaption("Four");
    s.strip.InsertItem(-1)->SetCaption("Five");
    const COLORREF colours[5] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(200, 200, 0), RGB(0, 200, 200)};
    for (int i = 0; i < 5; ++i)
        s.strip.GetItem(i)->SetColor(colours[i]);
    s.strip.SetCurSel(2);
    s.strip.Reposition();
    s.paint();
    // Where two neighbours' slants overlap, near the client, the later one
    // drawn shows: each tab covers its neighbour on the side away from
    // the selected tab, which lies on top of both its neighbours.
    const int owner[4] = {1, 2, 2, 3};
    for (int i = 0; i < 4; ++i) {
        const RECT a = s.item(i), b = s.item(i + 1);
        // Halfway between the right end of one tab and the left end of the next, which is the
        // middle of the strip they share.
        const int x = (a.right + b.left) / 2;
        EXPECT_EQ(s.at(x, a.bottom - 3), colours[owner[i]]) << "between " << i << " and " << i + 1;
    }
}

}  // namespace
