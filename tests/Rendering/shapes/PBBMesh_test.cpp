/*
 * Builds box meshes of several sizes and reads level 0 back as vertices and quads to check
 * positions, texture coordinates, normals and the shadow hull. A plain number as second argument
 * gives the whole box, with the number holding the joint type of each face; a NormalId there gives
 * a mesh of that one face. Normals come from random draws made during construction, so the
 * scripted random must be set up before the mesh. The stencil shadow switch is shared by all
 * meshes and is turned off again by the test that turns it on.
 */
#include "Rendering/shapes/PBBMesh.h"

#include "Rendering/ScriptedRandom.h"
#include "Rendering/builders/MeshSwitches.h"
#include "support/MeshReadback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace pbb_mesh_test {

namespace {

using meshtest::near;
using meshtest::Vertex;
using V3D::Vector2;
using V3D::Vector3;
using VNT::ViewNew::PBBMesh;

constexpr std::uint32_t kStuds = 1, kInlets = 2;
// Each face owns three bits of the code, starting at 3 * face, so a type must stay below 8 to keep
// out of the next face's bits. For a face of value 1, kInlets becomes 2 << 3 = 16.
std::uint32_t onFace(VNT::NormalId face, std::uint32_t type) { return type << (3 * int(face)); }

TEST(PBBMesh, SmoothBoxIsSixQuadsOnOneAtlasPoint) {
    PBBMesh box(Vector3(4, 1.2f, 2), 0);
    ASSERT_EQ(box.levels.size(), 1u);
    const auto& level = *box.levels[0];
    EXPECT_EQ(level.primitive, VNT::RenderBase::Mesh::kQuads);
    EXPECT_EQ(level.indices.size(), 6u * 4);
    const auto vertices = meshtest::distinctVertices(level);
    // Six faces with four corners each: corners are not shared between faces, because each face
    // has its own normal.
    EXPECT_EQ(vertices.size(), 24u);
    for (const Vertex& v : vertices) {
        EXPECT_EQ(v.texCoord, Vector2(0.125f, 0.25f));
        // The half sizes are 2, 0.6 and 1, and a point on the surface has at least one coordinate
        // at its half size.
        EXPECT_TRUE(near(std::fabs(v.position.x), 2) || near(std::fabs(v.position.y), 0.6f) ||
                    near(std::fabs(v.position.z), 1))
            << "on the box";
        EXPECT_EQ(VNT::RenderBase::Mesh::referenceCount(v.index), 1) << "one use: the level's";
    }
    EXPECT_EQ(box.kind, VNT::RenderBase::MeshPlain);
}

// The top face's quads (all four vertices on y = top) with their u and v
// ranges and their extent along z.
struct Band {
    float u0, u1, v0, v1, z0, z1;
};
// Picks the quads that lie wholly in the top plane, reduces each to its ranges and orders them by
// z, so the expected bands can be listed without relying on the order in which the mesh emits
// them.
std::vector<Band> topBands(const PBBMesh& mesh, float top) {
    std::vector<Band> bands;
    for (const auto& quad :
         meshtest::quadsWhere(*mesh.levels[0], [&](const Vertex& v) { return near(v.position.y, top); })) {
        // The ranges start inverted, so the first vertex sets both ends of each.
        Band b{1e9f, -1e9f, 1e9f, -1e9f, 1e9f, -1e9f};
        for (const Vertex& v : quad) {
            b.u0 = std::min(b.u0, v.texCoord.x);
            b.u1 = std::max(b.u1, v.texCoord.x);
            b.v0 = std::min(b.v0, v.texCoord.y);
            b.v1 = std::max(b.v1, v.texCoord.y);
            b.z0 = std::min(b.z0, v.position.z);
            b.z1 = std::max(b.z1, v.position.z);
        }
        bands.push_back(b);
    }
    std::sort(bands.begin(), bands.end(), [](const Band& a, const Band& b) { return a.z0 < b.z0; });
    return bands;
}

TEST(PBBMesh, JointFacesAreCutIntoBandsOfTheAtlas) {
    struct Case {
        const char* name;
        Vector3 size;
        std::uint32_t top;
        std::vector<Band> bands;  // u range, v range, z range
    };
    // In these cases v grows by 1/16 per unit of band width: 3 units give 0.1875, 4 give 0.25 and
    // 2 give 0.125. u runs over half the long side, so 12 units give 6.
    const Case cases[] = {
        // Ex = 5, Ey = 1.5: one band, u along the long side 0 .. -5.
        {"studs 10x3", Vector3(10, 1, 3), kStuds, {{-5, 0, 0, 0.1875f, -1.5f, 1.5f}}},
        // Ey = 5 < Ex = 6: three bands 4, 4 and 2 wide; inlets start at v 0.25.
        {"inlets 12x10",
         Vector3(12, 1, 10),
         kInlets,
         {{-6, 0, 0.25f, 0.5f, -5, -1}, {-6, 0, 0.25f, 0.5f, -1, 3}, {-6, 0, 0.25f, 0.375f, 3, 5}}},
        // Equal sides take the bands along local y as well.
        {"studs 4x4", Vector3(4, 1, 4), kStuds, {{-2, 0, 0, 0.25f, -2, 2}}},
    };
    for (const Case& c : cases) {
        const PBBMesh box(c.size, onFace(VNT::FaceTop, c.top));
        // The box is centred on the origin, so its top plane is at half its height.
        const auto bands = topBands(box, c.size.y / 2);
        // Stops here on a mismatch, since the loop below indexes both lists with one counter.
        ASSERT_EQ(bands.size(), c.bands.size()) << c.name;
        for (std::size_t k = 0; k < bands.size(); ++k) {
            const Band& got = bands[k];
            const Band& want = c.bands[k];
            EXPECT_TRUE(near(got.u0, want.u0) && near(got.u1, want.u1))
                << c.name << " band " << k << " u " << got.u0 << ".." << got.u1;
            EXPECT_TRUE(near(got.v0, want.v0) && near(got.v1, want.v1))
                << c.name << " band " << k << " v " << got.v0 << ".." << got.v1;
            EXPECT_TRUE(near(got.z0, want.z0) && near(got.z1, want.z1))
                << c.name << " band " << k << " z " << got.z0 << ".." << got.z1;
        }
    }
}

TEST(PBBMesh, SingleFaceIsOneBandCoveringTheTextureOnce) {
    const PBBMesh decal(Vector3(12, 1, 10), VNT::FaceTop);
    const auto& level = *decal.levels[0];
    // One quad, although a jointed top of this same size is cut into three bands.
    ASSERT_EQ(level.indices.size(), 4u);
    for (const Vertex& v : meshtest::distinctVertices(level)) {
        EXPECT_TRUE(near(v.position.y, 0.5f));
        EXPECT_TRUE(near(v.texCoord.x, 0) || near(v.texCoord.x, 1)) << v.texCoord.x;
        EXPECT_TRUE(near(v.texCoord.y, 0) || near(v.texCoord.y, 1)) << v.texCoord.y;
    }
    // A texture tiled every 3 x 2.5 units repeats 4 times across each side.
    const PBBMesh tiled(Vector3(12, 1, 10), VNT::FaceTop, Vector2(3, 2.5f));
    // Only the size of the coordinates is compared, as their sign depends on the direction in
    // which u and v run: 12 / 3 = 4 and 10 / 2.5 = 4.
    float umax = 0, vmax = 0;
    for (const Vertex& v : meshtest::distinctVertices(*tiled.levels[0])) {
        umax = std::max(umax, std::fabs(v.texCoord.x));
        vmax = std::max(vmax, std::fabs(v.texCoord.y));
    }
    EXPECT_NEAR(umax, 4, 1e-5);
    EXPECT_NEAR(vmax, 4, 1e-5);
    // A face number outside 0 to 5 still yields a level 0, but one without indices, so reading
    // levels[0] is valid here.
    for (int face : {-1, 6, 99})
        EXPECT_TRUE(PBBMesh(Vector3(2, 2, 2), VNT::NormalId(face)).levels[0]->indices.empty()) << face;
}

TEST(PBBMesh, FaceNormalsLeanByTheirOwnDraws) {
    // Draws of one face: offsetU, offsetV, gradientU, gradientV.
    {
        // 0 gives offsets -0.05 and both gradients off: one normal per face.
        meshtest::ScriptedRandom random({0});
        const PBBMesh box(Vector3(2, 2, 2), 0);
        EXPECT_EQ(random.draws(), 24u) << "four draws per face";
        // The set folds equal normals together: 24 vertices leave six entries only if the four
        // corners of each face agree exactly.
        std::set<std::tuple<float, float, float>> normals;
        for (const Vertex& v : meshtest::distinctVertices(*box.levels[0]))
            normals.insert({v.normal.x, v.normal.y, v.normal.z});
        EXPECT_EQ(normals.size(), 6u);
        // The top face's local normal (-0.05, -0.05, 1) in the part's frame.
        EXPECT_EQ(normals.count({0.05f, 1.0f, -0.05f}), 1u);
    }
    {
        // Gradients on (32767 > 0.5): the lean grows from one edge to the other.
        meshtest::ScriptedRandom random({32767});
        const PBBMesh box(Vector3(2, 2, 2), 0);
        for (const Vertex& v : meshtest::distinctVertices(*box.levels[0])) {
            // Side faces also have vertices at y = 1, so the normal is needed as well to pick out
            // the top face.
            if (!near(v.position.y, 1) || !near(v.normal.y, 1))
                continue;
            // The half size is 1, so the lean runs from -0.05 at one edge to 0.05 at the opposite
            // one.
            EXPECT_TRUE(near(v.normal.x, 0.05f * v.position.x) && near(v.normal.z, 0.05f * v.position.z))
                << v.position.x << "," << v.position.z << " -> " << v.normal.x << "," << v.normal.z;
        }
    }
}

TEST(PBBMesh, ShadowHullOnlyWithStencilShadows) {
    EXPECT_TRUE(PBBMesh(Vector3(2, 4, 6), 0).shadowVertices.empty());
    VNT::ViewNew::setStencilShadowsEnabled(true);
    const PBBMesh box(Vector3(2, 4, 6), 0);
    const PBBMesh decal(Vector3(2, 4, 6), VNT::FaceTop);
    // Switched off before the first assertion, because a failing ASSERT leaves the test at once
    // and would leave the switch on for later tests.
    VNT::ViewNew::setStencilShadowsEnabled(false);
    ASSERT_EQ(box.shadowVertices.size(), 8u);
    EXPECT_EQ(box.shadowVertices[0], Vector3(-1, -2, -3));
    // Index 5 is 101 in binary, and its corner has x and z positive with y negative.
    EXPECT_EQ(box.shadowVertices[5], Vector3(1, -2, 3));
    // Two triangles for each of six sides, three indices each.
    EXPECT_EQ(box.shadowIndices.size(), 36u);
    // The decal was built while the switch was on, so its missing hull comes from being a single
    // face.
    EXPECT_TRUE(decal.shadowVertices.empty());
    EXPECT_EQ(box.shadow.faces.size(), 0) << "no OpenGL shadow geometry off the OpenGL path";
}

}  // namespace

}  // namespace pbb_mesh_test
