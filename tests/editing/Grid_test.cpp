/*
 * Checks grid snapping and box arithmetic against values worked out by hand. The first cases need
 * only vectors and boxes; the last builds a scene, because extents are taken from the primitives
 * of parts.
 */
#include "editing/Grid.h"

#include "editing/tools/ToolScene.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace VNT {
namespace {

using V3D::Vector3;

TEST(Grid, SnapsEachAxisToItsStepWithHalvesToEven) {
    struct Case {
        Vector3 in;
        Vector3 expected;
    };
    const Case cases[] = {
        {Vector3(0.5f, 0.25f, -1.5f), Vector3(0.0f, 0.2f, -2.0f)},
        {Vector3(2.5f, 0.05f, 0.0f), Vector3(2.0f, 0.0f, 0.0f)},
        {Vector3(0.0f, 0.15f, 3.5f), Vector3(0.0f, 0.2f, 4.0f)},
        {Vector3(-0.4f, -0.06f, 7.49f), Vector3(0.0f, -0.1f, 7.0f)},
    };
    for (const Case& c : cases) {
        const Vector3 snapped = Math::snapToGrid(c.in);
        EXPECT_EQ(snapped.x, c.expected.x) << c.in.x;
        // Tenths have no exact float, so y is compared with a tolerance.
        EXPECT_FLOAT_EQ(snapped.y, c.expected.y) << c.in.y;
        EXPECT_EQ(snapped.z, c.expected.z) << c.in.z;
    }
}

TEST(Grid, BoxFromCornersOrdersEachAxis) {
    const Extents box = Math::boxFromCorners(Vector3(1, 5, 3), Vector3(2, 0, 3));
    EXPECT_EQ(box.low(), Vector3(1, 0, 3));
    EXPECT_EQ(box.high(), Vector3(2, 5, 3));
}

TEST(Grid, ClosestFaceBreaksTiesInFaceOrder) {
    const Extents cube(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    EXPECT_EQ(Math::closestFace(cube, Vector3()), FaceRight);
    EXPECT_EQ(Math::closestFace(cube, Vector3(0, 0.9f, 0)), FaceTop);
    EXPECT_EQ(Math::closestFace(cube, Vector3(0, 0, -0.95f)), FaceFront);
    // Left and bottom are both 0.5 away; left comes first in face order.
    EXPECT_EQ(Math::closestFace(cube, Vector3(-0.5f, -0.5f, 0)), FaceLeft);
}

TEST(Grid, ExtentsOfNothingAreEmptyAndOfPartsTheirUnion) {
    // An inverted box is the neutral start for a union: the first point added replaces both
    // corners.
    const float inf = std::numeric_limits<float>::infinity();
    const Extents none = Math::primitiveExtents(std::vector<Primitive*>());
    EXPECT_EQ(none.low(), Vector3(inf, inf, inf));
    EXPECT_EQ(none.high(), Vector3(-inf, -inf, -inf));
    EXPECT_TRUE(Math::isEmpty(none));

    test::ToolScene scene;
    auto a = scene.part("A", Vector3(2, 1.2f, 4), Vector3(0, 0.6f, 0));
    auto b = scene.part("B", Vector3(2, 2, 2), Vector3(5, 3, 0));
    V3D::CoordinateFrame turned(Vector3(0, 0.6f, 0));
    // The quarter turn swaps A's width and depth: x now spans -2 to 2 and z -1 to 1. B adds x up
    // to 6 and y up to 4.
    turned.rotation = V3D::Matrix3::fromAxisAngle(Vector3(0, 1, 0), 1.57079633f);
    a->setCoordinateFrame(turned);
    const Extents both = Math::primitiveExtents(std::vector<Primitive*>{a->getPrimitive(), b->getPrimitive()});
    EXPECT_NEAR(both.low().x, -2.0f, 1e-5f);
    EXPECT_NEAR(both.low().z, -1.0f, 1e-5f);
    EXPECT_NEAR(both.high().x, 6.0f, 1e-5f);
    EXPECT_NEAR(both.high().y, 4.0f, 1e-5f);
}

}  // namespace
}  // namespace VNT
