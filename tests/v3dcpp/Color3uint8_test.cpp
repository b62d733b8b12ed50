/*
 * Checks how float channels become bytes: scaled by 256, rounded, and limited to 0..255.
 * Converting back uses a different scale, so a round trip can change a byte.
 */
#include "V3D/Color3uint8.h"

#include "V3D/Color3.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using V3D::Color3;
using V3D::Color3uint8;

// A channel of 1 gives 256 and is clamped to 255, while 0.99 gives 253.44 and becomes 253.
TEST(Color3uint8, FromFloatScalesBy256RoundsHalfEvenAndClamps) {
    struct Case {
        Color3 c;
        Color3uint8 expected;
    };
    const Case cases[] = {
        {Color3(1, 0.5f, 0.998f), Color3uint8(255, 128, 255)},
        {Color3(0.001f, 0.002f, 0.003f), Color3uint8(0, 1, 1)},
        // 0.5 / 256 and 1.5 / 256 are halves: to the even neighbour.
        {Color3(0.5f / 256, 1.5f / 256, 2.5f / 256), Color3uint8(0, 2, 2)},
        {Color3(254.5f / 256, 0.99f, 7.0f), Color3uint8(254, 253, 255)},
        {Color3(0, 0, 0), Color3uint8(0, 0, 0)},
    };
    for (const Case& c : cases) {
        const Color3uint8 got(c.c);
        EXPECT_EQ(got, c.expected) << "(" << c.c.r << ", " << c.c.g << ", " << c.c.b << ") gave (" << int(got.r) << ", "
                                   << int(got.g) << ", " << int(got.b) << ")";
    }
}

// NaN fails every ordered comparison, so a clamp has to be arranged so that it ends at 0.
TEST(Color3uint8, NegativeAndNaNChannelsBecomeZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Color3uint8(Color3(-0.5f, nan, -std::numeric_limits<float>::infinity())), Color3uint8(0, 0, 0));
    EXPECT_EQ(Color3uint8(Color3(std::numeric_limits<float>::infinity(), 0, 0)), Color3uint8(255, 0, 0));
}

TEST(Color3uint8, ByteRoundTripIsNotExact) {
    // To bytes multiplies by 256, from bytes divides by 255.
    EXPECT_EQ(Color3uint8(Color3(Color3uint8(128, 255, 0))), Color3uint8(129, 255, 0));
    // 200 / 255 * 256 is about 200.8 and rounds up to 201, while 100 gives about 100.4 and stays
    // 100.
    EXPECT_EQ(Color3uint8(Color3(Color3uint8(200, 100, 1))), Color3uint8(201, 100, 1));
}

}  // namespace
