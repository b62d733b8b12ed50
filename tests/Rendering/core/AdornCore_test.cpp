/*
 * Checks the box faces of AdornCore against two references: the corner order that VNT::IndexBox
 * gives, and the plain geometry of an axis-aligned box. The first test compares corner by corner,
 * so a face that starts at another corner fails even though it covers the same rectangle. The
 * second tests direction and winding, which hold whichever corner a face starts at.
 */
#include "Rendering/core/AdornCore.h"

#include "V3D/IndexBox.h"

#include <gtest/gtest.h>

namespace {

using VNT::AdornCore;

// The OpenGL adorn drew its boxes from the box's corner indexing before the
// faces were shared; the shared faces keep every corner in that order.
TEST(AdornCore, BoxFacesKeepTheCornerOrderOfTheIndexedBox) {
    // The first box has sides 5, 7 and 9, so a corner that takes its bound from the wrong axis
    // cannot match by chance.
    const V3D::AABox boxes[] = {V3D::AABox(V3D::Vector3(-1, -2, -3), V3D::Vector3(4, 5, 6)),
                                V3D::AABox(V3D::Vector3(0.5f, 0.5f, 0.5f), V3D::Vector3(0.75f, 2, 9)),
                                V3D::AABox(V3D::Vector3(-1, -1, -1), V3D::Vector3(1, 1, 1))};
    for (const V3D::AABox& box : boxes) {
        const VNT::IndexBox indexed(box.low(), box.high());
        for (int f = 0; f < AdornCore::kBoxFaces; ++f) {
            V3D::Vector3 expected[4];
            indexed.getFaceCorners(f, expected[0], expected[1], expected[2], expected[3]);
            const AdornCore::BoxFace face = AdornCore::boxFace(box, f);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(face.corners[i], expected[i]) << "face " << f << " corner " << i;
        }
    }
}

TEST(AdornCore, FacesPointOutwardsWithCornersCounterClockwise) {
    const V3D::AABox box(V3D::Vector3(-1, -2, -3), V3D::Vector3(4, 5, 6));
    const V3D::Vector3 centre = (box.low() + box.high()) * 0.5f;
    // The face number fixes the direction: 0, 1, 2 are +X, +Y, +Z and 3, 4, 5 their opposites.
    const V3D::Vector3 axes[AdornCore::kBoxFaces] = {V3D::Vector3(1, 0, 0),  V3D::Vector3(0, 1, 0),
                                                     V3D::Vector3(0, 0, 1),  V3D::Vector3(-1, 0, 0),
                                                     V3D::Vector3(0, -1, 0), V3D::Vector3(0, 0, -1)};
    for (int f = 0; f < AdornCore::kBoxFaces; ++f) {
        const AdornCore::BoxFace face = AdornCore::boxFace(box, f);
        EXPECT_EQ(face.normal, axes[f]) << f;
        EXPECT_EQ(AdornCore::unitBoxFace(f).normal, axes[f]) << f;
        // The centre is (1.5, 1.5, 1.5), so a corner of the +X face at x = 4 gives 2.5; a face
        // with its corners on the opposite side would give -2.5.
        for (const V3D::Vector3& corner : face.corners)
            EXPECT_GT((corner - centre).dot(face.normal), 0.0f) << f;
        // Counter-clockwise seen from outside: the winding's normal is the
        // face's.
        const V3D::Vector3 winding = (face.corners[1] - face.corners[0]).cross(face.corners[2] - face.corners[1]);
        // A clockwise face would make this product negative, and a face with two of these corners
        // equal would make it zero.
        EXPECT_GT(winding.dot(face.normal), 0.0f) << f;
    }
}

}  // namespace
