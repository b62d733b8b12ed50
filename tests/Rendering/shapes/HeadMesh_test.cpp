/*
 * Checks the outline of the head mesh, an upright cylinder with rounded edges, and that its quad
 * count stays the same for a tall, studded size.
 */
#include "Rendering/shapes/HeadMesh.h"

#include "support/MeshReadback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using meshtest::near;
using meshtest::Vertex;
using V3D::Vector3;
using VNT::ViewNew::HeadMesh;

TEST(HeadMesh, FilletedCylinderOfTheSmallerSize) {
    const HeadMesh head(Vector3(2, 1, 1), 0);
    float capReach = 0;
    int rim = 0;
    for (const Vertex& v : meshtest::distinctVertices(*head.levels[0])) {
        const float r = std::sqrt(v.position.x * v.position.x + v.position.z * v.position.z);
        EXPECT_LE(r, 0.5f + 1e-5f) << "within half the smaller size";
        EXPECT_LE(std::fabs(v.position.y), 0.5f + 1e-5f);
        // Cap vertices and the side faces' top rows, which end on its rim.
        if (near(v.normal, Vector3(0, 1, 0), 1e-4f) && near(v.position.y, 0.5f)) {
            // Tracks the flat top's farthest vertex from the y axis. With an outer radius of 0.5
            // and a cap of 0.25, the remaining 0.25 belongs to the rounding.
            capReach = std::max(capReach, r);
            if (near(r, 0.25f))
                ++rim;
        }
    }
    EXPECT_NEAR(capReach, 0.25f, 1e-5f) << "the cap is a disc of radius 0.25";
    EXPECT_GT(rim, 0);
    EXPECT_EQ(HeadMesh(Vector3(2, 1, 1), 0).levels[0]->indices.size() / 4, 6u * 81);
}

TEST(HeadMesh, TallJointSidesStayOneFilletedBand) {
    // Studded sides 12 tall would be cut into bands; the head keeps one.
    std::uint32_t studsAround = 0;
    // A face owns three bits of the mask. This sets the lowest of the three for the four sides and
    // leaves top and bottom clear.
    for (VNT::NormalId face : {VNT::FaceRight, VNT::FaceLeft, VNT::FaceFront, VNT::FaceBack})
        studsAround |= 1u << (3 * int(face));
    const HeadMesh head(Vector3(2, 12, 2), studsAround);
    EXPECT_EQ(head.levels[0]->indices.size() / 4, 6u * 81);
}

}  // namespace
