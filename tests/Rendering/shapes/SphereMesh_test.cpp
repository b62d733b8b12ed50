/*
 * Checks that a sphere mesh is made of six face grids pushed out to the surface, that unequal
 * sizes stretch it to an ellipsoid, and that texture tiling changes nothing but the texture
 * coordinates. Meshes are built directly and their distinct vertices read back from level 0.
 */
#include "Rendering/shapes/SphereMesh.h"

#include "support/MeshReadback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using meshtest::near;
using meshtest::Vertex;
using V3D::Vector2;
using V3D::Vector3;
using VNT::ViewNew::SphereMesh;

TEST(SphereMesh, SixGridsOnTheUnitSphere) {
    const SphereMesh sphere(Vector3(2, 2, 2), 0);
    EXPECT_EQ(sphere.kind, VNT::RenderBase::MeshSphere);
    const auto& level = *sphere.levels[0];
    // Six faces of 6 x 6 quads make 216.
    EXPECT_EQ(level.indices.size(), 216u * 4);
    const auto vertices = meshtest::distinctVertices(level);
    // A grid of 6 x 6 quads has 7 x 7 = 49 vertices, and 6 * 49 = 294.
    EXPECT_EQ(vertices.size(), 294u) << "each face's edge vertices are its own";
    for (const Vertex& v : vertices) {
        EXPECT_NEAR(v.position.length(), 1.0f, 1e-5f);
        EXPECT_NEAR(v.normal.length(), 1.0f, 1e-5f);
        // Position and normal can be compared directly only because the radius is 1.
        EXPECT_TRUE(near(v.normal, v.position)) << "the normal points away from the centre";
    }
    float reach = 0;
    for (const Vertex& v : meshtest::distinctVertices(*SphereMesh(Vector3(4, 2, 2), 0).levels[0]))
        reach = std::max(reach, std::fabs(v.position.x));
    EXPECT_NEAR(reach, 2.0f, 1e-5f) << "an ellipsoid reaching x = 2";
    EXPECT_EQ(SphereMesh(Vector3(2, 2, 2), VNT::FaceTop).kind, VNT::RenderBase::MeshPlain);
}

TEST(SphereMesh, TextureMeshesDifferOnlyInTheirCoordinates) {
    const SphereMesh a(Vector3(2, 2, 2), VNT::FaceFront, Vector2(1, 1));
    const SphereMesh b(Vector3(2, 2, 2), VNT::FaceFront, Vector2(4, 0.5f));
    const auto va = meshtest::distinctVertices(*a.levels[0]);
    const auto vb = meshtest::distinctVertices(*b.levels[0]);
    ASSERT_EQ(va.size(), vb.size());
    bool texturesDiffer = false;
    // Vertices are paired by index, which relies on both meshes being built in the same order.
    for (std::size_t k = 0; k < va.size(); ++k) {
        EXPECT_EQ(va[k].position, vb[k].position);
        EXPECT_EQ(va[k].normal, vb[k].normal);
        texturesDiffer = texturesDiffer || va[k].texCoord != vb[k].texCoord;
    }
    EXPECT_TRUE(texturesDiffer);
}

}  // namespace
