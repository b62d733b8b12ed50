/*
 * Checks that a Vector3 becomes three 16-bit integers by floor(x + 0.5), with values outside the
 * range saturated and NaN turned into 0.
 */
#include "V3D/Vector3int16.h"

#include "V3D/Vector3.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using V3D::Vector3;
using V3D::Vector3int16;

TEST(Vector3int16, RoundsWithFloorOfValuePlusHalf) {
    struct Case {
        Vector3 v;
        Vector3int16 expected;
    };
    // Halves go up here as well: -2.5 gives -2 and -0.5 gives 0.
    const Case cases[] = {
        {Vector3(1.5f, -1.5f, 2.49f), Vector3int16(2, -1, 2)},
        {Vector3(-2.5f, 0.49999997f, -0.5f), Vector3int16(-2, 0, 0)},
        {Vector3(1e6f, -1e6f, std::numeric_limits<float>::quiet_NaN()), Vector3int16(32767, -32768, 0)},
    };
    for (const Case& c : cases) {
        const Vector3int16 r(c.v);
        EXPECT_EQ(r, c.expected) << "(" << c.v.x << ", " << c.v.y << ", " << c.v.z << ") gave (" << r.x << ", " << r.y
                                 << ", " << r.z << ")";
    }
}

}  // namespace
