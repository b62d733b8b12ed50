// The 2007 look: caption heights and font from the system metrics, the
// 2003 colours kept while no image set is bound, the set's colours taken
// when one is, the menu bar's plain text colour, and the gallery painter's
// taller up button.
#include "toolkit/commandbars/paint/Office2007Theme.h"

#include "PaintCanvas.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/window/SystemTables.h"
#include "support/CommandBarFixture.h"
#include "toolkit/commandbars/controls/ControlAction.h"
#include "toolkit/commandbars/controls/ControlGallery.h"
#include "toolkit/common/ImageSetArt.h"
#include "toolkit/common/theme/Office2007Images.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

// These tests change state shared by the whole process: the system's non-client metrics, the bound
// image set and the current paint manager. TearDown resets all three, and it runs even when a
// failed ASSERT leaves a test early, so the next test starts from the same ground.
class Office2007ThemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The size must be filled in before the call, as the system uses it to tell which layout
        // of the structure it was given.
        saved.cbSize = sizeof saved;
        SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof saved, &saved, 0);
    }
    void TearDown() override {
        SystemParametersInfo(SPI_SETNONCLIENTMETRICS, sizeof saved, &saved, 0);
        CSTKOffice2007Images::Instance().SetHandle(nullptr);
        CSTKPaintManager::Done();
    }
    uitest::Screen screen;
    NONCLIENTMETRICS saved;
};

}  // namespace

// The frame caption follows SM_CYCAPTION but is at least 17, so 15 gives 17 and 24 stays 24; the
// ribbon caption is one more. Font heights of -9 and -1 are too small and become -11, while -12
// and the positive 13 are kept.
TEST_F(Office2007ThemeTest, CaptionHeightsAndFontFollowTheSystemCaption) {
    struct Case {
        int captionMetric;  // SM_CYCAPTION
        LONG fontHeight;
        int frame;
        int ribbon;
        LONG expectedFont;
    };
    for (const Case c :
         {Case{18, -9, 18, 19, -11}, Case{15, -12, 17, 18, -12}, Case{24, -1, 24, 25, -11}, Case{20, 13, 20, 21, 13}}) {
        NONCLIENTMETRICS metrics = saved;
        // SM_CYCAPTION counts one pixel more than iCaptionHeight, so a metric of 18 is set as 17.
        metrics.iCaptionHeight = c.captionMetric - 1;
        metrics.lfCaptionFont.lfHeight = c.fontHeight;
        ASSERT_TRUE(SystemParametersInfo(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
        // Stops the case if the new metric did not take effect, since the expected heights are
        // derived from it.
        ASSERT_EQ(GetSystemMetrics(SM_CYCAPTION), c.captionMetric);
        STKPaintThemes::CSTKOffice2007Theme theme;
        theme.RefreshMetrics();
        EXPECT_EQ(theme.GetFrameCaptionHeight(), c.frame) << c.captionMetric;
        EXPECT_EQ(theme.GetRibbonCaptionHeight(), c.ribbon) << c.captionMetric;
        LOGFONT font;
        ASSERT_GT(GetObject(static_cast<HFONT>(theme.GetCaptionFont()), sizeof font, &font), 0);
        EXPECT_EQ(font.lfHeight, c.expectedFont) << c.fontHeight;
        EXPECT_EQ(font.lfWeight, 400);
    }
}

// Both themes are refreshed under the same system colours, so the 63 entries, 0 to 62, can be
// compared one by one without fixed values.
TEST_F(Office2007ThemeTest, WithoutAnImageSetTheColoursAreThe2003Looks) {
    CSTKOffice2007Images::Instance().SetHandle(nullptr);
    STKPaintThemes::CSTKOffice2003Theme older;
    older.RefreshMetrics();
    STKPaintThemes::CSTKOffice2007Theme theme;
    theme.RefreshMetrics();
    EXPECT_FALSE(theme.HasImageColors());
    for (int i = 0; i < 63; ++i)
        EXPECT_EQ(theme.GetColor(i), older.GetColor(i)) << "colour " << i;
    // The menu bar's plain text and a hot item's text are the 2003 look's.
    EXPECT_EQ(theme.GetRectangleTextColor(FALSE, FALSE, TRUE, FALSE, FALSE, stkBarTypeMenuBar, stkBarTop),
              older.GetRectangleTextColor(FALSE, FALSE, TRUE, FALSE, FALSE, stkBarTypeMenuBar, stkBarTop));
    EXPECT_EQ(theme.GetRectangleTextColor(TRUE, FALSE, TRUE, FALSE, FALSE, stkBarTypeMenuBar, stkBarTop),
              older.GetRectangleTextColor(TRUE, FALSE, TRUE, FALSE, FALSE, stkBarTypeMenuBar, stkBarTop));
}

TEST_F(Office2007ThemeTest, TheTestSetsColoursReplaceThe2003Values) {
    // The set is bound before RefreshMetrics, which is where the theme takes up the set's colours.
    ASSERT_TRUE(CSTKOffice2007Images::Instance().SetHandle(imagesetart::registerModule("theme2007-imageset")));
    STKPaintThemes::CSTKOffice2007Theme theme;
    theme.RefreshMetrics();
    EXPECT_TRUE(theme.HasImageColors());
    struct Case {
        int index;
        COLORREF expected;
    };
    for (const Case c : {Case{51, RGB(200, 220, 240)}, Case{36, RGB(255, 200, 120)}, Case{31, RGB(255, 230, 160)},
                         Case{54, RGB(101, 147, 207)}, Case{41, RGB(246, 246, 246)}, Case{44, RGB(0, 0, 0)},
                         Case{35, RGB(141, 141, 141)}})
        EXPECT_EQ(theme.GetColor(c.index), c.expected) << "colour " << c.index;
}

// Walks down one column of the gallery's button strip and measures how many rows belong to each
// hit part. The three heights add up to the gallery's 60 pixels in both looks: 19 + 19 + 22 and 21
// + 19 + 20.
TEST_F(Office2007ThemeTest, TheGalleryButtonsOfTheLookAre21And19High) {
    struct Case {
        int theme;
        std::vector<int> heights;
    };
    for (const Case& c : {Case{0, {19, 19, 22}}, Case{5, {21, 19, 20}}}) {
        CSTKPaintManager::SetTheme(c.theme);
        bartest::BarOnSite frame;
        CSTKControlAction action;
        action.SetID(600);
        auto* gallery = static_cast<CSTKControlGallery*>(frame.bar->GetControls()->Add(stkControlGallery, 600));
        gallery->SetGalleryAction(&action);
        auto* items = new CSTKGalleryItemCollection;
        for (int i = 0; i < 8; ++i)
            items->AddItem(i + 1, "x");
        gallery->SetItems(items);
        // Drops the reference that came with new; the gallery goes on using the collection through
        // its own.
        items->InternalRelease();
        // Giving the gallery a popup bar is what gives it this strip of three buttons instead of
        // the standard scroll bar.
        gallery->SetCommandBar(bartest::makeMenu(&frame.bars, 1));
        gallery->SetRect(RECT{0, 0, 100, 60});
        RECT strip{};
        gallery->GetScrollBarRect(&strip);
        std::vector<int> heights;
        int last = -1;
        for (int y = strip.top; y < strip.bottom; ++y) {
            const int part = gallery->HitTest(strip.left + 2, y);
            // A change of part opens a new run and the row is then counted in it. With -1 as the
            // starting value, the first part found opens the first run.
            if (part != last)
                heights.push_back(0);
            ++heights.back();
            last = part;
        }
        EXPECT_EQ(heights, c.heights) << "theme " << c.theme;
        // The action is a local declared after the frame, so it dies first. The gallery has to let
        // go of it while both still exist.
        gallery->SetGalleryAction(nullptr);
    }
}

// The bottom corners are cut only when the border is 4 and there is a status bar: a border of 3
// with a 22-pixel status bar keeps them square, and so does a border of 4 without one.
TEST_F(Office2007ThemeTest, TheFrameShapeCutsTheTopCornersAndTheBottomOnesOverAStatusBar) {
    STKPaintThemes::CSTKOffice2007Theme theme;
    struct Case {
        int border;
        int statusBar;
        bool bottomCut;
    };
    for (const Case c : {Case{4, 0, false}, Case{4, 22, true}, Case{3, 22, false}}) {
        STKPaintThemes::STKFrameSkinInfo frame;
        frame.borderWidth = c.border;
        frame.statusBarHeight = c.statusBar;
        const HRGN region = theme.CalcFrameRegion(frame, 100, 80);
        ASSERT_NE(region, nullptr);
        struct Point {
            int x, y;
            bool inside;
        };
        // On a frame 100 wide, row 0 loses four pixels at either end, so columns 4 to 95 remain.
        // On the left, row 1 starts at column 2, row 3 at column 1, and row 4 is whole.
        for (const Point p : {Point{0, 0, false}, Point{3, 0, false}, Point{4, 0, true}, Point{95, 0, true},
                              Point{96, 0, false}, Point{1, 1, false}, Point{2, 1, true}, Point{0, 3, false},
                              Point{1, 3, true}, Point{0, 4, true}, Point{50, 40, true}})
            EXPECT_EQ(PtInRegion(region, p.x, p.y) != FALSE, p.inside) << p.x << "," << p.y;
        EXPECT_EQ(PtInRegion(region, 0, 79) == FALSE, c.bottomCut) << c.border << " " << c.statusBar;
        // The cut bottom row mirrors row 0: column 3 is outside and column 4 inside.
        EXPECT_EQ(PtInRegion(region, 3, 79) == FALSE, c.bottomCut);
        EXPECT_TRUE(PtInRegion(region, 4, 79));
        // The region belongs to the caller, who must delete it.
        DeleteObject(region);
    }
    bartest::Site site;
    ASSERT_TRUE(site.make(RECT{0, 0, 100, 80}));
    // Sets just the style bit, without maximizing the window. That is enough for CalcFrameRegion,
    // which then returns no region, so a maximized frame gets no cut corners.
    SetWindowLongPtr(site.GetSafeHwnd(), GWL_STYLE,
                     static_cast<LONG_PTR>(GetWindowLongPtr(site.GetSafeHwnd(), GWL_STYLE) | WS_MAXIMIZE));
    STKPaintThemes::STKFrameSkinInfo maximized;
    maximized.hwnd = site.GetSafeHwnd();
    EXPECT_EQ(theme.CalcFrameRegion(maximized, 100, 80), nullptr);
    site.DestroyWindow();
}

// The number in the name is the picture size chosen for a button width: 14 takes size 13, 16 and
// 26 take 17, and 27 takes 23. The pairs 14 and 16, and 26 and 27, fix the steps from both sides.
TEST_F(Office2007ThemeTest, CaptionButtonGlyphsComeInThreeSizes) {
    struct Case {
        int id;
        int width;
        const char* name;
    };
    for (const Case c : {Case{0xF060, 14, "FRAMECAPTIONCLOSE13"}, Case{0xF060, 16, "FRAMECAPTIONCLOSE17"},
                         Case{0xF020, 26, "FRAMECAPTIONMINIMIZE17"}, Case{0xF030, 27, "FRAMECAPTIONMAXIMIZE23"},
                         Case{0xF120, 27, "FRAMECAPTIONRESTORE23"}})
        EXPECT_EQ(STKPaintThemes::CSTKOffice2007Theme::FrameCaptionGlyphName(c.id, c.width), c.name) << c.width;
}

// The result is the index where the application title begins, or -1 for a caption in one colour.
// In "doc - app" the title starts after six characters, hence 6. Right-to-left text, no prefix
// flag, a title at the front, a title standing alone and an empty title all give -1.
TEST_F(Office2007ThemeTest, TheApplicationTitleTakesItsOwnColourOnlyAfterADocumentName) {
    struct Case {
        const char* text;
        const char* title;
        BOOL prefix;
        BOOL rtl;
        int split;
    };
    for (const Case c : {Case{"doc - app", "app", TRUE, FALSE, 6}, Case{"doc - app", "app", TRUE, TRUE, -1},
                         Case{"doc - app", "app", FALSE, FALSE, -1}, Case{"app - doc", "app", TRUE, FALSE, -1},
                         Case{"app", "app", TRUE, FALSE, -1}, Case{"doc", "", TRUE, FALSE, -1}})
        EXPECT_EQ(STKPaintThemes::CSTKOffice2007Theme::FrameCaptionTitleSplit(c.text, c.title, c.prefix, c.rtl),
                  c.split)
            << c.text << " " << c.prefix << c.rtl;
}

// Asks the same theme twice, first with no set bound and then with one that lacks the frame
// pictures. Binding a set is not enough to make the frame skin available.
TEST_F(Office2007ThemeTest, WithoutTheFramePicturesTheFrameStaysTheSystems) {
    STKPaintThemes::CSTKOffice2007Theme theme;
    EXPECT_FALSE(theme.IsFrameSkinAvailable());
    ASSERT_TRUE(CSTKOffice2007Images::Instance().SetHandle(imagesetart::registerModule("theme2007-imageset")));
    EXPECT_FALSE(theme.IsFrameSkinAvailable()) << "the test set draws no frame";
}

TEST_F(Office2007ThemeTest, FrameBordersAreDrawnEvenWithoutPictures) {
    STKPaintThemes::CSTKOffice2007Theme theme;
    theme.RefreshMetrics();
    bartest::Site site;
    ASSERT_TRUE(site.make(RECT{0, 0, 100, 80}));
    STKPaintThemes::STKFrameSkinInfo frame;
    frame.hwnd = site.GetSafeHwnd();
    frame.borderWidth = 4;
    // Row 10 lies inside this caption height and must keep the background, while row 40 lies below
    // it and shows the side borders.
    frame.captionHeight = 22;
    CClientDC dc(&site);
    const RECT all{0, 0, 100, 80};
    dc.FillSolidRect(&all, RGB(1, 2, 3));
    theme.DrawFrame(&dc, frame);
    // Outermost column, inner columns, the bottom band; the caption area is
    // left to the pictures.
    EXPECT_EQ(dc.GetPixel(0, 40), theme.GetColor(16));
    EXPECT_EQ(dc.GetPixel(99, 40), theme.GetColor(16));
    EXPECT_EQ(dc.GetPixel(3, 40), theme.GetColor(15));
    EXPECT_EQ(dc.GetPixel(50, 79), theme.GetColor(16));
    EXPECT_EQ(dc.GetPixel(50, 77), theme.GetColor(15));
    // The middle of the window is not the frame's to paint, so the background must survive there
    // too.
    EXPECT_EQ(dc.GetPixel(50, 40), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetPixel(0, 10), RGB(1, 2, 3));
    site.DestroyWindow();
}

namespace {

// Scroll-bar pictures in flat colours: the bar's two backgrounds per tone,
// the glyph strip (cell n in grey n * 12), the arrow faces, the thumb and
// its gripper, each part a colour of its own; the workspace's top-left
// picture (20 x 10, its last column another colour) and gradient colours.
constexpr imagesetart::Pixel kO7tLight[2] = {0xFFE0F0FF, 0xFFC0E0FF};
constexpr imagesetart::Pixel kO7tDark[2] = {0xFF405060, 0xFF304050};
// Indexed by the arrow's state: 1 when another part of the bar is hot, 2 when the arrow itself is
// hot, 3 when it is being pressed. An idle arrow is drawn without a face, so no case expects entry
// 0.
constexpr imagesetart::Pixel kO7tFace[4] = {0xFF101010, 0xFF20A020, 0xFF2020A0, 0xFFA02020};
constexpr imagesetart::Pixel kO7tThumb[3] = {0xFFF0C000, 0xFFF08000, 0xFFF04000};
constexpr imagesetart::Pixel kO7tGripper[3] = {0xFF00C0C0, 0xFF0080C0, 0xFF0040C0};

// Cells count from 1, so the greys run from 12 to 192 and no two cells share one. A pixel
// therefore tells which cell was drawn.
imagesetart::Pixel o7tGlyph(int cell) { return imagesetart::rgba(cell * 12, cell * 12, cell * 12); }

// Stacks the parts from top to bottom, h rows each: two parts of 17 x 20 make a picture 17 x 40.
// The fills array must hold at least as many entries as there are parts.
imagesetart::Picture o7tStack(int w, int h, const imagesetart::Pixel* fills, int parts) {
    imagesetart::Picture p(w, h * parts, 0, false);
    for (int i = 0; i < parts; ++i)
        p.rect(0, i * h, w, i * h + h, fills[i]);
    return p;
}

// Builds the pictures on the first call and registers the same table on later ones. The resource
// entries hold bare pointers into the encoded bytes, which is why the bytes and the table are
// static.
HINSTANCE registerScrollBarSet() {
    static const std::string ini = "[Images]\r\n[Workspace]\r\nWorkspaceClientTop = 200 0 0\r\n"
                                   "WorkspaceClientMiddle = 0 200 0\r\nWorkspaceClientBottom = 0 0 200\r\n";
    static std::vector<std::vector<std::uint8_t>> bytes;
    static std::vector<ResourceEntry> table;
    if (table.empty()) {
        imagesetart::Picture glyphs(9, 16 * 9, 0, false);
        // Cell numbers start at 1 but rows at 0, so cell 1 fills rows 0 to 8 and cell 16 rows 135
        // to 143.
        for (int cell = 1; cell <= 16; ++cell)
            glyphs.rect(0, (cell - 1) * 9, 9, cell * 9, o7tGlyph(cell));
        imagesetart::Picture workspace(20, 10, kO7tThumb[0], false);
        workspace.rect(19, 0, 20, 10, kO7tThumb[2]);
        const std::pair<const char*, imagesetart::Picture> pictures[] = {
            {"WORKSPACETOPLEFT", workspace},
            {"CONTROLGALLERYSCROLLVERTICALLIGHT", o7tStack(17, 20, kO7tLight, 2)},
            {"CONTROLGALLERYSCROLLVERTICALDARK", o7tStack(17, 20, kO7tDark, 2)},
            {"CONTROLGALLERYSCROLLARROWGLYPHS", glyphs},
            {"CONTROLGALLERYSCROLLARROWSVERTICALLIGHT", o7tStack(15, 15, kO7tFace, 4)},
            {"CONTROLGALLERYSCROLLARROWSVERTICALDARK", o7tStack(15, 15, kO7tFace, 4)},
            {"CONTROLGALLERYSCROLLTHUMBVERTICAL", o7tStack(15, 15, kO7tThumb, 3)},
            {"CONTROLGALLERYSCROLLTHUMBGRIPPERVERTICAL", o7tStack(8, 8, kO7tGripper, 3)},
        };
        bytes.emplace_back(ini.begin(), ini.end());
        table.push_back(ResourceEntry{0, "TEXTFILE", 0, "OFFICE2007BLUE_INI", LANG_ENGLISH_US, bytes.back().data(),
                                      static_cast<DWORD>(bytes.back().size())});
        // Room for the text and the eight pictures. The first entry already points at the text's
        // bytes; growing the outer vector moves the inner ones but leaves their buffers where they
        // are, so that pointer stays good.
        bytes.reserve(16);
        for (const auto& picture : pictures) {
            bytes.push_back(imagesetart::png(picture.second));
            table.push_back(ResourceEntry{0, "PNG", 0, picture.first, LANG_ENGLISH_US, bytes.back().data(),
                                          static_cast<DWORD>(bytes.back().size())});
        }
    }
    return registerResourceModule("theme2007-scrollbars", false, table.data(), table.size());
}

}  // namespace

// Each case lays out a real gallery, forces the state to be drawn into its geometry, and reads
// four spots: the track, the up arrow's glyph, the arrow's corner and the thumb's middle. Since
// the pictures are flat colours, a spot names the picture part it came from.
TEST_F(Office2007ThemeTest, GalleryScrollBarStylesFiveAndSixDrawFromThePictures) {
    // A bar gallery without a popup of its own has the standard scroll bar
    // along its right side; 40 items of 20 pixels in a 100-pixel gallery.
    struct Case {
        int style;
        int hit;
        bool tracking;
        int items;
        int thumbLength;  // 0: as laid out
        imagesetart::Pixel track;
        imagesetart::Pixel upGlyph;
        imagesetart::Pixel upFace;  // 0: no face
        imagesetart::Pixel thumbCentre;
    };
    // An idle bar shows glyph cell 1 and no arrow face, and a hot or pressed one shows cell 2 with
    // a face. When there is nothing to scroll, the glyph is cell 4 and the thumb's place shows the
    // bare track.
    const Case cases[] = {
        {5, 0, false, 40, 0, kO7tLight[0], o7tGlyph(1), 0, kO7tGripper[0]},
        {6, 0, false, 40, 0, kO7tDark[0], o7tGlyph(1), 0, kO7tGripper[0]},
        {5, STK_HT_THUMB, false, 40, 0, kO7tLight[0], o7tGlyph(2), kO7tFace[1], kO7tGripper[1]},
        {5, STK_HT_LINEUP, true, 40, 0, kO7tLight[0], o7tGlyph(2), kO7tFace[3], kO7tGripper[0]},
        {5, STK_HT_LINEUP, false, 40, 0, kO7tLight[0], o7tGlyph(2), kO7tFace[2], kO7tGripper[0]},
        // No gripper on a thumb of 10 pixels, one on 11.
        {5, 0, false, 40, 10, kO7tLight[0], o7tGlyph(1), 0, kO7tThumb[0]},
        {5, 0, false, 40, 11, kO7tLight[0], o7tGlyph(1), 0, kO7tGripper[0]},
        // Nothing to scroll: inactive glyphs, no thumb.
        {5, 0, false, 2, 0, kO7tLight[0], o7tGlyph(4), 0, kO7tLight[0]},
    };
    ASSERT_TRUE(CSTKOffice2007Images::Instance().SetHandle(registerScrollBarSet()));
    CSTKPaintManager::SetTheme(5);
    for (const Case& c : cases) {
        bartest::BarOnSite frame;
        CSTKControlAction action;
        action.SetID(600);
        auto* gallery = static_cast<CSTKControlGallery*>(frame.bar->GetControls()->Add(stkControlGallery, 600));
        gallery->SetGalleryAction(&action);
        auto* items = new CSTKGalleryItemCollection;
        items->SetItemSize(SIZE{0, 20});
        for (int i = 0; i < c.items; ++i)
            items->AddItem(i + 1, "x");
        gallery->SetItems(items);
        items->InternalRelease();
        gallery->SetRect(RECT{0, 0, 100, 200});
        // Set before RecalcScrollBar, so that the layout is made for the style under test.
        gallery->m_nExplicitStyle = c.style;
        gallery->RecalcScrollBar();
        // A reference, not a copy: the changes below must reach the geometry that DrawScrollBar
        // reads. They come after RecalcScrollBar, which would overwrite them.
        CSTKScrollBase::Geometry& g = gallery->m_geometry;
        if (c.thumbLength != 0)
            g.thumbEnd = g.thumbStart + c.thumbLength;
        g.hitCode = c.hit;
        CSTKScrollBase::Track track;
        // A track that is present stands for a button held down, which turns the hot arrow face
        // into the pressed one. It is a local, so the pointer is cleared again right after
        // drawing.
        gallery->m_pTrack = c.tracking ? &track : nullptr;
        paint_test::Canvas canvas(120, 220, RGB(1, 2, 3));
        frame.bar->GetPaintManager()->GetGalleryPaintManager()->DrawScrollBar(&canvas.dc, gallery);
        gallery->m_pTrack = nullptr;
        const int cx = (g.crossStart + g.crossEnd) / 2;
        const std::string label = "style " + std::to_string(c.style) + " hit " + std::to_string(c.hit) + " thumb " +
                                  std::to_string(c.thumbLength) + " items " + std::to_string(c.items);
        // Two pixels above the down arrow is free track, as the list is unscrolled and the thumb
        // sits at the other end.
        EXPECT_EQ(canvas.at(cx, g.downArrowStart - 2), imagesetart::colorOf(c.track)) << label;
        EXPECT_EQ(canvas.at(cx, (g.axisStart + g.upArrowEnd) / 2), imagesetart::colorOf(c.upGlyph)) << label;
        // Near the arrow button's corner, outside the 9-pixel glyph, so it shows the face, or the
        // track where there is no face.
        const COLORREF corner = canvas.at(g.crossStart + 2, g.axisStart + 1);
        if (c.upFace)
            EXPECT_EQ(corner, imagesetart::colorOf(c.upFace)) << label;
        else
            EXPECT_EQ(corner, imagesetart::colorOf(c.style == 5 ? kO7tLight[0] : kO7tDark[0])) << label;
        // With two items there is no thumb to measure, so the point midway between the arrows is
        // read instead.
        const int thumbMiddle = c.items > 2 ? (g.thumbStart + g.thumbEnd) / 2 : (g.upArrowEnd + g.downArrowStart) / 2;
        EXPECT_EQ(canvas.at(cx, thumbMiddle), imagesetart::colorOf(c.thumbCentre)) << label;
        gallery->SetGalleryAction(nullptr);
    }
}

TEST_F(Office2007ThemeTest, WithoutTheScrollBarPicturesTheGalleryBarIsTheBaseLook) {
    // The shipped program has no image set: the bar still has arrows, a
    // track and a thumb, drawn as the classic look draws them.
    CSTKOffice2007Images::Instance().SetHandle(nullptr);
    CSTKPaintManager::SetTheme(5);
    bartest::BarOnSite frame;
    CSTKControlAction action;
    action.SetID(600);
    auto* gallery = static_cast<CSTKControlGallery*>(frame.bar->GetControls()->Add(stkControlGallery, 600));
    gallery->SetGalleryAction(&action);
    auto* items = new CSTKGalleryItemCollection;
    items->SetItemSize(SIZE{0, 20});
    for (int i = 0; i < 40; ++i)
        items->AddItem(i + 1, "x");
    gallery->SetItems(items);
    items->InternalRelease();
    gallery->SetRect(RECT{0, 0, 100, 200});
    gallery->RecalcScrollBar();
    // No explicit style is set here; the style must come out as 5 by itself, otherwise the check
    // would not cover the missing pictures.
    ASSERT_EQ(gallery->GetScrollBarStyle(), 5);
    const CSTKScrollBase::Geometry& g = gallery->m_geometry;
    paint_test::Canvas canvas(120, 220, RGB(1, 2, 3));
    frame.bar->GetPaintManager()->GetGalleryPaintManager()->DrawScrollBar(&canvas.dc, gallery);
    const int cx = (g.crossStart + g.crossEnd) / 2;
    EXPECT_EQ(canvas.at(cx, g.downArrowStart - 2), GetSysColor(COLOR_SCROLLBAR));
    EXPECT_EQ(canvas.at(cx, (g.thumbStart + g.thumbEnd) / 2), GetSysColor(COLOR_3DFACE));
    gallery->SetGalleryAction(nullptr);
}

// The picture is not stretched across the workspace: columns 0 to 18 keep their colour and the
// last one, 19, is repeated out to column 99. Below it 60 rows remain, split 40 to 20, so rows 10
// and 50 show the pure top and middle colours.
TEST_F(Office2007ThemeTest, TheWorkspaceIsThePictureThenTwoGradients) {
    // A 100 x 70 workspace: the picture's 10 rows, then 40 rows from the
    // top colour to the middle one and 20 from the middle to the bottom.
    ASSERT_TRUE(CSTKOffice2007Images::Instance().SetHandle(registerScrollBarSet()));
    STKPaintThemes::CSTKOffice2007Theme theme;
    theme.RefreshMetrics();
    paint_test::Canvas canvas(100, 70, RGB(1, 2, 3));
    theme.FillWorkspace(&canvas.dc, RECT{0, 0, 100, 70});
    struct Case {
        POINT at;
        COLORREF expected;
    };
    for (const Case c :
         {Case{{5, 5}, imagesetart::colorOf(kO7tThumb[0])}, Case{{18, 9}, imagesetart::colorOf(kO7tThumb[0])},
          Case{{19, 0}, imagesetart::colorOf(kO7tThumb[2])}, Case{{99, 9}, imagesetart::colorOf(kO7tThumb[2])},
          Case{{50, 10}, RGB(200, 0, 0)}, Case{{50, 50}, RGB(0, 200, 0)}})
        EXPECT_EQ(canvas.at(c.at.x, c.at.y), c.expected) << c.at.x << "," << c.at.y;
    // The last row is close to the bottom colour.
    const COLORREF last = canvas.at(50, 69);
    // Row 69 is the last of the 20 rows from green to blue, about 19/20 of the way, so green is
    // near 10 and blue near 190.
    EXPECT_LT(GetRValue(last) + GetGValue(last), 20);
    EXPECT_GT(GetBValue(last), 180);

    // Without the picture the workspace is its plain colour.
    CSTKOffice2007Images::Instance().SetHandle(nullptr);
    // Refreshed again because the theme still holds the colours it took from the set.
    theme.RefreshMetrics();
    canvas.clear(RGB(1, 2, 3));
    theme.FillWorkspace(&canvas.dc, RECT{0, 0, 100, 70});
    // All 7000 pixels are counted, so the rows that the picture used to cover must have the plain
    // colour as well.
    EXPECT_EQ(canvas.count(RECT{0, 0, 100, 70}, theme.GetColor(12)), 100 * 70);
}
