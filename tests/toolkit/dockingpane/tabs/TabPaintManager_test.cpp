/*
 * Checks the lengths, rectangles and scrolling that the tab painter gives a strip, and then the
 * text, icons and arrow glyphs it draws. Layout tests fill a strip through the fixture and compare
 * item lengths or rectangles. Drawing tests paint into a memory bitmap and read single pixels
 * back. Painter settings that affect layout are mostly set before the captions are added, so that
 * the lengths under test are computed with them. Tests that change the selection or the active
 * state afterwards read the geometry again after the change.
 */
#include "toolkit/dockingpane/tabs/TabPaintManager.h"

#include "TabFixture.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "toolkit/common/images/ImageHelpers.h"
#include "toolkit/common/images/ImageManagerIcon.h"
#include "toolkit/common/images/ImageManagerIconImage.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace win;
using namespace VNT;
using namespace tabs_test;

namespace {

// Lengths are written straight into the items, so the shrinking is tested without any font
// measurement. Only the tabs above the common limit give way: with 40, 100, 100 and 170 available,
// the short tab keeps 40 and the other two share 130 as 65 each.
TEST(TabLayout, SizeToFitShrinksTheLongTabsEqually) {
    struct Case {
        std::vector<int> lengths;
        int avail;
        std::vector<int> expect;
    };
    // In the third case 171 - 40 leaves 131, which does not halve evenly. The first long tab gets
    // 65 and the last one 66, so the sum is exactly the space available.
    const Case cases[] = {
        {{40, 100, 100}, 180, {40, 70, 70}},
        {{40, 100, 100}, 170, {40, 65, 65}},
        {{100, 40, 100}, 171, {65, 40, 66}},  // the remainder goes to the last
        {{40, 50}, 200, {40, 50}},            // fits: unchanged
        {{300}, 120, {120}},
    };
    for (const Case& c : cases) {
        TabHost host;
        host.create();
        for (size_t i = 0; i < c.lengths.size(); ++i)
            host.strip.InsertItem(-1);
        // A separate pass after the last insertion, so that no layout work done while inserting
        // can replace the lengths set here.
        for (size_t i = 0; i < c.lengths.size(); ++i)
            host.strip.GetItem(static_cast<int>(i))->m_nLength = c.lengths[i];
        host.strip.GetPaintManager()->SizeToFit(&host.strip, c.avail);
        std::vector<int> got;
        for (int i = 0; i < host.strip.GetItemCount(); ++i)
            got.push_back(host.strip.GetItem(i)->m_nLength);
        EXPECT_EQ(got, c.expect) << c.avail;
    }
}

// Layout 2 gives both tabs one length although their captions differ widely. The base is 70. Left
// and right button margins of 3 add up to 76, a minimum of 80 raises it and a maximum of 50 cuts
// it.
TEST(TabLayout, FixedLayoutLengths) {
    struct Case {
        RECT margin;
        int minimum;
        int maximum;
        int expect;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 0, 0, 70},
        {{3, 0, 3, 0}, 0, 0, 76},
        {{0, 0, 0, 0}, 80, 0, 80},
        {{0, 0, 0, 0}, 0, 50, 50},
    };
    for (const Case& c : cases) {
        TabHost host;
        CSTKTabPaintManager* painter = host.strip.GetPaintManager();
        // The limits go in before the strip is created and filled, because the test reads the
        // lengths right after filling and asks for no further layout.
        painter->m_rcButtonMargin = c.margin;
        painter->m_nMinTabWidth = c.minimum;
        painter->m_nMaxTabWidth = c.maximum;
        host.create(0, 2);
        host.fill({"x", "a much longer caption"});
        EXPECT_EQ(host.strip.GetItem(0)->m_nLength, c.expect);
        EXPECT_EQ(host.strip.GetItem(1)->m_nLength, c.expect);
    }
}

// A 16 x 16 opaque icon: top half red, bottom half blue.
CSTKImageManagerIcon* halfIcon() {
    // Receives the address of the pixel memory of the section, which is then written directly as
    // 32-bit values.
    BYTE* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = STKCreateDIBSection32(screen, 16, 16, &bits);
    ReleaseDC(nullptr, screen);
    auto* pixels = reinterpret_cast<DWORD*>(bits);
    // The row index is flipped because the rows are stored from the bottom up: y = 0, the top row,
    // is written at index 15 * 16 = 240, and y = 15 at index 0.
    for (int y = 0; y < 16; ++y)  // bottom-up rows
        for (int x = 0; x < 16; ++x)
            pixels[(15 - y) * 16 + x] = y < 8 ? 0xFFFF0000u : 0xFF0000FFu;  // ARGB: red / blue
    CSTKImageManagerIconImage image;
    image.SetBitmap(bitmap);
    // The caller owns the reference that comes with the new icon and gives it up with
    // InternalRelease.
    auto* icon = new CSTKImageManagerIcon(1, 16, 16);
    icon->SetNormalIcon(image);
    return icon;
}

// Layout 3 leaves a caption only on the selected tab. The expected length comes from a second
// strip with the plain layout, the same captions and the same icon, so the test does not depend on
// the font in use.
TEST(TabLayout, CompressedGivesTheSelectedTabTheLongestCaption) {
    TabHost host;
    CSTKImageManagerIcon* icon = halfIcon();
    CSTKTabStripWindow wide;
    wide.SetIcons({icon});
    host.attach(wide, 0, 0);
    TabHost::fill(wide, {"a", "the longest caption", "mid"});
    const int longest = wide.GetItem(1)->m_nLength;

    host.strip.SetIcons({icon});
    // Gives up this test's own reference once both strips have been handed the icon. They go on
    // using it below, so it must not be released before the second SetIcons.
    icon->InternalRelease();
    host.create(0, 3);
    host.fill({"a", "the longest caption", "mid"});
    host.strip.SetCurSel(0);
    // The selected tab holds the shortest caption, "a", yet is as long as the longest one needs.
    // The length therefore does not change with the selection.
    EXPECT_EQ(host.strip.GetItem(0)->m_nLength, longest);
    // An unselected tab is the 16 pixel icon plus 8 pixels, 24 in all, whatever its caption.
    EXPECT_EQ(host.strip.GetItem(1)->m_nLength, 16 + 8);
    EXPECT_EQ(host.strip.GetItem(2)->m_nLength, 16 + 8);
}

// Both captions are identical, so a difference in length can come only from the font of the
// selected tab. Bold widens it only when the setting and the active state are both on.
TEST(TabLayout, BoldSelectedOnlyInAnActiveStrip) {
    struct Case {
        BOOL boldSelected;
        BOOL active;
        bool wider;
    };
    const Case cases[] = {{TRUE, TRUE, true}, {TRUE, FALSE, false}, {FALSE, TRUE, false}};
    for (const Case& c : cases) {
        TabHost host;
        host.strip.GetPaintManager()->m_bBoldSelected = c.boldSelected;
        host.create();
        host.fill({"Wide caption text", "Wide caption text"});
        host.strip.SetCurSel(0);
        host.strip.SetActive(c.active);
        // Lengths are worked out again here, since the active state has changed after the tabs
        // were filled.
        host.strip.Reposition();
        EXPECT_EQ(host.strip.GetItem(0)->m_nLength > host.strip.GetItem(1)->m_nLength, c.wider)
            << c.boldSelected << c.active;
    }
}

// In layout 5 a tab's length runs vertically: each tab is one button height wide and as tall as
// its own length. The bottoms line up on the header's lower margin and the tops are ragged, so the
// longest tab sets the header height.
TEST(TabLayout, RotatedTabsHangFromTheClientSide) {
    TabHost host(SIZE{400, 200});
    host.create(0, 5);
    host.fill({"a", "a longer caption", "mid"});
    CSTKTabPaintManager* painter = host.strip.GetPaintManager();
    const int h = painter->GetAppearanceSet()->GetButtonHeight(&host.strip);
    const RECT header = host.strip.GetHeaderRect();
    const RECT margin = painter->GetAppearanceSet()->GetHeaderMargin();
    int longest = 0;
    for (int i = 0; i < 3; ++i) {
        const RECT rc = host.strip.GetItem(i)->GetRect();
        EXPECT_EQ(rc.right - rc.left, h) << i;
        EXPECT_EQ(rc.bottom, header.bottom - margin.bottom) << i;
        EXPECT_EQ(rc.bottom - rc.top, host.strip.GetItem(i)->m_nLength) << i;
        longest = std::max(longest, host.strip.GetItem(i)->m_nLength);
    }
    EXPECT_GT(host.strip.GetItem(1)->m_nLength, host.strip.GetItem(0)->m_nLength);
    EXPECT_EQ(header.bottom - header.top, margin.top + margin.bottom + longest);
    // The strip's extent is measured across the tabs here, so three tabs take three button heights
    // and the captions do not count.
    EXPECT_EQ(host.strip.GetItemsLength(), 3 * h);
}

// Seven captions do not fit into 200 pixels. Selecting the last makes the offset negative, which
// moves the tabs left until its right edge is inside the header. Selecting the first must bring
// its left edge back.
TEST(TabLayout, SelectingAHiddenTabScrollsItIntoView) {
    TabHost host(SIZE{200, 120});
    host.create();
    host.fill({"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta"});
    host.strip.SetCurSel(6);
    EXPECT_LT(host.strip.GetScrollOffset(), 0);
    EXPECT_LE(host.strip.GetItem(6)->GetRect().right, host.strip.GetHeaderRect().right);
    host.strip.SetCurSel(0);
    EXPECT_GE(host.strip.GetItem(0)->GetRect().left, host.strip.GetHeaderRect().left);
}

TEST(TabLayout, RemovingTabsRaisesTheScrollOffset) {
    TabHost host(SIZE{200, 120});
    host.create();
    host.fill({"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta"});
    host.strip.SetCurSel(6);  // scrolls to the end
    ASSERT_LT(host.strip.GetScrollOffset(), 0);
    // Deletes from the front, so the tab that was scrolled to is the one left over. An offset kept
    // from the longer row would push this single tab out of the header, hence the expected return
    // to 0.
    while (host.strip.GetItemCount() > 1)
        host.strip.DeleteItem(0);
    EXPECT_EQ(host.strip.GetScrollOffset(), 0);
}

// Without fixed selection, the row holding the selected tab becomes row 0, next to the client.
// With it, the rows stay where they are and the last tab remains in row rows - 1.
TEST(TabLayout, MultiRowPutsTheSelectedRowNextToTheClient) {
    for (BOOL fixed : {FALSE, TRUE}) {
        TabHost host(SIZE{160, 200});
        host.strip.GetPaintManager()->m_bMultiRowFixedSelection = fixed;
        host.create(0, 4);
        host.fill({"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta"});
        ASSERT_GE(host.strip.GetRowIndexer()->GetRowCount(), 2);
        CSTKTabManagerItem* last = host.strip.GetItem(7);
        host.strip.SetCurSel(7);
        // Counted again after the selection, so that the comparison uses the rows as they now
        // stand.
        const int rows = host.strip.GetRowIndexer()->GetRowCount();
        EXPECT_EQ(last->m_nItemRow, fixed ? rows - 1 : 0) << fixed;
        // Row 0 lies lowest on a top strip; rows overlap by two pixels.
        const RECT r0 = host.strip.GetItem(host.strip.GetRowIndexer()->GetRow(0)->nFirstItem)->GetRect();
        const RECT r1 = host.strip.GetItem(host.strip.GetRowIndexer()->GetRow(1)->nFirstItem)->GetRect();
        EXPECT_EQ(r1.bottom - r0.top, 2) << fixed;
    }
}

// Palette numbers 3 and 64 and shape number 11 select nothing of their own and end up at the
// default palette and the property page shape. A null palette is refused: the call returns null
// and the current one stays installed.
TEST(TabPaintManager, UnknownNumbersFallBackToTheDefaults) {
    uitest::Screen screen;
    CSTKTabPaintManager painter;
    EXPECT_NE(dynamic_cast<CSTKTabPaintManager::CAppearanceSetPropertyPage*>(painter.GetAppearanceSet()), nullptr);
    EXPECT_NE(dynamic_cast<CSTKTabPaintManager::CColorSetDefault*>(painter.GetColorSet()), nullptr);
    EXPECT_TRUE(painter.m_bDrawTextEndEllipsis);
    EXPECT_TRUE(painter.m_bDrawTextNoPrefix);
    EXPECT_EQ(painter.m_rcButtonTextPadding.left, 6);
    for (int number : {3, 64}) {
        painter.SetColor(number);
        EXPECT_NE(dynamic_cast<CSTKTabPaintManager::CColorSetDefault*>(painter.GetColorSet()), nullptr) << number;
        // The replacement palette must point back at the painter that owns it, or it would have no
        // settings to read.
        EXPECT_EQ(painter.GetColorSet()->m_pPaintManager, &painter);
    }
    painter.SetAppearance(11);
    EXPECT_NE(dynamic_cast<CSTKTabPaintManager::CAppearanceSetPropertyPage*>(painter.GetAppearanceSet()), nullptr);
    CSTKTabPaintManager::CColorSet* kept = painter.GetColorSet();
    EXPECT_EQ(painter.SetColorSet(nullptr), nullptr);
    EXPECT_EQ(painter.GetColorSet(), kept);
}

// Negative heights nearer to zero than -11 become -11 in the vertical font, so -8 and -1 both give
// -11 while -12 stays. A positive height such as 8 is left alone. The horizontal font keeps the
// height as given.
TEST(TabPaintManager, SmallFontsGrowWhenTurned) {
    struct Case {
        LONG height;
        LONG vertical;
    };
    const Case cases[] = {{-8, -11}, {-1, -11}, {-10, -11}, {-12, -12}, {8, 8}};
    uitest::Screen screen;
    for (const Case& c : cases) {
        CSTKTabPaintManager painter;
        LOGFONT lf;
        lf.lfHeight = c.height;
        painter.SetFontIndirect(&lf);
        LOGFONT out;
        ASSERT_TRUE(GetObject(painter.GetFont(TRUE)->GetSafeHandle(), sizeof out, &out));
        EXPECT_EQ(out.lfHeight, c.vertical) << c.height;
        // The escapement is in tenths of a degree, so 2700 is 270 degrees counterclockwise: text
        // that reads downwards.
        EXPECT_EQ(out.lfEscapement, 2700);
        ASSERT_TRUE(GetObject(painter.GetFont(FALSE)->GetSafeHandle(), sizeof out, &out));
        EXPECT_EQ(out.lfHeight, c.height);
    }
    CSTKTabPaintManager painter;
    const HGDIOBJ before = painter.GetFont(FALSE)->GetSafeHandle();
    // A null description leaves the installed font untouched, down to the same handle.
    painter.SetFontIndirect(nullptr);
    EXPECT_EQ(painter.GetFont(FALSE)->GetSafeHandle(), before);
}

TEST(TabPaintManager, ShortenedTextsKeepStartAndEnd) {
    uitest::Screen screen;
    CSTKTabPaintManager painter;
    HDC hdc = GetDC(nullptr);
    CDC* dc = CDC::FromHandle(hdc);
    // Widths are measured with whatever font the device context holds, so the painter's font is
    // selected before the first measurement.
    SelectObject(hdc, painter.GetFont(FALSE)->GetSafeHandle());
    const CString text("abcdefghijklmnopqrstuvwxyz0123456789");
    const int full = painter.GetTextWidth(dc, text, DT_NOPREFIX);
    const int dots = painter.GetTextWidth(dc, "...", DT_NOPREFIX);
    // The widths cover a text that fits, two real cuts, one pixel more than the dots need, exactly
    // the dots, and less than the dots. In the last two cases nothing but the dots is returned,
    // even when they are wider than the space.
    for (int width : {full, full / 2, full / 3, dots + 1, dots, 1}) {
        const std::string shown = painter.ShortenText(dc, text, width, DT_NOPREFIX).str();
        if (width >= full) {
            EXPECT_EQ(shown, text.str());
            continue;
        }
        const size_t at = shown.find("...");
        ASSERT_NE(at, std::string::npos) << width;
        const std::string start = shown.substr(0, at), end = shown.substr(at + 3);
        EXPECT_EQ(text.str().compare(0, start.size(), start), 0) << shown;
        EXPECT_EQ(text.str().compare(text.str().size() - end.size(), end.size(), end), 0) << shown;
        // When the kept characters cannot be split evenly, the spare one goes to the start.
        EXPECT_LE(end.size(), start.size()) << shown;
        if (width > dots)
            EXPECT_LE(painter.GetTextWidth(dc, shown.c_str(), DT_NOPREFIX), width) << shown;
        else
            EXPECT_EQ(shown, "...");
    }
    ReleaseDC(nullptr, hdc);
}

// Draws the same path once through the painter and once with the system's own path ellipsis, each
// into its own bitmap, and compares every pixel of the text area.
TEST(TabPaintManager, PathsUseThePathEllipsis) {
    uitest::Screen screen;
    CSTKTabPaintManager painter;
    HDC screenDc = GetDC(nullptr);
    HDC hdc = CreateCompatibleDC(screenDc);
    HBITMAP a = CreateCompatibleBitmap(screenDc, 200, 20);
    HBITMAP b = CreateCompatibleBitmap(screenDc, 200, 20);
    CDC* dc = CDC::FromHandle(hdc);
    const CString path("C:\\a\\b\\c.txt");
    // Half the full width plus 8 pixels is too narrow for the whole path, so the ellipsis is
    // needed.
    const RECT rc{0, 0, painter.GetTextWidth(dc, path, DT_NOPREFIX) / 2 + 8, 20};
    auto render = [&](HBITMAP target, const std::function<void()>& draw) {
        SelectObject(hdc, target);
        const RECT all{0, 0, 200, 20};
        dc->FillSolidRect(&all, RGB(255, 255, 255));
        draw();
    };
    render(a, [&] { painter.DrawTextPathEllipsis(dc, path, rc, DT_SINGLELINE | DT_NOPREFIX); });
    RECT copy = rc;
    render(b, [&] { DrawText(hdc, path, path.GetLength(), &copy, DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS); });
    // A device context reads only the bitmap selected into it, so each one is selected again
    // before its pixels are collected.
    SelectObject(hdc, a);
    std::vector<COLORREF> first;
    for (int x = 0; x < rc.right; ++x)
        for (int y = 0; y < 20; ++y)
            first.push_back(GetPixel(hdc, x, y));
    SelectObject(hdc, b);
    std::vector<COLORREF> second;
    for (int x = 0; x < rc.right; ++x)
        for (int y = 0; y < 20; ++y)
            second.push_back(GetPixel(hdc, x, y));
    EXPECT_EQ(first, second);
    // The context goes first, because a bitmap cannot be deleted while it is still selected into
    // one.
    DeleteDC(hdc);
    DeleteObject(a);
    DeleteObject(b);
    ReleaseDC(nullptr, screenDc);
}

// An icon on a side strip is turned only if its target is square: 16 x 16 is turned, 16 x 20 is
// drawn upright. The two-coloured icon shows the direction, since a turn the other way would put
// red on the left.
TEST(TabPaintManager, SideStripIconsAreTurnedClockwise) {
    struct Case {
        RECT rc;
        bool turned;
    };
    const Case cases[] = {{{10, 10, 26, 26}, true}, {{10, 10, 26, 30}, false}};
    for (const Case& c : cases) {
        TabHost host;
        host.strip.GetPaintManager()->m_bRotateImageOnVerticalDraw = TRUE;
        host.create(1);
        host.fill({"a"});
        CSTKImageManagerIcon* icon = halfIcon();
        HDC screenDc = GetDC(nullptr);
        HDC hdc = CreateCompatibleDC(screenDc);
        HBITMAP target = CreateCompatibleBitmap(screenDc, 40, 40);
        SelectObject(hdc, target);
        CDC* dc = CDC::FromHandle(hdc);
        const RECT all{0, 0, 40, 40};
        dc->FillSolidRect(&all, RGB(0, 255, 0));
        host.strip.GetItem(0)->DrawImage(dc, c.rc, icon);
        const int w = c.rc.right - c.rc.left;
        const int h = c.rc.bottom - c.rc.top;
        const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
        // Upright: red above, blue below; turned clockwise: red right, blue left.
        const COLORREF topLeft = GetPixel(hdc, c.rc.left + 2, c.rc.top + 2);
        const COLORREF topRight = GetPixel(hdc, c.rc.left + w - 3, c.rc.top + 2);
        const COLORREF bottomLeft = GetPixel(hdc, c.rc.left + 2, c.rc.top + h - 3);
        if (c.turned) {
            EXPECT_EQ(topLeft, blue);
            EXPECT_EQ(topRight, red);
            EXPECT_EQ(bottomLeft, blue);
        } else {
            EXPECT_EQ(topLeft, red);
            EXPECT_EQ(topRight, red);
            EXPECT_EQ(bottomLeft, blue);
        }
        // Right and bottom are exclusive, so these points, such as (9, 9) and (26, 26) for the
        // square case, lie just outside. They must keep the green background.
        for (POINT p : {POINT{c.rc.left - 1, c.rc.top - 1}, POINT{c.rc.right, c.rc.bottom}, POINT{c.rc.right, c.rc.top},
                        POINT{c.rc.left - 1, c.rc.bottom}})
            EXPECT_EQ(GetPixel(hdc, p.x, p.y), RGB(0, 255, 0)) << p.x << "," << p.y;
        DeleteDC(hdc);
        DeleteObject(target);
        ReleaseDC(nullptr, screenDc);
        icon->InternalRelease();
    }
}

// Nothing is scrolled yet, so the left button is disabled, while the overflowing tabs enable the
// right one.
TEST(TabPaintManager, DisabledNavigateGlyphIsAnOutline) {
    TabHost host(SIZE{200, 120});
    host.create();
    host.fill({"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta"});
    CSTKTabManagerNavigateButton* left = host.strip.FindNavigateButton(0);
    CSTKTabManagerNavigateButton* right = host.strip.FindNavigateButton(1);
    ASSERT_FALSE(left->IsEnabled());
    ASSERT_TRUE(right->IsEnabled());
    HDC screenDc = GetDC(nullptr);
    HDC hdc = CreateCompatibleDC(screenDc);
    HBITMAP target = CreateCompatibleBitmap(screenDc, 200, 120);
    SelectObject(hdc, target);
    CDC* dc = CDC::FromHandle(hdc);
    host.strip.Paint(hdc);
    // The triangle's inside: filled for the enabled arrow, empty for the other.
    auto inside = [&](const RECT& rc, int dx) {
        const int cx = (rc.left + rc.right) / 2, cy = (rc.top + rc.bottom) / 2;
        return GetPixel(hdc, cx + dx, cy - 1);
    };
    // Taken near a corner of the left button, away from its glyph, as the background colour to
    // compare with.
    const COLORREF face = GetPixel(hdc, left->GetRect().left + 1, left->GetRect().bottom - 2);
    EXPECT_EQ(inside(left->GetRect(), 1), face);
    EXPECT_NE(inside(right->GetRect(), -1), face);
    (void)dc;
    DeleteDC(hdc);
    DeleteObject(target);
    ReleaseDC(nullptr, screenDc);
}

}  // namespace

namespace {

// A caption of 32767 characters must neither widen the tab beyond the maximum of 200 nor upset
// painting, in either ellipsis mode.
TEST(TabPaintManager, HugeCaptionDrawsShortened) {
    for (BOOL pathEllipsis : {FALSE, TRUE}) {
        TabHost host(SIZE{300, 80});
        host.strip.GetPaintManager()->m_bDrawTextPathEllipsis = pathEllipsis;
        host.strip.GetPaintManager()->m_nMaxTabWidth = 200;
        host.create();
        const std::string caption(32767, 'w');
        host.fill({caption, "next"});
        EXPECT_EQ(host.strip.GetItem(0)->m_nLength, 200);
        HDC screenDc = GetDC(nullptr);
        HDC hdc = CreateCompatibleDC(screenDc);
        HBITMAP target = CreateCompatibleBitmap(screenDc, 300, 80);
        SelectObject(hdc, target);
        host.strip.Paint(hdc);
        // Painting may leave another font selected, so the painter's font is put back before the
        // text is measured for shortening.
        SelectObject(hdc, host.strip.GetPaintManager()->GetFont(FALSE)->GetSafeHandle());
        const std::string shown =
            host.strip.GetPaintManager()->ShortenText(CDC::FromHandle(hdc), caption.c_str(), 150, DT_NOPREFIX).str();
        EXPECT_LT(shown.size(), 100u);
        EXPECT_NE(shown.find("..."), std::string::npos);
        DeleteDC(hdc);
        DeleteObject(target);
        ReleaseDC(nullptr, screenDc);
    }
}

}  // namespace
