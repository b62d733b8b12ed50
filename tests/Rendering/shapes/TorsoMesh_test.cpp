/*
 * Reads back torso meshes to check that the upper edge is narrowed in x alone, for the whole body
 * and for a single face. The whole mesh is examined by quad index, so the checks depend on the
 * order in which faces are built.
 */
#include "Rendering/shapes/TorsoMesh.h"

#include "support/MeshReadback.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using meshtest::near;
using meshtest::Vertex;
using V3D::Vector3;
using VNT::ViewNew::TorsoMesh;

TEST(TorsoMesh, UpperEdgesMoveInByTheTaper) {
    const TorsoMesh torso(Vector3(2, 2, 1), 0);
    const auto quads = meshtest::quads(*torso.levels[0]);
    ASSERT_EQ(quads.size(), 6u);
    // Faces in build order: top, bottom, left, right, front, back.
    float x0 = 9, x1 = -9, z0 = 9, z1 = -9;
    for (const Vertex& v : quads[0]) {
        EXPECT_TRUE(near(v.position.y, 1));
        x0 = std::min(x0, v.position.x);
        x1 = std::max(x1, v.position.x);
        z0 = std::min(z0, v.position.z);
        z1 = std::max(z1, v.position.z);
    }
    // Half the width is 1, and the taper takes 0.3 from each side at the top, leaving 0.7. The
    // depth is untouched at 0.5.
    EXPECT_TRUE(near(x0, -0.7f) && near(x1, 0.7f)) << x0 << ".." << x1;
    EXPECT_TRUE(near(z0, -0.5f) && near(z1, 0.5f)) << z0 << ".." << z1;
    for (const Vertex& v : quads[4]) {
        EXPECT_TRUE(near(v.position.z, -0.5f));
        EXPECT_TRUE(near(std::fabs(v.position.x), v.position.y > 0 ? 0.7f : 1.0f)) << v.position.x;
        EXPECT_EQ(v.normal, Vector3(0, 0, -1)) << "the local normal is kept";
    }
    // The sides lean in to the top's edge.
    for (const Vertex& v : quads[3])
        EXPECT_TRUE(near(v.position.x, v.position.y > 0 ? 0.7f : 1.0f)) << v.position.x;
}

TEST(TorsoMesh, SingleFacesKeepTheBevelAndTheTaper) {
    const TorsoMesh front(Vector3(2, 2, 1), VNT::FaceFront, V3D::Vector2(1, 1));
    const auto vertices = meshtest::distinctVertices(*front.levels[0]);
    ASSERT_EQ(vertices.size(), 4u);
    for (const Vertex& v : vertices) {
        // The branch only picks the sign: the height must be 1 - 0.065 = 0.935 either way.
        EXPECT_TRUE(near(v.position.y, v.position.y > 0 ? 0.935f : -0.935f));
        // The bevel narrows both edges to 0.935, and the taper then brings the upper one to 0.635.
        EXPECT_TRUE(near(std::fabs(v.position.x), v.position.y > 0 ? 1 - 0.065f - 0.3f : 1 - 0.065f)) << v.position.x;
    }
}

}  // namespace
