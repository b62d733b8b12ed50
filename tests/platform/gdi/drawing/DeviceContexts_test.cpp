/*
 * Exercises device contexts that draw straight into pixel memory held by the caller. A Buffer owns
 * the pixels and hands out a Surface that points into them; the tests create a DC on it, draw or
 * change state, and then inspect the buffer or query the DC. Covered are the origin with its
 * visible and clip regions, exact undoing of an inverting fill, and the save stack.
 */
#include "platform/gdi/drawing/DeviceContexts.h"

#include "platform/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace win;
using gditest::px;

namespace {

// A buffer owned by the caller, as the window layer owns a top-level's.
struct Buffer {
    Buffer(int w, int h) : width(w), height(h), pixels(std::size_t(w) * std::size_t(h), 0x00FFFFFFu) {}
    // The returned Surface only borrows the vector's memory, so the Buffer must outlive the DC and
    // its vector must not be resized meanwhile. The stride counts bytes: a width of 20 gives 80.
    Surface surface() {
        Surface s;
        s.top = reinterpret_cast<std::uint8_t*>(pixels.data());
        s.width = width;
        s.height = height;
        s.stride = std::ptrdiff_t(width) * 4;
        return s;
    }
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    int width, height;
    std::vector<std::uint32_t> pixels;
};

}  // namespace

TEST(DeviceContexts, SurfaceDCDrawsAtItsOriginInsideItsVisibleRegion) {
    gditest::useFixtureFonts();
    Buffer buffer(20, 10);
    HDC dc = CreateSurfaceDC(buffer.surface());
    ASSERT_NE(dc, nullptr);
    // A child window at (5, 2) of its top-level, 8 x 6, whose right part
    // (x >= 6 in its own points) is covered by a sibling.
    SetSurfaceDCOrigin(dc, POINT{5, 2});
    // The region is given in the child's own points. With the origin at (5, 2), 0..5 lands on
    // buffer columns 5..10 and rows 2..7, so (10, 7) is the last painted pixel and column 11 is
    // covered.
    HRGN visible = CreateRectRgn(0, 0, 6, 6);
    SetSurfaceDCVisibleRegion(dc, visible);
    RECT all{-10, -10, 50, 50};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(buffer.at(5, 2), 0u);
    EXPECT_EQ(buffer.at(10, 7), 0u);
    EXPECT_EQ(buffer.at(11, 7), 0x00FFFFFFu) << "covered part";
    EXPECT_EQ(buffer.at(4, 2), 0x00FFFFFFu) << "outside the child";
    EXPECT_EQ(buffer.at(5, 8), 0x00FFFFFFu);
    RECT box;
    GetClipBox(dc, &box);
    // The clip box is reported in the DC's own points too, hence 6 and not 11.
    EXPECT_EQ(box.right, 6);
    EXPECT_EQ(box.bottom, 6);
    // A clip region of the painter narrows the visible region further.
    HRGN clip = CreateRectRgn(1, 1, 3, 3);
    SelectClipRgn(dc, clip);
    // Back to white first, or black from the earlier fill would hide a clip that fails. The clip's
    // points 1..2 map to columns 6..7 and rows 3..4, so (6, 3) is painted while (5, 2) and (8, 5)
    // stay.
    std::fill(buffer.pixels.begin(), buffer.pixels.end(), 0x00FFFFFFu);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(buffer.at(5, 2), 0x00FFFFFFu);
    EXPECT_EQ(buffer.at(6, 3), 0u);
    EXPECT_EQ(buffer.at(8, 5), 0x00FFFFFFu);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    DeleteObject(clip);
    DeleteObject(visible);
    DeleteDC(dc);
}

TEST(DeviceContexts, XorTrackerOnASurfaceRestoresExactly) {
    Buffer buffer(32, 32);
    for (std::size_t i = 0; i < buffer.pixels.size(); ++i)
        buffer.pixels[i] = std::uint32_t(i * 2654435761u) & 0x00FFFFFF;
    const std::vector<std::uint32_t> before = buffer.pixels;
    HDC dc = CreateSurfaceDC(buffer.surface());
    HGDIOBJ old = SelectObject(dc, GetHalftoneBrush());
    // PATINVERT xors the pattern into the target, and D ^ P ^ P is D again. This works only if the
    // brush pattern lines up the same way in both calls.
    PatBlt(dc, 3, 3, 20, 4, PATINVERT);
    PatBlt(dc, 3, 3, 20, 4, PATINVERT);
    SelectObject(dc, old);
    EXPECT_EQ(buffer.pixels, before);
    DeleteDC(dc);
}

TEST(DeviceContexts, RestoreDCCountsBackFromTheLastSave) {
    Buffer buffer(2, 2);
    HDC dc = CreateSurfaceDC(buffer.surface());
    SetBkColor(dc, RGB(1, 1, 1));
    SaveDC(dc);
    SetBkColor(dc, RGB(2, 2, 2));
    SaveDC(dc);
    SetBkColor(dc, RGB(3, 3, 3));
    // Two states are saved, holding colours 1 and 2. Going back by -2 restores the older one and
    // drops both, so asking for level 1 afterwards fails; 0 is not a level at all.
    EXPECT_TRUE(RestoreDC(dc, -2));
    EXPECT_EQ(GetBkColor(dc), RGB(1, 1, 1));
    EXPECT_FALSE(RestoreDC(dc, 1));
    EXPECT_FALSE(RestoreDC(dc, 0));
    DeleteDC(dc);
    EXPECT_EQ(GetBkColor(dc), CLR_INVALID) << "a deleted DC answers nothing";
}
