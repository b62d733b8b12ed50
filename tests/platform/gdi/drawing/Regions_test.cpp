/*
 * Checks the region calls by building small regions, combining, clipping with, framing or
 * serialising them, and probing the outcome. Membership is tested point by point with PtInRegion,
 * the extent through GetRgnBox or GetClipBox, and the shape's complexity through the returned
 * SIMPLEREGION or COMPLEXREGION. Drawing tests read the pixels of a Canvas instead. Right and
 * bottom edges are exclusive throughout, so a probe on an edge coordinate must land outside.
 * Regions are made and deleted inside the test that uses them, so no state passes between tests.
 */
#include "platform/gdi/drawing/Regions.h"

#include "platform/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using namespace win;
using gditest::Canvas;
using gditest::px;

namespace {
bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
}  // namespace

// Two 10 x 10 squares that share the area from 5 to 10 go through four modes. Only AND leaves a
// single rectangle, hence its SIMPLEREGION. XOR keeps the full 0 to 15 box although its middle is
// gone. DIFF leaves an L shape, and (9, 4) stays in it because the second square starts at y 5.
TEST(Regions, CombineModesTable) {
    struct Probe {
        int x, y;
        bool inside;
    };
    struct Case {
        int mode;
        const char* name;
        int result;
        RECT box;
        Probe probes[4];
    } cases[] = {
        {RGN_OR, "OR", COMPLEXREGION, {0, 0, 15, 15}, {{2, 2, true}, {12, 12, true}, {12, 2, false}, {7, 7, true}}},
        {RGN_AND, "AND", SIMPLEREGION, {5, 5, 10, 10}, {{2, 2, false}, {12, 12, false}, {7, 7, true}, {9, 9, true}}},
        {RGN_XOR, "XOR", COMPLEXREGION, {0, 0, 15, 15}, {{2, 2, true}, {12, 12, true}, {7, 7, false}, {12, 2, false}}},
        {RGN_DIFF, "DIFF", COMPLEXREGION, {0, 0, 10, 10}, {{2, 2, true}, {12, 12, false}, {7, 7, false}, {9, 4, true}}},
    };
    for (const Case& k : cases) {
        // CombineRgn writes into an existing region, so r must be created first, here as an empty
        // one.
        HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), r = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(r, a, b, k.mode), k.result) << k.name;
        RECT box;
        GetRgnBox(r, &box);
        EXPECT_TRUE(sameRect(box, k.box))
            << k.name << " box " << box.left << "," << box.top << "," << box.right << "," << box.bottom;
        for (const Probe& p : k.probes)
            EXPECT_EQ(PtInRegion(r, p.x, p.y) != 0, p.inside) << k.name << " " << p.x << "," << p.y;
        // These two points sit on the first square's exclusive edges and clear of the second
        // square, so the answer is the same in every mode.
        EXPECT_FALSE(PtInRegion(r, 10, 2)) << "right and bottom edges are outside";
        EXPECT_FALSE(PtInRegion(r, 2, 10)) << "right and bottom edges are outside";
        DeleteObject(a);
        DeleteObject(b);
        DeleteObject(r);
    }
}

TEST(Regions, DockingOutlineWithHangingTab) {
    // A group outline with a tab hanging below it: (ring B OR ring A) XOR
    // ring C, for the rectangle (0, 0, 100, 80).
    auto ring = [](RECT r) {
        HRGN outer = CreateRectRgnIndirect(&r);
        // The border takes 4 units from each side, so a side of 8 or less has no interior.
        // Rectangle c below is only 4 high and therefore comes back solid.
        if (r.right - r.left <= 8 || r.bottom - r.top <= 8)
            return outer;  // too small for a hole
        HRGN inner = CreateRectRgn(r.left + 4, r.top + 4, r.right - 4, r.bottom - 4);
        // The outer region is both source and destination here, so the call has to cope with
        // replacing one of its own operands.
        CombineRgn(outer, outer, inner, RGN_DIFF);
        DeleteObject(inner);
        return outer;
    };
    // The tab b overlaps the group's bottom border, y 56 to 60. The strip c covers that overlap
    // between the tab's side walls, x 9 to 51.
    const RECT a{0, 0, 100, 60}, b{5, 56, 55, 80}, c{9, 56, 51, 60};
    HRGN ra = ring(a), rb = ring(b), rc = ring(c), out = CreateRectRgn(0, 0, 0, 0);
    // The union has to come before the XOR. Point (30, 58) lies in all three shapes: OR counts it
    // once and XOR with c then clears it, whereas three XORs would leave it set.
    CombineRgn(out, rb, ra, RGN_OR);
    EXPECT_EQ(CombineRgn(out, out, rc, RGN_XOR), COMPLEXREGION);
    RECT box;
    GetRgnBox(out, &box);
    EXPECT_TRUE(sameRect(box, RECT{0, 0, 100, 80}));
    EXPECT_TRUE(PtInRegion(out, 1, 30)) << "left side of the group";
    EXPECT_TRUE(PtInRegion(out, 6, 70)) << "left side of the tab";
    EXPECT_FALSE(PtInRegion(out, 30, 58)) << "the opening between group and tab";
    EXPECT_TRUE(PtInRegion(out, 70, 58)) << "bottom edge of the group beside the tab";
    EXPECT_FALSE(PtInRegion(out, 50, 30)) << "inside the group";
    for (HRGN h : {ra, rb, rc, out})
        DeleteObject(h);
}

TEST(Regions, ClipRegionLimitsDrawing) {
    Canvas c(10, 10, false, px(255, 255, 255));
    HRGN clip = CreateRectRgn(2, 2, 5, 5);
    EXPECT_EQ(SelectClipRgn(c.dc, clip), SIMPLEREGION);
    // Cutting out the one middle pixel of the 3 x 3 clip leaves a ring of eight. The clip turns
    // complex while its box stays (2, 2, 5, 5).
    ExcludeClipRect(c.dc, 3, 3, 4, 4);
    RECT all{0, 0, 10, 10};
    FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.rgb(1, 1), px(255, 255, 255));
    EXPECT_EQ(c.rgb(2, 2), 0u);
    EXPECT_EQ(c.rgb(3, 3), px(255, 255, 255)) << "excluded";
    EXPECT_EQ(c.rgb(4, 4), 0u);
    EXPECT_EQ(c.rgb(5, 5), px(255, 255, 255));
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
    EXPECT_TRUE(sameRect(box, RECT{2, 2, 5, 5}));
    // A null region removes the clip, so the clip box grows back to the whole 10 x 10 canvas.
    SelectClipRgn(c.dc, nullptr);
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_TRUE(sameRect(box, RECT{0, 0, 10, 10}));
    DeleteObject(clip);
}

TEST(Regions, FrameAndInvertRegion) {
    Canvas c(6, 6, false, px(255, 255, 255));
    HRGN r = CreateRectRgn(0, 0, 6, 6);
    // The frame is drawn inside the region, one pixel thick: (5, 5) is the last pixel before the
    // exclusive edge at 6. Inverting the whole region afterwards swaps the black frame and the
    // white interior.
    FrameRgn(c.dc, r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 1, 1);
    EXPECT_EQ(c.rgb(0, 3), 0u);
    EXPECT_EQ(c.rgb(5, 5), 0u);
    EXPECT_EQ(c.rgb(1, 1), px(255, 255, 255));
    InvertRgn(c.dc, r);
    EXPECT_EQ(c.rgb(0, 3), px(255, 255, 255));
    EXPECT_EQ(c.rgb(1, 1), 0u);
    DeleteObject(r);
}

TEST(Regions, BadArgumentsFailCleanly) {
    HRGN r = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(CombineRgn(r, r, nullptr, RGN_OR), ERROR);
    EXPECT_EQ(CombineRgn(r, r, r, 99), ERROR);
    EXPECT_EQ(CreateRectsRgn(nullptr, 3), nullptr);
    EXPECT_FALSE(PtInRegion(nullptr, 0, 0));
    DeleteObject(r);
    // The variable still holds the old handle value, which must be recognised as dead.
    EXPECT_EQ(OffsetRgn(r, 1, 1), ERROR) << "a deleted region";
}

TEST(Regions, RegionDataRoundTripsAndRefusesShortBuffers) {
    // The rounded top of a frame region: rows cut back at both corners.
    const RECT rows[3] = {{4, 0, 96, 1}, {2, 1, 98, 2}, {0, 2, 100, 50}};
    // The buffer is laid out as the calls expect it, the header followed directly by the
    // rectangles.
    std::vector<char> bytes(sizeof(RGNDATAHEADER) + sizeof rows);
    RGNDATAHEADER header;
    header.nCount = 3;
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, rows, sizeof rows);
    const auto* data = reinterpret_cast<const RGNDATA*>(bytes.data());
    HRGN r = ExtCreateRegion(nullptr, DWORD(bytes.size()), data);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(PtInRegion(r, 1, 0));
    EXPECT_TRUE(PtInRegion(r, 4, 0));
    EXPECT_TRUE(PtInRegion(r, 0, 2));
    EXPECT_EQ(ExtCreateRegion(nullptr, DWORD(bytes.size() - 1), data), nullptr) << "a rectangle past the end";
    // With 16-byte rectangles this count comes to 2^32 bytes, which is 0 in 32-bit arithmetic. The
    // size check must therefore not wrap.
    header.nCount = 0x10000000;
    std::memcpy(bytes.data(), &header, sizeof header);
    EXPECT_EQ(ExtCreateRegion(nullptr, DWORD(bytes.size()), data), nullptr) << "a count past the end";

    // A null buffer only asks for the size. The three rows differ in width and cannot merge, so
    // three rectangles come back.
    const DWORD needed = GetRegionData(r, 0, nullptr);
    EXPECT_EQ(needed, sizeof(RGNDATAHEADER) + 3 * sizeof(RECT));
    std::vector<char> out(needed);
    EXPECT_EQ(GetRegionData(r, needed - 1, reinterpret_cast<RGNDATA*>(out.data())), 0u);
    ASSERT_EQ(GetRegionData(r, needed, reinterpret_cast<RGNDATA*>(out.data())), needed);
    HRGN copy = ExtCreateRegion(nullptr, needed, reinterpret_cast<const RGNDATA*>(out.data()));
    EXPECT_TRUE(EqualRgn(r, copy));
    DeleteObject(r);
    DeleteObject(copy);
}

TEST(Regions, ExtremeRectanglesClampInsteadOfOverflowing) {
    // The full int range has a width of 2^32 - 1, more than an int can hold.
    HRGN r = CreateRectRgn(std::numeric_limits<int>::min(), std::numeric_limits<int>::min(),
                           std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(PtInRegion(r, 0, 0));
    EXPECT_TRUE(PtInRegion(r, 100000000, -100000000));
    RECT box;
    EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
    EXPECT_LT(box.left, 0);
    EXPECT_GT(box.right, 0);
    // Widening before the subtraction keeps the test's own arithmetic from overflowing.
    EXPECT_GT(std::int64_t(box.right) - box.left, 0);
    DeleteObject(r);
}
