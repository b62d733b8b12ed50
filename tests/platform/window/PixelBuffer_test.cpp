/*
 * Checks that a pixel buffer's size and contents stay right through resizing, copying, moving and
 * deferred production. The tests start from a buffer filled with one known colour, so a stale or
 * shared pixel shows up as a wrong value. In the deferred test a counter tells when the producer
 * runs, which the pixels alone could not show.
 */
#include "platform/window/PixelBuffer.h"

#include <gtest/gtest.h>

#include <utility>

using namespace win;

namespace pixel_buffer_test {

PixelBuffer filled(int width, int height, std::uint32_t value) {
    PixelBuffer b(width, height);
    b.fill(b.bounds(), value);
    return b;
}

}  // namespace pixel_buffer_test

using pixel_buffer_test::filled;

TEST(PixelBuffer, ResizeClearsToBlackAlsoWhenItKeepsTheStorage) {
    // Larger, smaller (the storage is kept) and larger again.
    PixelBuffer b = filled(4, 3, 0x123456);
    for (const SIZE size : {SIZE{2, 2}, SIZE{4, 3}, SIZE{5, 5}}) {
        // Dirties the buffer again in each round; otherwise the zeros left by the round before
        // would hide a resize that clears nothing.
        b.fill(b.bounds(), 0xABCDEF);
        b.resize(size.cx, size.cy);
        ASSERT_EQ(b.width(), size.cx);
        ASSERT_EQ(b.height(), size.cy);
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x)
                ASSERT_EQ(b.pixel(x, y), 0u) << size.cx << "x" << size.cy << " at " << x << "," << y;
    }
}

TEST(PixelBuffer, CopiesOwnTheirPixelsAndAMovedFromBufferIsEmptyButUsable) {
    PixelBuffer a = filled(3, 2, 0x00FF00);
    PixelBuffer copy(a);
    copy.setPixel(1, 1, 0xFF0000);
    EXPECT_EQ(a.pixel(1, 1), 0x00FF00u);
    // The target starts larger and in another colour, so the assignment has to replace both size
    // and contents; (2, 1) is the last pixel of 3 by 2.
    PixelBuffer assigned = filled(8, 8, 1);
    assigned = a;
    EXPECT_EQ(assigned.width(), 3);
    EXPECT_EQ(assigned.pixel(2, 1), 0x00FF00u);

    PixelBuffer moved(std::move(a));
    EXPECT_EQ(moved.pixel(2, 1), 0x00FF00u);
    EXPECT_EQ(a.width(), 0);  // NOLINT(bugprone-use-after-move): the moved-from state is the point
    // A moved-from buffer grows storage of its own again.
    a.resize(2, 2);
    a.setPixel(1, 1, 7);
    EXPECT_EQ(a.pixel(1, 1), 7u);
    EXPECT_EQ(moved.pixel(1, 1), 0x00FF00u);
}

TEST(PixelBuffer, DeferredPixelsComeFromTheProducerOnFirstUseAlsoInACopy) {
    int produced = 0;
    const auto produce = [&produced](PixelBuffer& b) {
        ++produced;
        b.fill(b.bounds(), 0x0000FF);
    };
    PixelBuffer b = filled(2, 2, 0xFFFFFF);
    b.resizeDeferred(4, 4, produce);
    EXPECT_TRUE(b.deferred());
    EXPECT_EQ(b.width(), 4);
    EXPECT_EQ(produced, 0);  // measuring needs no pixels

    PixelBuffer copy(b);
    EXPECT_EQ(copy.pixel(3, 3), 0x0000FFu);
    EXPECT_EQ(produced, 1);
    EXPECT_TRUE(b.deferred());

    EXPECT_EQ(b.pixel(0, 0), 0x0000FFu);
    // A second read of the same buffer must not produce again: the count ends at 2, one run for
    // the copy and one for b.
    EXPECT_EQ(b.pixel(3, 3), 0x0000FFu);
    EXPECT_FALSE(b.deferred());
    EXPECT_EQ(produced, 2);
}
