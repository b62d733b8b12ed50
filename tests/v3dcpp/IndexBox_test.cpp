/*
 * Tests a box stored as eight indexed corners and the lookup of a face's four corners. The index
 * bits say which of the two constructor points supplies each coordinate, and the face table relies
 * on that numbering, so the two must change together.
 */
#include "V3D/IndexBox.h"

#include "V3D/Plane.h"
#include "v3dcpp/MathExpect.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using V3D::Vector3;
using VNT::IndexBox;

TEST(IndexBox, CornerBitsChooseBetweenTheTwoCorners) {
    const Vector3 first(1, 2, 3), second(-1, -2, -3);
    const IndexBox box(first, second);
    // Bit 4 stands for x, bit 2 for y and bit 1 for z. A set bit takes the coordinate from the
    // first point, a clear bit from the second, so index 6 gives (1, 2, -3).
    EXPECT_EQ(box.corners[0], second);
    EXPECT_EQ(box.corners[7], first);
    EXPECT_EQ(box.corners[4], Vector3(1, -2, -3));
    EXPECT_EQ(box.corners[2], Vector3(-1, 2, -3));
    EXPECT_EQ(box.corners[1], Vector3(-1, -2, 3));
    EXPECT_EQ(box.corners[6], Vector3(1, 2, -3));
    const IndexBox unit(Vector3(0, 0, 0), Vector3(1, 2, 3));
    EXPECT_EQ(unit.corners[0], Vector3(1, 2, 3));
    EXPECT_EQ(unit.corners[1], Vector3(1, 2, 0));
    EXPECT_EQ(unit.corners[6], Vector3(0, 0, 3));
    EXPECT_EQ(unit.corners[7], Vector3(0, 0, 0));
}

TEST(IndexBox, FaceCornersFollowTheFaceTable) {
    const IndexBox box(Vector3(-1, -2, -3), Vector3(1, 2, 3));
    struct Case {
        int face;
        int corners[4];
        Vector3 outward;
    };
    const Case cases[] = {
        {0, {1, 0, 2, 3}, Vector3(1, 0, 0)},  {1, {0, 1, 5, 4}, Vector3(0, 1, 0)},
        {2, {0, 4, 6, 2}, Vector3(0, 0, 1)},  {3, {4, 5, 7, 6}, Vector3(-1, 0, 0)},
        {4, {2, 6, 7, 3}, Vector3(0, -1, 0)}, {5, {1, 3, 7, 5}, Vector3(0, 0, -1)},
    };
    for (const Case& c : cases) {
        Vector3 q[4];
        box.getFaceCorners(c.face, q[0], q[1], q[2], q[3]);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(q[k], box.corners[c.corners[k]]) << "face " << c.face << " corner " << k;
        // With the second corner high, each face's corners run
        // counter-clockwise seen from outside.
        const V3D::Plane p(q[0], q[1], q[2]);
        mathtest::expectNear(p.normal, c.outward, 1e-7f, "face " + std::to_string(c.face));
        EXPECT_TRUE(p.halfSpaceContains(q[3])) << "face " << c.face << " is planar";
        // The fourth corner is inside the plane but outside once the plane moves 0.001 outward,
        // which pins it to the face.
        EXPECT_FALSE(V3D::Plane(p.normal, q[0] + p.normal * 0.001f).halfSpaceContains(q[3]));
    }
}

TEST(IndexBox, FaceOutsideZeroToFiveIsRejected) {
    const IndexBox box(Vector3(0, 0, 0), Vector3(1, 1, 1));
    // The value 9 matches no box corner, so a write made before the throw would be noticed.
    Vector3 a(9, 9, 9), b, c, d;
    for (int face : {-1, 6, 100})
        EXPECT_THROW(box.getFaceCorners(face, a, b, c, d), std::out_of_range) << "face " << face;
    EXPECT_EQ(a, Vector3(9, 9, 9)) << "outputs untouched";
}

}  // namespace
