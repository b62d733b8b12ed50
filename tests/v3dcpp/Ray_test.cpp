/*
 * Checks that a default Ray is zero in both parts and that a direction of length 7 is not
 * normalised.
 */
#include "V3D/Ray.h"

#include <gtest/gtest.h>

namespace {

using V3D::Ray;
using V3D::Vector3;

TEST(Ray, DefaultIsZeroAndDirectionIsKeptAsGiven) {
    const Ray d;
    EXPECT_EQ(d.origin, Vector3::zero());
    EXPECT_EQ(d.direction, Vector3::zero());
    const Ray r = Ray::fromOriginAndDirection(Vector3(1, 2, 3), Vector3(0, 0, -7));
    EXPECT_EQ(r.origin, Vector3(1, 2, 3));
    EXPECT_EQ(r.direction, Vector3(0, 0, -7));
}

}  // namespace
