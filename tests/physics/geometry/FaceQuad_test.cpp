/*
 * Checks operations on four-cornered faces: edge directions, projection, frame changes, overlap,
 * intersection, coplanarity, point containment, corner matching and grid snapping. Inputs come
 * mostly from one rectangle helper, so expected values can be read off its origin, width and
 * height. Tolerances are tested with one value just inside and one just outside.
 */
#include "physics/geometry/FaceQuad.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VNT;
using V3D::Vector3;

namespace {

// A w by h rectangle in the plane z = depth, corners counter-clockwise from
// (x0, y0).
FaceQuad rect(float x0, float y0, float w, float h, float depth = 0.0f) {
    return FaceQuad(Vector3(x0, y0, depth), Vector3(x0 + w, y0, depth), Vector3(x0 + w, y0 + h, depth),
                    Vector3(x0, y0 + h, depth));
}

}  // namespace

TEST(FaceQuad, EdgesAndProjection) {
    const FaceQuad q = rect(1, 1, 4, 2);
    // The flag picks the edge: false runs from corner 0 to 1, true along the neighbouring side.
    // Both come back at unit length, not 4 and 2.
    EXPECT_EQ(q.getEdgeDirection(false), Vector3(1, 0, 0));
    EXPECT_EQ(q.getEdgeDirection(true), Vector3(0, 1, 0));
    float lo, hi;
    // The range is measured along the direction from the given origin, so x from 1 to 5 gives 1
    // and 5.
    q.project(Vector3(0, 0, 0), Vector3(1, 0, 0), lo, hi);
    EXPECT_EQ(lo, 1.0f);
    EXPECT_EQ(hi, 5.0f);

    const V3D::CoordinateFrame frame(V3D::Matrix3::fromAxisAngle(Vector3(0, 1, 0), 0.7f), Vector3(3, 4, 5));
    // Turning by 0.7 and back leaves rounding error, hence the near comparison.
    const FaceQuad back = q.toWorld(frame).toObject(frame);
    for (int k = 0; k < 4; ++k)
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(back[k][a], q[k][a], 1e-5);
}

TEST(FaceQuad, Overlap) {
    const FaceQuad a = rect(0, 0, 4, 2);
    // The tolerance is the least overlap needed on both axes: at x = 3.6 the quads share 0.4,
    // which passes 0.35, while 0.3 does not.
    struct Case {
        FaceQuad b;
        float tolerance;
        bool overlaps;
    } cases[] = {
        {rect(1, 1, 4, 4), 0.35f, true},    {rect(3.7f, 0, 4, 2), 0.35f, false},  // overlaps by 0.3 along x
        {rect(3.6f, 0, 4, 2), 0.35f, true}, {rect(0, 1.7f, 4, 2), 0.35f, false},  // overlaps by 0.3 along y
        {rect(4, 0, 2, 2), 0.0f, true},                                           // edge to edge with no tolerance
        {rect(5, 0, 2, 2), 0.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FaceQuad::quadsOverlap(a, c.b, c.tolerance), c.overlaps) << c.b[0].x << "," << c.b[0].y;
}

TEST(FaceQuad, IntersectKeepsTheFirstQuadsPlaneAndOrder) {
    const FaceQuad a = rect(0, 0, 4, 2);
    const FaceQuad b = rect(1, -1, 6, 2, 3.0f);  // a plane 3 further out
    // x is shared over 1..4 and y over 0..1; the depth of 3 is dropped, as the result stays in a's
    // plane.
    const FaceQuad i = FaceQuad::intersect(a, b);
    EXPECT_EQ(i[0], Vector3(1, 0, 0));
    EXPECT_EQ(i[1], Vector3(4, 0, 0));
    EXPECT_EQ(i[2], Vector3(4, 1, 0));
    EXPECT_EQ(i[3], Vector3(1, 1, 0));
}

TEST(FaceQuad, CoplanarBothWaysRound) {
    const FaceQuad a = rect(0, 0, 4, 2);
    EXPECT_TRUE(FaceQuad::quadsCoplanar(a, rect(1, 1, 4, 4, 0.04f), 0.05f));
    EXPECT_FALSE(FaceQuad::quadsCoplanar(a, rect(1, 1, 4, 4, 0.06f), 0.05f));

    // A face tilted about the y axis: where it covers a it rises above it.
    FaceQuad tilted = rect(1, 0, 2, 2);
    // Corners 0 and 3 stay at z = 0, so a check of corner 0 alone would wrongly pass.
    tilted[1].z = tilted[2].z = 1.0f;
    EXPECT_FALSE(FaceQuad::quadsCoplanar(a, tilted, 0.05f));
    EXPECT_FALSE(FaceQuad::quadsCoplanar(tilted, a, 0.05f));
}

TEST(FaceQuad, ContainsPointCornersMatchAndGrid) {
    const FaceQuad a = rect(0, 0, 4, 2);
    struct Case {
        Vector3 p;
        float tolerance;
        bool inside;
    } cases[] = {
        {Vector3(2, 1, 0), 0.0f, true},      {Vector3(0, 0, 0), 0.0f, true},
        {Vector3(-0.1f, 1, 0), 0.0f, false}, {Vector3(-0.1f, 1, 0), 0.5f, true},
        {Vector3(2, 2.5f, 0), 0.0f, false},  {Vector3(2, 1, 7), 0.0f, true},  // the depth does not count
    };
    for (const Case& c : cases)
        EXPECT_EQ(a.containsPoint(c.p, c.tolerance), c.inside) << c.p.x << "," << c.p.y;

    // The same rectangle started two corners later: matching must not depend on which corner comes
    // first.
    const FaceQuad reordered(a[2], a[3], a[0], a[1]);
    EXPECT_TRUE(FaceQuad::cornersMatch(a, reordered, 0.01f));
    EXPECT_FALSE(FaceQuad::cornersMatch(a, rect(0, 0, 4, 2.02f), 0.01f));
    EXPECT_TRUE(FaceQuad::cornersMatch(a, rect(0, 0, 4, 2.02f), 0.05f));

    const FaceQuad snapped = rect(0.04f, 0.16f, 1.0f, 1.0f).snapToGrid(0.1f);
    EXPECT_FLOAT_EQ(snapped[0].x, 0.0f);
    EXPECT_FLOAT_EQ(snapped[0].y, 0.2f);
    EXPECT_FLOAT_EQ(snapped[2].x, 1.0f);
    EXPECT_FLOAT_EQ(snapped[2].y, 1.2f);
    // Here y runs from 1.5 to 2.5 and both ends round to 2, so snapping can flatten a quad to zero
    // height.
    const FaceQuad halves = rect(0.5f, 1.5f, 1.0f, 1.0f).snapToGrid(1.0f);  // ties go to even
    EXPECT_EQ(halves[0], Vector3(0, 2, 0));
    EXPECT_EQ(halves[2], Vector3(2, 2, 0));
}
