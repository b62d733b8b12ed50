/*
 * Checks the text form of a Sphere, centre first and then radius.
 */
#include "V3D/Sphere.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using V3D::Sphere;
using V3D::Vector3;

TEST(Sphere, ToStringUsesShortestNumberForms) {
    struct Case {
        Sphere s;
        const char* text;
    };
    // Numbers keep six significant digits, as with %g: 123456.7 becomes 123457 and 1e7 becomes
    // 1e+07. Trailing zeros are dropped, so a whole number has no decimal point.
    const Case cases[] = {
        {Sphere(Vector3(1, 2, 3), 0.5f), "Sphere(<1, 2, 3>, 0.5)"},
        {Sphere(Vector3(-0.25f, 1e7f, 123456.7f), 0), "Sphere(<-0.25, 1e+07, 123457>, 0)"},
        {Sphere(Vector3(std::numeric_limits<float>::infinity(), 0, 0), 1), "Sphere(<inf, 0, 0>, 1)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.s.toString(), c.text);
}

TEST(Sphere, ToStringDispatchesThroughTheBase) {
    const Sphere s(Vector3(0, 0, 0), 2);
    const Sphere& ref = s;
    EXPECT_EQ(ref.toString(), "Sphere(<0, 0, 0>, 2)");
}

}  // namespace
