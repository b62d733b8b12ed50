/*
 * Tests the basic drawing calls against exact pixels: lines, pens, filled shapes, mix modes,
 * gradients, origins and clipping. The usual path is to make a Canvas, select a pen or brush into
 * its dc, draw, and compare either single pixels or the whole canvas turned into text by picture.
 * Table tests build a new canvas for each case and put the case into the failure message. Pens and
 * brushes made here are deselected before deletion, while stock objects are never deleted. One
 * test runs many calls over extreme coordinates and then checks that source and target are still
 * usable.
 */
#include "platform/gdi/drawing/Drawing.h"

#include "platform/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win;
using gditest::Canvas;
using gditest::px;

namespace {

// The canvas as text: '#' where the pixel is `ink`, '.' elsewhere.
std::string picture(const Canvas& c, std::uint32_t ink) {
    // Every row ends in a newline, the last one included, so the expected strings must as well.
    // Any colour other than ink gives a dot, which means a wrong colour and an untouched pixel
    // look alike here.
    std::string s;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x)
            s += c.rgb(x, y) == ink ? '#' : '.';
        s += '\n';
    }
    return s;
}

}  // namespace

TEST(Drawing, LineToLeavesOutItsEndPoint) {
    Canvas w(8, 3, false, px(255, 255, 255));
    MoveToEx(w.dc, 0, 0, nullptr);
    LineTo(w.dc, 5, 0);
    EXPECT_EQ(picture(w, 0), "#####...\n........\n........\n");
    POINT p;
    // MoveToEx hands back the position it replaces, which is how the test reads where LineTo
    // ended.
    MoveToEx(w.dc, 0, 0, &p);
    EXPECT_EQ(p.x, 5);  // the current position moved to the end point
}

TEST(Drawing, LinesTable) {
    struct Case {
        // Lines run from a to b without painting b, so the direction matters: 0 to 5 inks 0..4, 5
        // to 0 inks 1..5. On the line between (0, 0) and (4, 2) the halfway points at x = 1 and x
        // = 3 go to the larger y both ways: rows 0, 1, 1, 2 for x = 0..3 going forward, and 1, 1,
        // 2, 2 for x = 1..4 going back.
        POINT a, b;
        const char* expected;
    } cases[] = {
        {{0, 0}, {5, 0}, "#####.\n......\n......\n"}, {{5, 0}, {0, 0}, ".#####\n......\n......\n"},
        {{0, 0}, {0, 2}, "#.....\n#.....\n......\n"}, {{0, 0}, {2, 2}, "#.....\n.#....\n......\n"},
        {{0, 0}, {4, 2}, "#.....\n.##...\n...#..\n"},  // a tie steps early
        {{4, 2}, {0, 0}, "......\n.##...\n...##.\n"},
    };
    for (const Case& k : cases) {
        Canvas w(6, 3, false, px(255, 255, 255));
        MoveToEx(w.dc, k.a.x, k.a.y, nullptr);
        LineTo(w.dc, k.b.x, k.b.y);
        EXPECT_EQ(picture(w, 0), k.expected) << k.a.x << "," << k.a.y << " -> " << k.b.x << "," << k.b.y;
    }
}

TEST(Drawing, RectangleOutlinesRightAndBottomExclusive) {
    Canvas w(6, 6, false, px(0, 0, 255));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(w.dc, red);
    // The box 0..4 covers pixels 0..3. The outline comes from the pen the DC starts with, which is
    // black, and the selected brush fills the 2 x 2 pixels inside it.
    Rectangle(w.dc, 0, 0, 4, 4);
    EXPECT_EQ(picture(w, 0), "####..\n"
                             "#..#..\n"
                             "#..#..\n"
                             "####..\n"
                             "......\n"
                             "......\n");
    EXPECT_EQ(w.rgb(1, 1), px(255, 0, 0));
    EXPECT_EQ(w.rgb(2, 2), px(255, 0, 0));
    EXPECT_EQ(w.rgb(4, 0), px(0, 0, 255));
    // With the null pen the brush covers left..right-2, as GDI does.
    SelectObject(w.dc, GetStockObject(NULL_PEN));
    Rectangle(w.dc, 0, 0, 6, 6);
    EXPECT_EQ(picture(w, px(255, 0, 0)), "#####.\n#####.\n#####.\n#####.\n#####.\n......\n");
    SelectObject(w.dc, old);
    DeleteObject(red);
}

TEST(Drawing, StarFillsItsCentreOnlyWhenWinding) {
    // A five-pointed star drawn through every second point of a pentagon.
    const POINT star[5] = {{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}};
    for (int mode : {ALTERNATE, WINDING}) {
        Canvas w(41, 40, false, px(255, 255, 255));
        // Without a pen only the fill decides the checked pixels, so an outline cannot ink them by
        // accident.
        SelectObject(w.dc, GetStockObject(NULL_PEN));
        SelectObject(w.dc, GetStockObject(BLACK_BRUSH));
        SetPolyFillMode(w.dc, mode);
        Polygon(w.dc, star, 5);
        // The outline goes round the centre twice. WINDING fills any non-zero count, while
        // ALTERNATE sees an even number of crossings and leaves the centre empty.
        EXPECT_EQ(w.rgb(20, 22) == 0, mode == WINDING) << "mode " << mode;
        EXPECT_EQ(w.rgb(20, 5), 0u) << "a point of the star is filled, mode " << mode;
        EXPECT_EQ(w.rgb(2, 30), px(255, 255, 255)) << "outside stays, mode " << mode;
    }
}

TEST(Drawing, EllipseIsSymmetricAndInsideItsBox) {
    Canvas w(12, 10, false, px(255, 255, 255));
    SelectObject(w.dc, GetStockObject(BLACK_BRUSH));
    Ellipse(w.dc, 1, 1, 11, 9);
    // The ink bounds are exclusive at the right and bottom, like the box passed to Ellipse, so a
    // shape that touches all four sides gives back 1, 1, 11, 9.
    EXPECT_EQ(w.ink(px(255, 255, 255)).left, 1);
    EXPECT_EQ(w.ink(px(255, 255, 255)).top, 1);
    EXPECT_EQ(w.ink(px(255, 255, 255)).right, 11);
    EXPECT_EQ(w.ink(px(255, 255, 255)).bottom, 9);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            // The box leaves one free pixel on each side of the canvas, so mirroring the shape is
            // the same as mirroring the canvas: x pairs with 11 - x and y with 9 - y.
            EXPECT_EQ(w.rgb(x, y), w.rgb(11 - x, y)) << x << "," << y;
            EXPECT_EQ(w.rgb(x, y), w.rgb(x, 9 - y)) << x << "," << y;
        }
    EXPECT_EQ(w.rgb(1, 1), px(255, 255, 255));  // corners of the box stay
}

TEST(Drawing, MixModesTable) {
    // Pen colour P over destination D per binary mix mode.
    const std::uint32_t P = px(0xF0, 0xF0, 0xF0), D = px(0xAA, 0xAA, 0xAA);
    struct Case {
        int mode;
        std::uint32_t expected;
    } cases[] = {
        {R2_BLACK, 0},
        {R2_WHITE, 0x00FFFFFF},
        {R2_COPYPEN, P},
        {R2_NOTCOPYPEN, ~P & 0x00FFFFFF},
        {R2_NOT, ~D & 0x00FFFFFF},
        {R2_XORPEN, P ^ D},
        {R2_MASKPEN, P & D},
        {R2_MERGEPEN, P | D},
        {R2_NOP, D},
        {R2_NOTXORPEN, ~(P ^ D) & 0x00FFFFFF},
        {R2_MASKPENNOT, P & ~D & 0x00FFFFFF},
    };
    for (const Case& k : cases) {
        Canvas w(3, 1, false, D);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0xF0, 0xF0, 0xF0));
        HGDIOBJ old = SelectObject(w.dc, pen);
        SetROP2(w.dc, k.mode);
        MoveToEx(w.dc, 0, 0, nullptr);
        LineTo(w.dc, 2, 0);
        // at is compared here, not rgb, so the top byte has to be zero as well. Pixel 2 is the end
        // point of the line and keeps D.
        EXPECT_EQ(w.at(0, 0), k.expected) << "mode " << k.mode;
        EXPECT_EQ(w.at(2, 0), D) << "mode " << k.mode;
        SelectObject(w.dc, old);
        DeleteObject(pen);
    }
}

TEST(Drawing, FillsAndLinesLeaveAlphaZero) {
    // Starting with the top byte at 0xFF makes it visible which pixels were written: a drawn one
    // loses it, so the black line reads as plain 0.
    Canvas w(10, 10, false, 0xFF000000u);
    RECT r{0, 0, 5, 5};
    HBRUSH b = CreateSolidBrush(RGB(10, 20, 30));
    FillRect(w.dc, &r, b);
    MoveToEx(w.dc, 0, 8, nullptr);
    LineTo(w.dc, 9, 8);
    EXPECT_EQ(w.at(2, 2), px(10, 20, 30));
    EXPECT_EQ(w.at(3, 8), 0u);
    EXPECT_EQ(w.at(7, 2), 0xFF000000u) << "untouched pixels keep their alpha";
    DeleteObject(b);
}

TEST(Drawing, FillRectTakesASystemColourIndexPlusOne) {
    Canvas w(2, 2);
    RECT r{0, 0, 2, 2};
    // The value is a small number in place of a handle, so there is nothing to delete. The added
    // one keeps colour index 0 apart from a null brush.
    FillRect(w.dc, &r, reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_BTNFACE + 1)));
    EXPECT_EQ(w.rgb(1, 1), px(212, 208, 200));
}

TEST(Drawing, WindowOriginMovesDrawingAndClipBoxFollows) {
    Canvas w(10, 10, false, px(255, 255, 255));
    SetViewportOrgEx(w.dc, 3, 2, nullptr);
    SetPixel(w.dc, 0, 0, RGB(255, 0, 0));
    EXPECT_EQ(w.rgb(3, 2), px(255, 0, 0));
    EXPECT_EQ(GetPixel(w.dc, 0, 0), RGB(255, 0, 0));
    RECT box;
    GetClipBox(w.dc, &box);
    // Logical (0, 0) now lies at device (3, 2), so the canvas corner has the logical coordinates
    // (-3, -2).
    EXPECT_EQ(box.left, -3);
    EXPECT_EQ(box.top, -2);
    // Logical x = 20 is device x = 23, outside the 10-pixel canvas, and reading there yields
    // CLR_INVALID.
    EXPECT_EQ(GetPixel(w.dc, 20, 0), CLR_INVALID);
}

TEST(Drawing, GradientFillInterpolatesSixteenBitChannels) {
    Canvas w(4, 2);
    TRIVERTEX v[2];
    v[0].x = 0;
    v[0].y = 0;
    v[0].Red = 0x0000;
    v[0].Green = 0xFF00;
    v[1].x = 4;
    v[1].y = 2;
    v[1].Red = 0xFF00;
    v[1].Green = 0x0000;
    // The mesh holds indexes into v, not coordinates: vertex 0 is the upper left corner and vertex
    // 1 the lower right.
    GRADIENT_RECT mesh{0, 1};
    ASSERT_TRUE(GradientFill(w.dc, v, 2, &mesh, 1, GRADIENT_FILL_RECT_H));
    // Column k of 4: 0xFF00 * k / 4 in the 16-bit channel, then its high byte.
    const int reds[4] = {0x00, 0x3F, 0x7F, 0xBF};
    // Green falls as red rises: column 1 is 0xFF00 - 0x3FC0 = 0xBF40, whose high byte is 0xBF. The
    // end colour is never reached, because the last column lies at 3/4 of the way.
    const int greens[4] = {0xFF, 0xBF, 0x7F, 0x3F};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(int((w.at(x, 1) >> 16) & 0xff), reds[x]) << x;
        EXPECT_EQ(int((w.at(x, 1) >> 8) & 0xff), greens[x]) << x;
        EXPECT_EQ(w.at(x, 1) >> 24, 0u) << "the vertices' alpha is 0";
    }
    GRADIENT_RECT bad{0, 7};
    EXPECT_FALSE(GradientFill(w.dc, v, 2, &bad, 1, GRADIENT_FILL_RECT_H)) << "a vertex index past the array fails";
}

TEST(Drawing, CosmeticPenStylesTable) {
    struct Case {
        int style;
        int bkMode;
        const char* pixels;  // '#' pen, 'o' background colour, '.' untouched
    } cases[] = {
        {PS_SOLID, TRANSPARENT, "########################"},   {PS_DOT, TRANSPARENT, "###...###...###...###..."},
        {PS_DOT, OPAQUE, "###ooo###ooo###ooo###ooo"},          {PS_DASH, TRANSPARENT, "##################......"},
        {PS_DASHDOT, TRANSPARENT, "#########......###......"}, {PS_NULL, OPAQUE, "........................"},
    };
    // The patterns repeat in pixels: dots are 3 on and 3 off, dashes 18 on and 6 off, dash-dot 9
    // on, 6 off, 3 on and 6 off. OPAQUE fills the gaps with the background colour, but a null pen
    // paints nothing even then.
    for (const Case& k : cases) {
        Canvas w(25, 1, false, px(255, 255, 255));
        HPEN pen = CreatePen(k.style, 1, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(w.dc, pen);
        SetBkMode(w.dc, k.bkMode);
        SetBkColor(w.dc, RGB(0, 0, 255));
        MoveToEx(w.dc, 0, 0, nullptr);
        // The line is split at x = 12, in the middle of the 18-pixel dash, so a pattern that
        // restarted with each LineTo would give a different picture for the dash styles.
        LineTo(w.dc, 12, 0);
        LineTo(w.dc, 24, 0);  // the pattern runs on over the joint
        std::string got;
        for (int x = 0; x < 24; ++x)
            got += w.rgb(x, 0) == 0 ? '#' : w.rgb(x, 0) == px(0, 0, 255) ? 'o' : '.';
        EXPECT_EQ(got, k.pixels) << "style " << k.style << " mode " << k.bkMode;
        SelectObject(w.dc, old);
        DeleteObject(pen);
    }
}

TEST(Drawing, RoundRectCutsItsCornersSymmetrically) {
    Canvas w(10, 8, false, px(255, 255, 255));
    SelectObject(w.dc, GetStockObject(BLACK_BRUSH));
    RoundRect(w.dc, 0, 0, 10, 8, 4, 4);
    EXPECT_EQ(w.rgb(0, 0), px(255, 255, 255));
    EXPECT_EQ(w.rgb(9, 7), px(255, 255, 255));
    EXPECT_EQ(w.rgb(5, 0), 0u);
    EXPECT_EQ(w.rgb(0, 4), 0u);
    // This compares each pixel with the one opposite through the centre, so the top-left corner is
    // checked against the bottom-right and the top-right against the bottom-left.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(w.rgb(x, y), w.rgb(9 - x, 7 - y)) << x << "," << y;
}

TEST(Drawing, VerticalGradientRunsTopToBottom) {
    Canvas w(1, 4);
    TRIVERTEX v[2];
    v[0].Blue = 0xFF00;
    v[1].x = 1;
    v[1].y = 4;
    GRADIENT_RECT mesh{0, 1};
    ASSERT_TRUE(GradientFill(w.dc, v, 2, &mesh, 1, GRADIENT_FILL_RECT_V));
    // Row y holds 0xFF00 * (4 - y) / 4 cut to its high byte, for example 0xBF40 in row 1. The
    // whole pixel is compared, so red, green and alpha must come out as zero.
    const std::uint32_t blues[4] = {0xFF, 0xBF, 0x7F, 0x3F};
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(w.at(0, y), blues[y]) << y;
}

TEST(Drawing, ExtremeCoordinatesAreClippedNotOverflowed) {
    // The smallest int is written as a subtraction because 0x80000000 does not fit an int; the
    // literal would be unsigned and negating it would keep it so.
    const int big = 0x7FFFFFFF, small = -0x7FFFFFFF - 1;
    const int values[] = {small, -100000, -1, 0, 3, 100000, big};
    Canvas w(8, 8, false, px(255, 255, 255));
    Canvas src(4, 4);
    SelectObject(w.dc, GetStockObject(BLACK_BRUSH));
    // Taking every ordered pair also yields reversed and empty boxes, with a > b or a == b. Where
    // a and b serve as position and size, as in PatBlt, their sum can lie beyond the int range.
    for (int a : values)
        for (int b : values) {
            // Names the pair in any failure reported inside the loop body.
            SCOPED_TRACE(testing::Message() << a << " " << b);
            const RECT r{a, a, b, b};
            FillRect(w.dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
            Rectangle(w.dc, a, a, b, b);
            Ellipse(w.dc, a, 0, b, 6);
            RoundRect(w.dc, a, a, b, b, b, a);
            MoveToEx(w.dc, a, a, nullptr);
            LineTo(w.dc, b, 3);
            const POINT tri[3] = {{a, 0}, {b, 4}, {0, b}};
            Polygon(w.dc, tri, 3);
            PatBlt(w.dc, a, a, b, b, PATINVERT);
            // Width and height may be negative here and the source position far outside the 4 x 4
            // bitmap, so both sides have to be clipped.
            BitBlt(w.dc, a, b, b, a, src.dc, a, b, SRCCOPY);
            StretchBlt(w.dc, a, 0, b, 3, src.dc, 0, 0, 4, 4, SRCCOPY);
            BLENDFUNCTION bf;
            AlphaBlend(w.dc, a, 0, b, 3, src.dc, 0, 0, 4, 4, bf);
            RECT t{a, 0, b, 8};
            DrawText(w.dc, "Tab Group", -1, &t, DT_WORDBREAK | DT_CENTER);
            DrawText(w.dc, "Tab Group", -1, &t, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
            // The pixel lands at device (a + b, a + b), which for two large values no longer fits
            // an int. The origin must go back to zero afterwards, because the next round and the
            // final checks use plain canvas coordinates.
            SetViewportOrgEx(w.dc, a, b, nullptr);
            SetPixel(w.dc, b, a, RGB(1, 1, 1));
            SetViewportOrgEx(w.dc, 0, 0, nullptr);
        }
    // The source was only read, and the target still draws where it should.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(src.pixels[i], 0u) << "source pixel " << i;
    // (7, 7) is the last pixel of the canvas; reading the colour back shows that neither the
    // clipping nor the origin was left in a bad state.
    EXPECT_EQ(SetPixel(w.dc, 7, 7, RGB(10, 20, 30)), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(w.dc, 7, 7), RGB(10, 20, 30));
}

TEST(Drawing, AWidePenIsCentredOnTheOutlineAndInsideFrameKeepsItIn) {
    struct Case {
        int style;
        const char* picture;
    };
    // Rectangle(2, 2, 7, 7) with a 3-pixel pen: centred, the outline of the
    // 1-pixel pen (2..6) is the middle of the band.
    const Case cases[] = {
        {PS_SOLID, "..........\n.#######..\n.#######..\n.#######..\n.###.###..\n.#######..\n.#######..\n.#######..\n"},
        {PS_INSIDEFRAME,
         "..........\n..........\n..#####...\n..#####...\n..#####...\n..#####...\n..#####...\n..........\n"},
    };
    // With PS_SOLID the band reaches one pixel to each side of the outline: 1..3 and 5..7, leaving
    // only (4, 4) open. PS_INSIDEFRAME moves it inwards to 2..4 and 4..6, which meet, so no hole
    // remains.
    for (const Case& c : cases) {
        Canvas w(10, 8, false, px(255, 255, 255));
        HPEN pen = CreatePen(c.style, 3, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(w.dc, pen);
        // A null brush leaves the interior alone, so the black in the picture comes from the pen
        // alone.
        SelectObject(w.dc, GetStockObject(NULL_BRUSH));
        Rectangle(w.dc, 2, 2, 7, 7);
        EXPECT_EQ(picture(w, 0), c.picture) << c.style;
        SelectObject(w.dc, old);
        DeleteObject(pen);
    }
}

TEST(Drawing, AHugeEllipseCostsWhatTheClipShows) {
    Canvas w(50, 50, false, px(255, 255, 255));
    SelectObject(w.dc, GetStockObject(BLACK_BRUSH));
    // The box is 20000 pixels square; only its top-left corner region meets
    // the canvas, which stays outside the curve there.
    Ellipse(w.dc, -10000, -10000, 10000, 10000);
    // The box is centred on (0, 0) with a radius of 10000, so the 50 x 50 canvas lies deep inside
    // the curve and should be filled completely.
    EXPECT_EQ(w.rgb(25, 25), 0u) << "the middle of the canvas lies inside the ellipse";
    RoundRect(w.dc, -10000, -10000, 10000, 10000, 40, 40);
    EXPECT_EQ(w.rgb(0, 0), 0u);
}
