/*
 * Checks the colour with alpha: dropping alpha, dividing by zero, and converting from bytes, with
 * alpha treated like the other channels.
 */
#include "V3D/Color4.h"

#include "V3D/Color4uint8.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using V3D::Color4;

TEST(Color4, ClearAndRgb) {
    EXPECT_EQ(Color4::clear(), Color4(0, 0, 0, 0));
    EXPECT_EQ(Color4(0.1f, 0.2f, 0.3f, 0.4f).rgb(), V3D::Color3(0.1f, 0.2f, 0.3f));
}

TEST(Color4, DivisionByZeroGivesInfiniteChannels) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Color4(0, 0, 0, 0) / 0.0f, Color4(inf, inf, inf, inf));
    EXPECT_EQ(Color4(1, -1, 0.5f, 0) / 0.0f, Color4(inf, inf, inf, inf));
    // Written with the reciprocal, as the division computes it, because the comparison is exact.
    EXPECT_EQ(Color4(5, 1, 0, 2) / 3.0f, Color4(5.0f * (1.0f / 3.0f), 1.0f / 3.0f, 0, 2.0f * (1.0f / 3.0f)));
}

TEST(Color4, FromBytesDividesBy255) {
    const Color4 c(V3D::Color4uint8(255, 0, 51, 102));
    EXPECT_EQ(c, Color4(1, 0, 51.0f / 255.0f, 102.0f / 255.0f));
}

}  // namespace
