/*
 * Checks that a box and a capsule hand back their constructor values unchanged, even with unsorted
 * corners, coinciding end points and a negative radius.
 */
#include "V3D/AABox.h"

#include "V3D/Capsule.h"

#include <gtest/gtest.h>

namespace {

using V3D::Vector3;

TEST(AABox, CornersAreStoredUnsorted) {
    const V3D::AABox box(Vector3(5, -1, 2), Vector3(1, 3, 2));
    EXPECT_EQ(box.low(), Vector3(5, -1, 2));
    EXPECT_EQ(box.high(), Vector3(1, 3, 2));
}

TEST(Capsule, KeepsItsValues) {
    const V3D::Capsule c(Vector3(0, 1, 0), Vector3(0, 1, 0), -2);
    EXPECT_EQ(c.point1(), Vector3(0, 1, 0));
    EXPECT_EQ(c.point2(), Vector3(0, 1, 0));
    EXPECT_EQ(c.radius(), -2.0f);
}

}  // namespace
