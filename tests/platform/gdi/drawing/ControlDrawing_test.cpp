/*
 * Checks the classic control look pixel by pixel: edges, button frames, scroll arrows, and images
 * or text drawn in a state. The tests draw on small canvases through their dc and read single
 * pixels back with rgb, comparing them with one shared palette of expected colours. Edge and arrow
 * variants run from tables, with a fresh canvas for each row so that no pixel carries over. Where
 * the exact shape depends on a glyph or an arrow size, the tests count pixels or compare widths
 * instead of fixing positions.
 */
#include "platform/gdi/drawing/ControlDrawing.h"

#include "platform/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace win;
using gditest::Canvas;
using gditest::px;

namespace {
// face and light have the same value, so a check against one cannot tell it from the other; the
// checks on white, shadow and dark are what separate the edge styles.
const std::uint32_t face = px(212, 208, 200), shadow = px(128, 128, 128), dark = px(64, 64, 64),
                    light = px(212, 208, 200), white = px(255, 255, 255), black = 0;
}

TEST(ControlDrawing, EdgeColoursTable) {
    // Corner and side pixels of a 6 x 6 edge: outer top-left, outer
    // bottom-right, inner top-left, inner bottom-right.
    struct Case {
        const char* name;
        UINT edge, flags;
        std::uint32_t outerTL, outerBR, innerTL, innerBR;
    } cases[] = {
        {"raised", EDGE_RAISED, BF_RECT, light, dark, white, shadow},
        {"raised soft", EDGE_RAISED, BF_RECT | BF_SOFT, white, dark, light, shadow},
        {"sunken", EDGE_SUNKEN, BF_RECT, shadow, white, dark, light},
        {"etched", EDGE_ETCHED, BF_RECT, shadow, white, white, shadow},
        {"flat", EDGE_SUNKEN, BF_RECT | BF_FLAT, shadow, shadow, face, face},
    };
    for (const Case& k : cases) {
        // The background px(1, 2, 3) matches no colour in the table, so a pixel that DrawEdge left
        // alone cannot pass for a drawn one.
        Canvas c(6, 6, false, px(1, 2, 3));
        RECT r{0, 0, 6, 6};
        DrawEdge(c.dc, &r, k.edge, k.flags);
        EXPECT_EQ(c.rgb(2, 0), k.outerTL) << k.name;
        EXPECT_EQ(c.rgb(0, 2), k.outerTL) << k.name;
        EXPECT_EQ(c.rgb(5, 0), k.outerBR) << k.name << ": the top-right corner belongs to the right side";
        EXPECT_EQ(c.rgb(2, 5), k.outerBR) << k.name;
        // In a 6-pixel square the outer lines are row and column 0 and 5, the inner ones 1 and 4.
        // So (2, 1) is on the inner top line and (4, 2) on the inner right line.
        EXPECT_EQ(c.rgb(2, 1), k.innerTL) << k.name;
        EXPECT_EQ(c.rgb(4, 2), k.innerBR) << k.name;
        EXPECT_EQ(c.rgb(2, 2), px(1, 2, 3)) << k.name << ": no middle without BF_MIDDLE";
    }
}

TEST(ControlDrawing, EdgeAdjustsAndFillsTheMiddle) {
    Canvas c(6, 6);
    RECT r{0, 0, 6, 6};
    DrawEdge(c.dc, &r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_ADJUST);
    // BF_ADJUST writes the remaining interior back into r: two lines on each side turn 0..6 into
    // 2..4. Pixel (2, 2) is therefore the first one of the filled middle.
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.right, 4);
    EXPECT_EQ(c.rgb(2, 2), face);
}

TEST(ControlDrawing, FrameControlsDrawTheirStates) {
    Canvas check(13, 13), unchecked(13, 13);
    RECT r{0, 0, 13, 13};
    DrawFrameControl(check.dc, &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    DrawFrameControl(unchecked.dc, &r, DFC_BUTTON, DFCS_BUTTONCHECK);
    EXPECT_EQ(unchecked.rgb(6, 6), white) << "an empty box is the window colour";
    EXPECT_EQ(check.rgb(6, 6), black) << "the mark crosses the middle";
    EXPECT_EQ(check.rgb(0, 0), shadow);
    // The inactive box shows the face colour in its middle where the active one shows white, so
    // the two states differ even without a mark.
    Canvas inactive(13, 13);
    DrawFrameControl(inactive.dc, &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_INACTIVE);
    EXPECT_EQ(inactive.rgb(6, 6), face);

    Canvas push(10, 10), pushed(10, 10);
    RECT p{0, 0, 10, 10};
    DrawFrameControl(push.dc, &p, DFC_BUTTON, DFCS_BUTTONPUSH);
    DrawFrameControl(pushed.dc, &p, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
    // The pushed state swaps the lighting: the raised button ends in a dark line at its bottom
    // right, while the pushed one starts with a shadow line at its top left.
    EXPECT_EQ(push.rgb(9, 9), dark);
    EXPECT_EQ(pushed.rgb(0, 0), shadow);
    EXPECT_EQ(push.rgb(5, 5), face);
}

TEST(ControlDrawing, ScrollArrowsPointTheirWay) {
    struct Case {
        UINT state;
        int tipX, tipY, baseX, baseY;  // a pixel at the tip side empty, one at the base side inked
    } cases[] = {
        {DFCS_SCROLLUP, 8, 6, 8, 8},
        {DFCS_SCROLLDOWN, 8, 9, 8, 7},
    };
    for (const Case& k : cases) {
        Canvas c(16, 16);
        RECT r{0, 0, 16, 16};
        DrawFrameControl(c.dc, &r, DFC_SCROLL, k.state);
        // These start values are crossed on purpose. If no black pixel turns up they stay at 16
        // and -1, and the assertion below stops the test before row 16 or -1 is read.
        int inkTop = 16, inkBottom = -1, widthTop = 0, widthBottom = 0;
        // Scanning 2..13 of 0..15 skips the two-pixel border on each side, so only the arrow
        // itself sets the ink rows.
        for (int y = 2; y < 14; ++y)
            for (int x = 2; x < 14; ++x)
                if (c.rgb(x, y) == black) {
                    inkTop = std::min(inkTop, y);
                    inkBottom = std::max(inkBottom, y);
                }
        ASSERT_LE(inkTop, inkBottom) << "no arrow drawn";
        for (int x = 0; x < 16; ++x) {
            widthTop += c.rgb(x, inkTop) == black;
            widthBottom += c.rgb(x, inkBottom) == black;
        }
        // Only the first and last ink rows are compared, the narrower being the tip. The arrow may
        // change size or move without breaking the test, as long as it points the right way.
        if (k.state == DFCS_SCROLLUP)
            EXPECT_LT(widthTop, widthBottom) << "up: the tip is on top";
        else
            EXPECT_GT(widthTop, widthBottom) << "down: the tip is below";
    }
}

TEST(ControlDrawing, DrawStateMonoFillsTheImageWithTheBrush) {
    // A 3 x 1 bitmap: white, black, grey. Its non-white pixels are the image.
    const std::uint32_t words[3] = {0x00FFFFFF, 0, 0x00808080};
    HBITMAP b = CreateBitmap(3, 1, 1, 32, words);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    Canvas c(4, 2, false, px(0, 0, 255));
    // Drawn at x = 1, so bitmap pixels 0, 1 and 2 land on canvas pixels 1, 2 and 3. White leaves
    // the blue background, while black and grey both become plain red: the brush replaces the
    // shade.
    DrawState(c.dc, red, nullptr, reinterpret_cast<LPARAM>(b), 0, 1, 0, 0, 0, DST_BITMAP | DSS_MONO);
    EXPECT_EQ(c.rgb(1, 0), px(0, 0, 255));
    EXPECT_EQ(c.rgb(2, 0), px(255, 0, 0));
    EXPECT_EQ(c.rgb(3, 0), px(255, 0, 0));
    Canvas d(4, 2, false, px(0, 0, 255));
    DrawState(d.dc, nullptr, nullptr, reinterpret_cast<LPARAM>(b), 0, 0, 0, 0, 0, DST_BITMAP | DSS_DISABLED);
    // The black bitmap pixel at (1, 0) appears in shadow at its own place and in white at (2, 1).
    EXPECT_EQ(d.rgb(1, 0), shadow);
    EXPECT_EQ(d.rgb(2, 1), white) << "the highlight copy one pixel down and right";
    Canvas n(4, 2, false, px(0, 0, 255));
    // With no state flag the bitmap keeps its own colours, and its white pixel is now painted too.
    DrawState(n.dc, nullptr, nullptr, reinterpret_cast<LPARAM>(b), 0, 0, 0, 0, 0, DST_BITMAP);
    EXPECT_EQ(n.rgb(0, 0), white);
    EXPECT_EQ(n.rgb(2, 0), px(128, 128, 128));
    DeleteObject(red);
    DeleteObject(b);
}

TEST(ControlDrawing, DrawStatePrefixTextDisabledIsEmbossed) {
    LOGFONT lf;
    // A negative height asks for a character height of 11 pixels, not a cell height.
    lf.lfHeight = -11;
    std::strncpy(lf.lfFaceName, "Tahoma", LF_FACESIZE - 1);
    Canvas c(60, 20, false, px(0, 0, 255));
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(c.dc, font);
    DrawState(c.dc, nullptr, nullptr, reinterpret_cast<LPARAM>("&Open"), 0, 2, 2, 0, 0, DST_PREFIXTEXT | DSS_DISABLED);
    int shadows = 0, highlights = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            shadows += c.rgb(x, y) == shadow;
            highlights += c.rgb(x, y) == white;
        }
    // The bounds are loose because the exact counts depend on the glyph shapes; they only require
    // that both copies of the text are visible.
    EXPECT_GT(shadows, 10);
    EXPECT_GT(highlights, 3);
    // The font has to leave the DC before it is deleted, since GDI does not delete an object that
    // is still selected.
    SelectObject(c.dc, old);
    DeleteObject(font);
}
