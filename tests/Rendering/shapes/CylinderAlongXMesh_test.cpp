/*
 * Reads back the quads of cylinder meshes that lie along x and checks caps, side and mesh kind for
 * a long and a short size.
 */
#include "Rendering/shapes/CylinderAlongXMesh.h"

#include "support/MeshReadback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using meshtest::near;
using meshtest::Vertex;
using V3D::Vector3;
using VNT::ViewNew::CylinderAlongXMesh;

// Quads whose four vertices all lie on the plane x = at.
std::size_t capQuads(const VNT::RenderBase::Mesh& mesh, float at) {
    // A side quad has vertices at different x, so it is not counted even where it touches the
    // cap's rim.
    return meshtest::quadsWhere(*mesh.levels[0], [&](const Vertex& v) { return near(v.position.x, at); }).size();
}

TEST(CylinderAlongXMesh, CapsAreDiscsAndTheSideFollowsTheLength) {
    struct Case {
        Vector3 size;
        std::size_t sideQuads;
    };
    // Longer than wide: 3 x 3 per curved face; shorter: one quad per face.
    for (const Case& c : {Case{Vector3(4, 2, 2), 4 * 9}, Case{Vector3(1, 4, 4), 4}}) {
        const CylinderAlongXMesh cylinder(c.size, 0);
        EXPECT_EQ(cylinder.kind, VNT::RenderBase::MeshCylinder);
        const float hx = c.size.x / 2, radius = c.size.y / 2;
        EXPECT_EQ(capQuads(cylinder, hx), 9u);
        EXPECT_EQ(capQuads(cylinder, -hx), 9u);
        // Two caps of nine quads give the 18, so the long size has 18 + 36 = 54 quads and the
        // short one 18 + 4 = 22, at four indices per quad.
        EXPECT_EQ(cylinder.levels[0]->indices.size() / 4, 18 + c.sideQuads) << c.size.x;
        for (const Vertex& v : meshtest::distinctVertices(*cylinder.levels[0])) {
            const float r = std::sqrt(v.position.y * v.position.y + v.position.z * v.position.z);
            // At the ends, a normal off the x axis marks a side vertex. Cap vertices are skipped
            // because they also fill the inside of the disc.
            if (near(std::fabs(v.position.x), hx) && !near(std::fabs(v.normal.x), 1)) {
                EXPECT_NEAR(r, radius, 1e-5f) << "the side meets the cap's rim";
            }
            EXPECT_LE(r, radius + 1e-5f);
        }
    }
    EXPECT_EQ(CylinderAlongXMesh::subdivisionsFor(3), 1);
    EXPECT_EQ(CylinderAlongXMesh::subdivisionsFor(12), 3);
    EXPECT_EQ(CylinderAlongXMesh(Vector3(2, 2, 2), VNT::FaceTop).kind, VNT::RenderBase::MeshCylinder);
}

}  // namespace
