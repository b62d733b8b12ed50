/*
 * Checks pixel by pixel that the checker fill alternates its two colours, stays inside its
 * rectangle and leaves the DC's brush and colours as they were. The fixture selects an 8 x 8
 * bitmap into a memory DC, floods it with a marker colour that shows untouched pixels, and
 * refreshes the global colours from which the default checker colours come.
 */
#include "toolkit/common/drawing/CheckerFill.h"

#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Painting.h"
#include "toolkit/common/color/ColorManager.h"

#include <gtest/gtest.h>

using namespace win;
using namespace VNT;

namespace {

class CheckerFill : public ::testing::Test {
protected:
    void SetUp() override {
        HDC screenDC = GetDC(nullptr);
        dc = CreateCompatibleDC(screenDC);
        // Made from the screen DC, because a new memory DC holds a monochrome bitmap and a bitmap
        // compatible with it would have no colours.
        bitmap = CreateCompatibleBitmap(screenDC, 8, 8);
        ReleaseDC(nullptr, screenDC);
        old = SelectObject(dc, bitmap);
        const RECT all{0, 0, 8, 8};
        HBRUSH fill = CreateSolidBrush(0x00123456);
        FillRect(dc, &all, fill);
        DeleteObject(fill);
        CSTKColorManager::RefreshGlobalColors();
    }
    void TearDown() override {
        // The bitmap has to leave the DC first; one that is still selected can't be deleted.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    uitest::Screen screen;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

}  // namespace

TEST_F(CheckerFill, TwoByTwoAtTheBrushOriginAlternatesHighlightAndFace) {
    const COLORREF face = CSTKColorManager::Instance().GetColor(15);
    const COLORREF highlight = CSTKColorManager::Instance().GetColor(20);
    ASSERT_NE(face, highlight);
    STKFillCheckerRect(dc, RECT{0, 0, 2, 2});
    EXPECT_EQ(GetPixel(dc, 0, 0), highlight);
    EXPECT_EQ(GetPixel(dc, 1, 0), face);
    EXPECT_EQ(GetPixel(dc, 0, 1), face);
    EXPECT_EQ(GetPixel(dc, 1, 1), highlight);
    // Nothing outside the rectangle.
    EXPECT_EQ(GetPixel(dc, 2, 0), 0x00123456u);
}

TEST_F(CheckerFill, AnEmptyRectangleDrawsNothingAndLeavesTheDCAsItWas) {
    SetBkColor(dc, 0x00010203);
    SetTextColor(dc, 0x00040506);
    const HGDIOBJ brush = GetCurrentObject(dc, OBJ_BRUSH);
    STKFillCheckerRect(dc, RECT{3, 3, 3, 6});
    // The second colour, green, falls on (0, 0) and the first, red, on (1, 0).
    STKFillCheckerRect(dc, RECT{0, 0, 8, 8}, 0x000000FF, 0x0000FF00);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetBkColor(dc), 0x00010203u);
    EXPECT_EQ(GetTextColor(dc), 0x00040506u);
    EXPECT_EQ(GetPixel(dc, 0, 0), 0x0000FF00u);
    EXPECT_EQ(GetPixel(dc, 1, 0), 0x000000FFu);

    // The fill above covered the whole bitmap, so the marker is painted again before the empty
    // rectangle is tried alone.
    const RECT all{0, 0, 8, 8};
    HBRUSH fill = CreateSolidBrush(0x00123456);
    FillRect(dc, &all, fill);
    DeleteObject(fill);
    STKFillCheckerRect(dc, RECT{3, 3, 3, 6});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(GetPixel(dc, x, y), 0x00123456u);
}
