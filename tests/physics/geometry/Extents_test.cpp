/*
 * Checks the axis-aligned box against hand-worked answers: how corners and faces are numbered,
 * when two boxes count as overlapping, and when a box lies wholly within a camera's view. The
 * numbering test ties the corner, face corner and face centre queries to one another, so a change
 * to the corner order shows up in the face table too. The other two tests run small case tables
 * whose boxes sit just on either side of a limit.
 */
#include "physics/geometry/Extents.h"

#include <gtest/gtest.h>

using namespace VNT;
using V3D::Vector3;

TEST(Extents, CornersFaceCornersAndCentres) {
    const Extents box(Vector3(-1, -2, -3), Vector3(1, 2, 3));
    // The index is three bits: 4 for x, 2 for y, 1 for z. So 3 means low x with high y and z.
    EXPECT_EQ(box.getCorner(0), Vector3(-1, -2, -3));
    EXPECT_EQ(box.getCorner(4), Vector3(1, -2, -3));  // a set bit selects the high side
    EXPECT_EQ(box.getCorner(3), Vector3(-1, 2, 3));
    EXPECT_EQ(box.getCorner(7), Vector3(1, 2, 3));

    // Each row runs counter-clockwise seen from outside. For face 0, corner 4 to 6 goes along +y
    // and 6 to 7 along +z, and y cross z is +x, the outward normal.
    const int expected[6][4] = {{4, 6, 7, 5}, {2, 3, 7, 6}, {1, 5, 7, 3}, {0, 1, 3, 2}, {0, 4, 5, 1}, {0, 2, 6, 4}};
    for (int face = 0; face < 6; ++face) {
        const FaceQuad q = box.getFaceCorners(NormalId(face));
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(q[k], box.getCorner(expected[face][k])) << "face " << face << " corner " << k;
        // Every corner lies on the face's side of the box.
        const int axis = face % 3;
        // Faces 0 to 2 are the high x, y and z sides, 3 to 5 the low ones.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(q[k][axis], face < 3 ? box.high()[axis] : box.low()[axis]) << face;
        EXPECT_EQ(box.getFaceCenter(NormalId(face))[axis], face < 3 ? box.high()[axis] : box.low()[axis]);
    }
    EXPECT_EQ(box.getFaceCenter(FaceTop), Vector3(0, 2, 0));
    EXPECT_EQ(box.getFaceCenter(FaceFront), Vector3(0, 0, -3));
}

TEST(Extents, IntersectsWithMargin) {
    const Extents a(Vector3(0, 0, 0), Vector3(1, 1, 1));
    // The last two boxes lie 0.06 and 0.04 below a along z, either side of the 0.05 margin.
    struct Case {
        Extents b;
        float margin;
        bool overlaps;
    } cases[] = {
        {Extents(Vector3(1, 0, 0), Vector3(2, 1, 1)), 0.0f, true},  // touching counts
        {Extents(Vector3(1.1f, 0, 0), Vector3(2, 1, 1)), 0.0f, false},
        {Extents(Vector3(1.1f, 0, 0), Vector3(2, 1, 1)), 0.2f, true},
        {Extents(Vector3(0.2f, 0.2f, -3), Vector3(0.8f, 0.8f, -0.06f)), 0.05f, false},
        {Extents(Vector3(0.2f, 0.2f, -3), Vector3(0.8f, 0.8f, -0.04f)), 0.05f, true},
        {Extents(), 1000.0f, false},  // the empty extents overlap nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(a.intersectsWithMargin(c.b, c.margin), c.overlaps)
            << c.b.low().x << "," << c.b.low().z << " margin " << c.margin;
}

TEST(Extents, BoxInFrustum) {
    // Looking down -z from the origin, 90 degrees across a square viewport:
    // at depth 10 the view spans -10..10 in x and y.
    V3D::GCamera camera;
    camera.setFieldOfView(1.5707964f);
    camera.setNearPlaneZ(1.0f);
    camera.setFarPlaneZ(100.0f);
    V3D::GCamera::Frustum frustum;
    // A square viewport gives the same 90 degrees across and down.
    camera.getFrustum(V3D::Rect2D(0, 0, 100, 100), frustum);
    const struct {
        const char* name;
        Extents box;
        bool inside;
    } cases[] = {
        {"well inside", Extents(Vector3(-1, -1, -12), Vector3(1, 1, -8)), true},
        {"just inside the right edge", Extents(Vector3(8.9f, -1, -10.1f), Vector3(9.9f, 1, -10)), true},
        {"crossing the right edge", Extents(Vector3(9.5f, -1, -10.1f), Vector3(10.5f, 1, -10)), false},
        {"crossing the near plane", Extents(Vector3(-0.1f, -0.1f, -2), Vector3(0.1f, 0.1f, -0.5f)), false},
        {"behind the camera", Extents(Vector3(-1, -1, 5), Vector3(1, 1, 6)), false},
        {"beyond the far plane", Extents(Vector3(-1, -1, -120), Vector3(1, 1, -110)), false},
        {"the empty extents", Extents(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Math::boxInFrustum(c.box, frustum), c.inside) << c.name;
}
