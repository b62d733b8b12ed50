#include "platform/gdi/objects/Objects.h"

#include "platform/gdi/GdiTestSupport.h"
#include "platform/gdi/drawing/DeviceContexts.h"

#include <gtest/gtest.h>

using namespace win;
using gditest::Canvas;
using gditest::px;

namespace {
const COLORREF face = RGB(212, 208, 200);
const COLORREF highlight = RGB(255, 255, 255);

// The checker pattern of the toolkit's checked cells: an 8 x 8 monochrome
// bitmap whose rows alternate 0x55 and 0xAA (rows padded to 16 bits), with
// the face colour as background (1 bits) and highlight as text (0 bits).
void fillChecker(Canvas& c, int originX, int originY) {
    const std::uint8_t rows[16] = {0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0};
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(bits);
    HGDIOBJ old = SelectObject(c.dc, brush);
    SetBkColor(c.dc, face);
    SetTextColor(c.dc, highlight);
    SetBrushOrgEx(c.dc, originX, originY, nullptr);
    PatBlt(c.dc, 0, 0, 2, 2, PATCOPY);
    SelectObject(c.dc, old);
    DeleteObject(brush);
    DeleteObject(bits);
}
}  // namespace

TEST(Objects, CheckerBrushFollowsTheBrushOrigin) {
    Canvas c(2, 2);
    fillChecker(c, 0, 0);
    EXPECT_EQ(c.rgb(0, 0), px(255, 255, 255));
    EXPECT_EQ(c.rgb(1, 1), px(255, 255, 255));
    EXPECT_EQ(c.rgb(1, 0), px(212, 208, 200));
    EXPECT_EQ(c.rgb(0, 1), px(212, 208, 200));
    Canvas moved(2, 2);
    fillChecker(moved, 1, 0);
    EXPECT_EQ(moved.rgb(0, 0), px(212, 208, 200));
    EXPECT_EQ(moved.rgb(1, 1), px(212, 208, 200));
    EXPECT_EQ(moved.rgb(1, 0), px(255, 255, 255));
    EXPECT_EQ(moved.rgb(0, 1), px(255, 255, 255));
}

TEST(Objects, DeletedHandlesAreRefusedNotFollowed) {
    Canvas c(2, 2);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    ASSERT_NE(pen, nullptr);
    ASSERT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), 0u);
    EXPECT_EQ(SelectObject(c.dc, pen), nullptr);
    EXPECT_FALSE(DeleteObject(pen));
    // A new object in the freed slot gets a different handle.
    HPEN again = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    EXPECT_NE(again, pen);
    DeleteObject(again);
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(std::uintptr_t(0x12345))), 0u);
}

TEST(Objects, SelectedObjectsAreNotDeletedAndStockOnesNever) {
    Canvas c(2, 2);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HGDIOBJ old = SelectObject(c.dc, brush);
    EXPECT_FALSE(DeleteObject(brush)) << "still selected";
    EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);
    EXPECT_EQ(SelectObject(c.dc, old), brush);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), OBJ_PEN);
}

TEST(Objects, ABitmapIsInOneMemoryDCAtATime) {
    Canvas c(2, 2);
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, c.bitmap), nullptr);
    DeleteDC(other);
}

TEST(Objects, CompatibleBitmapOfAFreshMemoryDCIsMonochrome) {
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(mem, 4, 4);
    BITMAP info;
    ASSERT_EQ(GetObject(b, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 1);
    DeleteObject(b);
    DeleteDC(mem);
    Canvas c(2, 2);
    HBITMAP colour = CreateCompatibleBitmap(c.dc, 4, 4);
    GetObject(colour, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 32);
    DeleteObject(colour);
}

TEST(Objects, BitmapsOutOfBoundsAreRefused) {
    EXPECT_EQ(CreateBitmap(0, 5, 1, 32, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(-3, 5, 1, 32, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(30000, 30000, 1, 32, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(4, 4, 1, 8, nullptr), nullptr);
}

TEST(Objects, SaveAndRestoreBringBackObjectsAndColours) {
    Canvas c(2, 2);
    const int level = SaveDC(c.dc);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HGDIOBJ before = SelectObject(c.dc, pen);
    SetTextColor(c.dc, RGB(9, 9, 9));
    ASSERT_TRUE(RestoreDC(c.dc, level));
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), before);
    EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 0));
    EXPECT_TRUE(DeleteObject(pen)) << "deselected by the restore";
    EXPECT_FALSE(RestoreDC(c.dc, -1)) << "nothing saved any more";
}

TEST(Objects, DeletingDrawingObjectsReleasesTheirHandles) {
    gditest::useFixtureFonts();
    GetStockObject(WHITE_BRUSH);  // the stock objects live for the whole run
    const unsigned long before = liveGdiHandles();
    {
        Canvas c(4, 4);
        HBRUSH b = CreateSolidBrush(RGB(1, 1, 1));
        DeleteObject(b);
    }
    EXPECT_EQ(liveGdiHandles(), before);
}

// Every new memory DC starts with the stock 1 x 1 bitmap, whichever other
// memory DCs hold it; giving it back to a DC releases the bitmap drawn
// into, which can then be deleted. A buffered paint made while another
// memory DC lives must leave no handle behind, however often it repeats.
TEST(Objects, StockBitmapIsSharedByMemoryDcsAndBufferedPaintsLeaveNoBitmap) {
    gditest::useFixtureFonts();
    GetStockObject(WHITE_BRUSH);
    Canvas target(16, 8);
    HDC screen = target.dc;
    HDC longLived = CreateCompatibleDC(screen);  // holds the stock bitmap all along
    const unsigned long before = liveGdiHandles();
    for (int paint = 0; paint < 3; ++paint) {
        HDC buffer = CreateCompatibleDC(screen);
        ASSERT_NE(GetCurrentObject(buffer, OBJ_BITMAP), nullptr);
        HBITMAP bits = CreateCompatibleBitmap(screen, 16, 8);
        HGDIOBJ old = SelectObject(buffer, bits);
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(SelectObject(buffer, old), bits);
        EXPECT_TRUE(DeleteObject(bits));
        DeleteDC(buffer);
        EXPECT_EQ(liveGdiHandles(), before) << "paint " << paint;
    }
    DeleteDC(longLived);
}
