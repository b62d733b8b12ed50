/*
 * Checks how a float Vector2 becomes two 16-bit integers: by floor(x + 0.5), with saturation at
 * the ends of the range.
 */
#include "V3D/Vector2int16.h"

#include "V3D/Vector2.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using V3D::Vector2;
using V3D::Vector2int16;

TEST(Vector2int16, RoundsWithFloorOfValuePlusHalf) {
    struct Case {
        Vector2 v;
        Vector2int16 expected;
    };
    // Halves go up: -1.5 + 0.5 is -1. 0.49999997 is the float just below one half; adding 0.5 in
    // float would round to 1, so the expected 0 needs a wider sum.
    const Case cases[] = {
        {Vector2(1.5f, -1.5f), Vector2int16(2, -1)},
        {Vector2(2.49f, -2.5f), Vector2int16(2, -2)},
        {Vector2(-0.6f, 0.49999997f), Vector2int16(-1, 0)},
        {Vector2(32767.0f, -32768.0f), Vector2int16(32767, -32768)},
    };
    for (const Case& c : cases) {
        const Vector2int16 r(c.v);
        EXPECT_EQ(r, c.expected) << "(" << c.v.x << ", " << c.v.y << ") gave (" << r.x << ", " << r.y << ")";
    }
}

TEST(Vector2int16, OutOfRangeSaturatesAndNaNIsZero) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Vector2int16(Vector2(40000.0f, -40000.0f)), Vector2int16(32767, -32768));
    EXPECT_EQ(Vector2int16(Vector2(32767.5f, inf)), Vector2int16(32767, 32767));
    EXPECT_EQ(Vector2int16(Vector2(std::numeric_limits<float>::quiet_NaN(), -inf)), Vector2int16(0, -32768));
}

}  // namespace
