/*
 * Checks how a box becomes a wedge: the upper front edge is moved onto the upper back edge, which
 * flattens the top, turns the sides into triangles and makes the front the slope. The quads keep
 * four vertices even where two coincide, so the tests compare sets of positions to see the
 * collapse.
 */
#include "Rendering/shapes/WedgeMesh.h"

#include "support/MeshReadback.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

using meshtest::near;
using meshtest::Vertex;
using V3D::Vector3;
using VNT::ViewNew::WedgeMesh;

// Duplicates vanish in the set, so its size shows how many corners really differ. Coordinates are
// compared exactly, without a tolerance.
std::set<std::tuple<float, float, float>> positions(const std::vector<Vertex>& vertices) {
    std::set<std::tuple<float, float, float>> out;
    for (const Vertex& v : vertices)
        out.insert({v.position.x, v.position.y, v.position.z});
    return out;
}

TEST(WedgeMesh, TopCollapsesOntoTheBackEdgeAndSidesBecomeTriangles) {
    const WedgeMesh wedge(Vector3(4, 2, 4), 0);
    const auto quads = meshtest::quads(*wedge.levels[0]);
    ASSERT_EQ(quads.size(), 6u) << "smooth faces: one quad each";
    // Faces in build order: top, bottom, left, right, front, back.
    const auto& top = quads[0];
    EXPECT_EQ(positions(top), (std::set<std::tuple<float, float, float>>{{-2, 1, 2}, {2, 1, 2}}))
        << "four vertices on the top back edge, two positions";
    const auto& right = quads[3];
    int upper = 0;
    for (const Vertex& v : right) {
        EXPECT_EQ(v.position.x, 2);
        if (v.position.y > 0) {
            EXPECT_EQ(v.position, Vector3(2, 1, 2));
            ++upper;
        }
    }
    // Without the collapse these would be two separate corners, at z = -2 and z = 2.
    EXPECT_EQ(upper, 2) << "the right face's two upper vertices coincide";
    // The slope's normal points up and forward, perpendicular to the slope.
    for (const Vertex& v : quads[4]) {
        // The slope climbs from (y -1, z -2) to (y 1, z 2), a direction of (0, 2, 4); its product
        // with (0, 2, -1) is 4 - 4 = 0. The normal is not of unit length.
        EXPECT_TRUE(near(v.normal, Vector3(0, 2, -1))) << v.normal.x << "," << v.normal.y << "," << v.normal.z;
        EXPECT_TRUE(near(v.position.y, 1) ? near(v.position.z, 2) : near(v.position.z, -2));
    }
}

TEST(WedgeMesh, DecalsKeepInsideTheirFace) {
    const WedgeMesh right(Vector3(4, 2, 4), VNT::FaceRight);
    const auto vertices = meshtest::distinctVertices(*right.levels[0]);
    ASSERT_EQ(vertices.size(), 4u);
    // The decal is drawn in by 0.065 on each side: 1 - 0.065 = 0.935 in y and 2 - 0.065 = 1.935 in
    // z.
    EXPECT_EQ(positions(vertices), (std::set<std::tuple<float, float, float>>{
                                       {2, -0.935f, -1.935f}, {2, -0.935f, 1.935f}, {2, 0.935f, 1.935f}}))
        << "a triangle, the apex doubled";
    // The top face's decal lies on one line: it covers nothing.
    const WedgeMesh top(Vector3(4, 2, 4), VNT::FaceTop);
    for (const Vertex& v : meshtest::distinctVertices(*top.levels[0])) {
        EXPECT_TRUE(near(v.position.y, 1));
        EXPECT_TRUE(near(v.position.z, 1.935f));
    }
}

}  // namespace
