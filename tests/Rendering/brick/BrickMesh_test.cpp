/*
 * Builds bricks directly, through make, through the cache and with clothing, then reads their
 * vertices back by index to check shape, texture coordinates and reference counts. The bevel and
 * shadow switches, the brick cache and the random source are shared by all tests. A test that
 * changes them puts them back, because others count on bevels being on without setting them. The
 * cache tests also clear the cache before and after their work.
 */
#include "Rendering/brick/BrickMesh.h"

#include "Rendering/ScriptedRandom.h"
#include "Rendering/builders/MeshSwitches.h"
#include "support/MeshReadback.h"

#include "V3D/NormalId.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

using meshtest::near;
using meshtest::Vertex;
using V3D::Vector2;
using V3D::Vector3;
using VNT::BrickColor;
using VNT::ViewNew::BrickMesh;
using Mesh = VNT::RenderBase::Mesh;

constexpr std::uint32_t kStuds = 1, kInlets = 2;
// Packs a face's surface type into three bits of its own, so several faces can be joined with |.
// For a face id of 1, inlets (2) give 2 << 3 = 16.
std::uint32_t onFace(VNT::NormalId face, std::uint32_t type) { return type << (3 * int(face)); }

// The first brick colour of the palette sits in column 0 of the strip.
const BrickColor kColour = BrickColor::colorPalette()[0];

// Calls the constructor rather than make or getMesh, so the caller chooses the bevel width and
// every brick gets the same default tilts.
std::shared_ptr<BrickMesh> plainBrick(const Vector3& size, std::uint32_t surfaces, float bevel = 0) {
    BrickMesh::Tilts tilts;
    return std::make_shared<BrickMesh>(size, surfaces, kColour, bevel, tilts, true);
}

TEST(BrickMesh, JointFacesAreCutIntoCellsOfTheStrip) {
    const auto brick = plainBrick(Vector3(3, 1, 5), onFace(VNT::FaceTop, kStuds) | onFace(VNT::FaceBottom, kInlets));
    EXPECT_EQ(brick->kind, VNT::RenderBase::MeshBrick);
    ASSERT_EQ(brick->levels.size(), 1u);
    // The brick is 1 high and centred on the origin, so its top lies at y = 0.5.
    const auto top = meshtest::quadsWhere(*brick->levels[0], [](const Vertex& v) { return near(v.position.y, 0.5f); });
    // Top: 3 x 5 in cells of 2 x 4; the last column and row are shorter.
    ASSERT_EQ(top.size(), 4u);
    std::multiset<std::pair<float, float>> cellSizes;
    for (const auto& q : top) {
        // Corners 0 and 1 differ along x, corners 0 and 3 along z.
        const float w = std::fabs(q[1].position.x - q[0].position.x), h = std::fabs(q[3].position.z - q[0].position.z);
        cellSizes.insert({w, h});
        // u spans the cell's width / 64 inside the colour's column, v its
        // height / 12 from the studs' row at the top of the strip.
        EXPECT_NEAR(q[1].texCoord.x - q[0].texCoord.x, w / 64 - 2.0f / 1024, 1e-6) << w;
        // A cell 4 deep covers 4 / 12 = 1/3 of the strip's height, a cell 1 deep only 1/12.
        EXPECT_NEAR(q[0].texCoord.y - q[3].texCoord.y, h / 12, 1e-6) << h;
        EXPECT_EQ(q[3].texCoord.y, 0.0f);
        // The margin of 1/1024 is kept on both sides: a cell 2 wide ends at 1/1024 + 2/64 - 2/1024
        // = 1/32 - 1/1024, just inside its column.
        EXPECT_EQ(q[0].texCoord.x, 1.0f / 1024);
    }
    // A multiset, so the cells may come in any order: 3 splits into 2 + 1 and 5 into 4 + 1.
    EXPECT_EQ(cellSizes, (std::multiset<std::pair<float, float>>{{2, 4}, {2, 1}, {1, 4}, {1, 1}}));
    const auto bottom =
        meshtest::quadsWhere(*brick->levels[0], [](const Vertex& v) { return near(v.position.y, -0.5f); });
    ASSERT_EQ(bottom.size(), 4u);
    for (const auto& q : bottom)
        EXPECT_NEAR(q[2].texCoord.y, 1.0f / 3, 1e-6) << "inlets start a third down the strip";
    // A smooth face is one quad with one texture coordinate.
    const auto right =
        meshtest::quadsWhere(*brick->levels[0], [](const Vertex& v) { return near(v.position.x, 1.5f); });
    ASSERT_EQ(right.size(), 1u);
    for (const Vertex& v : right[0])
        EXPECT_EQ(v.texCoord, Vector2(1.0f / 64, 0.8888889f));
}

TEST(BrickMesh, BevelledLevelComesFirstWithTheSameTilts) {
    BrickMesh::setBevels(true);
    // Smooth faces, whose four normals are the face's tilts themselves.
    const auto brick = BrickMesh::make(Vector3(2, 1.2f, 4), 0, kColour);
    ASSERT_EQ(brick->levels.size(), 2u);
    const Mesh::Level& bevelled = *brick->levels[0];
    const Mesh::Level& plain = *brick->levels[1];
    // Six smooth faces give the plain level 24 indices; 20 more quads make it 104.
    EXPECT_EQ(bevelled.indices.size(), plain.indices.size() + 20 * 4) << "the bevel strips";
    // The bevelled level lists its six faces first, in the plain level's order, so one k names the
    // same corner in both. The strips come after them and are not visited.
    for (std::size_t k = 0; k < plain.indices.size(); ++k) {
        const Vertex a = meshtest::vertexAt(bevelled.indices[k]), b = meshtest::vertexAt(plain.indices[k]);
        EXPECT_EQ(a.normal, b.normal) << "vertex " << k;
        // Four indices on is the same corner of the next face; the remainder takes the last face
        // back to the first.
        EXPECT_NE(a.normal, meshtest::vertexAt(plain.indices[(k + 4) % 24]).normal) << "each face its own tilts";
        EXPECT_LE(std::fabs(a.position.x), std::fabs(b.position.x) + 1e-6f);
    }
    // The bevelled faces keep 0.065 inside the box, leaving room for the strips.
    float reach = 0;
    for (std::size_t k = 0; k < plain.indices.size(); ++k)
        reach = std::max(reach, std::fabs(meshtest::vertexAt(bevelled.indices[k]).position.z));
    // Half of the depth 4: the front and back faces stay on the surface of the box.
    EXPECT_NEAR(reach, 2.0f, 1e-6f) << "depth kept";

    BrickMesh::setBevels(false);
    EXPECT_EQ(BrickMesh::make(Vector3(2, 1.2f, 4), 0, kColour)->levels.size(), 1u);
    BrickMesh::setBevels(true);
}

TEST(BrickMesh, ReleasingABevelledBrickFreesEveryVertex) {
    // Declared outside the block, so the counts can still be looked up once the brick is gone.
    std::vector<int> indices;
    {
        const auto brick =
            BrickMesh::make(Vector3(4, 1.2f, 6), onFace(VNT::FaceTop, kStuds) | onFace(VNT::FaceFront, 3), kColour);
        for (const auto& level : brick->levels)
            for (int index : level->indices) {
                ASSERT_GT(Mesh::referenceCount(index), 0);
                indices.push_back(index);
            }
        // Each vertex holds exactly one reference per appearance.
        std::map<int, int> uses;
        // Tallied over both levels together, so a vertex that appears in each of them is still
        // counted right.
        for (int index : indices)
            ++uses[index];
        for (const auto& [index, count] : uses)
            EXPECT_EQ(Mesh::referenceCount(index), count) << "vertex " << index;
    }
    for (int index : indices)
        EXPECT_EQ(Mesh::referenceCount(index), 0) << "vertex " << index;
}

TEST(BrickMesh, BevelWiderThanAJointFaceBuildsWithoutBevel) {
    // The top is 0.1 wide: no stud cell fits inside a 0.065 bevel.
    const auto brick = plainBrick(Vector3(0.1f, 1, 4), onFace(VNT::FaceTop, kStuds), BrickMesh::kBevel);
    // Two bevels need 2 x 0.065 = 0.13, more than the width of 0.1, so the brick above must come
    // out like this one.
    const auto plain = plainBrick(Vector3(0.1f, 1, 4), onFace(VNT::FaceTop, kStuds));
    EXPECT_EQ(brick->levels[0]->indices.size(), plain->levels[0]->indices.size());
    float reach = 0;
    for (const Vertex& v : meshtest::distinctVertices(*brick->levels[0]))
        reach = std::max(reach, std::fabs(v.position.x));
    // Half of the full width; a bevel would have drawn some faces inward.
    EXPECT_NEAR(reach, 0.05f, 1e-6f);
}

TEST(BrickMesh, ShadowHullOnTheSceneGraphPathOnly) {
    // Shadows are on for both builds, so the path is the only switch that differs between them.
    VNT::ViewNew::setStencilShadowsEnabled(true);
    const auto sceneGraph = plainBrick(Vector3(2, 2, 2), 0, BrickMesh::kBevel);
    VNT::ViewNew::setOpenGLPathActive(true);
    const auto openGL = BrickMesh::make(Vector3(2, 2, 2), 0, kColour);
    VNT::ViewNew::setOpenGLPathActive(false);
    // Both switches are reset before the first ASSERT, which leaves the test at once when it
    // fails.
    VNT::ViewNew::setStencilShadowsEnabled(false);
    ASSERT_EQ(sceneGraph->shadowVertices.size(), 8u);
    // The corner with all coordinates positive, drawn in by the bevel: 1 - 0.065 = 0.935.
    EXPECT_EQ(sceneGraph->shadowVertices[7], Vector3(0.935f, 0.935f, 0.935f));
    EXPECT_TRUE(openGL->shadowVertices.empty());
    // The OpenGL path's shadow volumes come from the welded unbevelled level.
    EXPECT_EQ(openGL->shadow.level, openGL->levels.back());
    EXPECT_EQ(openGL->shadow.vertices.size(), 8);
    // The 12 edges of the box and one diagonal for each of its 6 faces, as the hull is made of
    // triangles.
    EXPECT_EQ(openGL->shadow.edges.size(), 18);
}

TEST(BrickCache, OneKeyGivesUpToFourVariations) {
    BrickMesh::clearCache();
    // Draws 0, 1, 2 pick slots 0..2; 8 picks slot 3.
    meshtest::ScriptedRandom random({0, 1 * 32767 / 9 + 1, 2 * 32767 / 9 + 1, 32767});
    // The + 1 in the script makes up for integer division: 32767 / 9 is cut to 3640, and 3640 x 9
    // = 32760 falls short of 32767, while 3641 x 9 = 32769 passes it.
    std::set<const BrickMesh*> seen;
    // Far more calls than slots, so a fifth variation would have every chance to show.
    for (int k = 0; k < 40; ++k)
        seen.insert(BrickMesh::getMesh(Vector3(2, 1, 4), 0, kColour).get());
    EXPECT_EQ(seen.size(), 4u);
    std::set<const BrickMesh*> other;
    for (int k = 0; k < 8; ++k)
        other.insert(BrickMesh::getMesh(Vector3(2, 1, 4), onFace(VNT::FaceTop, kStuds), kColour).get());
    EXPECT_EQ(other.size(), 4u);
    for (const BrickMesh* mesh : other)
        EXPECT_EQ(seen.count(mesh), 0u) << "surfaces are part of the key";
    BrickMesh::clearCache();
}

TEST(BrickCache, ClearingKeepsHeldBricksAndBuildsAnew) {
    BrickMesh::clearCache();
    meshtest::ScriptedRandom random({32767});  // always slot 3
    const auto held = BrickMesh::getMesh(Vector3(1, 1, 1), 0, kColour);
    EXPECT_EQ(BrickMesh::getMesh(Vector3(1, 1, 1), 0, kColour), held);
    const std::vector<int> indices = held->levels[0]->indices;
    BrickMesh::clearCache();
    const auto fresh = BrickMesh::getMesh(Vector3(1, 1, 1), 0, kColour);
    // The old brick is still held, so its address cannot have been reused and the comparison is
    // sound.
    EXPECT_NE(fresh, held);
    for (int index : indices)
        EXPECT_GT(Mesh::referenceCount(index), 0) << "the old brick still draws";
    BrickMesh::clearCache();
}

TEST(BrickCache, EveryHundredthBuildDropsUnheldBricks) {
    BrickMesh::clearCache();
    meshtest::ScriptedRandom random({32767});
    const auto held = BrickMesh::getMesh(Vector3(1, 2, 1), 0, kColour);
    // Only the address is kept, for the message below; it must not be followed, since nothing but
    // the cache owns this brick.
    const BrickMesh* dropped = BrickMesh::getMesh(Vector3(1, 3, 1), 0, kColour).get();
    // Distinct keys until the next multiple of 100 builds, none kept.
    float x = 10;
    // The count runs on from earlier tests, so the number of rounds varies: from 37 it takes 63.
    // Each x makes a new key and so a new build.
    while (BrickMesh::cacheBuilds() % 100 != 0)
        BrickMesh::getMesh(Vector3(x++, 1, 1), 0, kColour);
    const int builds = BrickMesh::cacheBuilds();
    EXPECT_EQ(BrickMesh::getMesh(Vector3(1, 2, 1), 0, kColour), held) << "a held brick stays cached";
    // Finding a cached brick does not raise the count.
    EXPECT_EQ(BrickMesh::cacheBuilds(), builds);
    BrickMesh::getMesh(Vector3(1, 3, 1), 0, kColour);
    EXPECT_EQ(BrickMesh::cacheBuilds(), builds + 1) << "the unheld brick " << dropped << " was dropped";
    BrickMesh::clearCache();
}

TEST(BrickCache, AFullEntryPicksUniformlyAndRefillsAfterAPurge) {
    BrickMesh::clearCache();
    {
        // 4000 and 8000 lie past the marks 3641 and 7282 of the earlier script, so the four draws
        // fill slots 0 to 3. The block ends this script before the next is installed, because its
        // destructor clears the random source.
        meshtest::ScriptedRandom random({0, 4000, 8000, 32767});
        for (int k = 0; k < 4; ++k)
            BrickMesh::getMesh(Vector3(5, 1, 1), 0, kColour);
    }
    const int builds = BrickMesh::cacheBuilds();
    // No test variable holds the four bricks, so every slot is emptied while the entry keeps its
    // count.
    BrickMesh::purgeUnused();
    // The entry's count is 4: draw 32767 now means slot 3 of 0..3, and the
    // emptied slot is built again (the count becomes 5).
    meshtest::ScriptedRandom random({32767, 0});
    BrickMesh::getMesh(Vector3(5, 1, 1), 0, kColour);
    EXPECT_EQ(BrickMesh::cacheBuilds(), builds + 1);
    // Count 5: the biased choice again (draw 0 gives slot 0, empty after the purge).
    BrickMesh::getMesh(Vector3(5, 1, 1), 0, kColour);
    EXPECT_EQ(BrickMesh::cacheBuilds(), builds + 2);
    BrickMesh::clearCache();
}

}  // namespace

namespace {

// A clothing whose faces use rectangle 0 (the whole image) except the top
// (rectangle 1), each face with its own flags; an inset of 1/48 x 6 = 1/8.
BrickMesh::Clothing clothing() {
    BrickMesh::Clothing c;
    // Left, top, width and height as parts of the image: the second rectangle runs from 0.5 to
    // 0.75 across and from 0.25 to 0.75 down.
    c.rects = {{0, 0, 1, 1}, {0.5f, 0.25f, 0.25f, 0.5f}};
    // Tables in the order back, front, left, right, top, bottom.
    const std::int32_t rect[6] = {0, 0, 0, 0, 1, 0};
    // Bit 1 mirrors and bit 4 turns, as the back and left cases below show; the bottom has both.
    const std::int32_t flags[6] = {1, 2, 4, 0, 0, 1 | 4};
    std::copy(rect, rect + 6, c.rectIndexTable);
    std::copy(flags, flags + 6, c.flagTable);
    c.scale = 1.0f / 48;
    return c;
}

TEST(ClothedBrick, FacesShowTheirRectanglesMirroredAndTurned) {
    BrickMesh::setBevels(false);
    BrickMesh::Clothing c = clothing();
    // The table has only rectangles 0 and 1, so the face falls back to the single coordinate of a
    // smooth face.
    c.rectIndexTable[1] = 7;  // the front names no rectangle
    const auto brick = BrickMesh::createClothed(Vector3(2, 2, 2), 0, kColour, c);
    // Put back before the first ASSERT can leave the test.
    BrickMesh::setBevels(true);
    ASSERT_EQ(brick->levels.size(), 1u);
    const auto quads = meshtest::quads(*brick->levels[0]);
    ASSERT_EQ(quads.size(), 6u);
    const float l = 0.125f, r = 0.875f, t = 0.125f, b = 0.875f;
    struct Case {
        const char* face;
        std::vector<Vector2> corners;
    };
    // In the order of the mesh's quads. The top takes the inset inside its own rectangle: 0.5 +
    // 0.25 x 0.125 = 0.53125. Mirroring swaps l and r, and turning moves each coordinate on by one
    // corner; the bottom is mirrored first, then turned.
    const Case cases[6] = {
        {"right", {{l, t}, {r, t}, {r, b}, {l, b}}},
        {"top", {{0.53125f, 0.3125f}, {0.71875f, 0.3125f}, {0.71875f, 0.6875f}, {0.53125f, 0.6875f}}},
        {"back (mirrored)", {{r, t}, {l, t}, {l, b}, {r, b}}},
        {"left (turned)", {{r, t}, {r, b}, {l, b}, {l, t}}},
        {"bottom (mirrored, turned)", {{l, t}, {l, b}, {r, b}, {r, t}}},
        {"front (no rectangle)", std::vector<Vector2>(4, Vector2(1.0f / 64, 0.8888889f))},
    };
    for (int k = 0; k < 6; ++k)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(quads[std::size_t(k)][std::size_t(j)].texCoord, cases[k].corners[std::size_t(j)])
                << cases[k].face << " corner " << j;
}

TEST(ClothedBrick, BevelContinuesTheImagesAndReleasesCleanly) {
    std::vector<int> indices;
    {
        // Needs the bevel switch on, which gives the second level.
        const auto brick = BrickMesh::createClothed(Vector3(2, 2, 2), 0, kColour, clothing());
        ASSERT_EQ(brick->levels.size(), 2u);
        const auto& bevelled = *brick->levels[0];
        EXPECT_EQ(bevelled.indices.size(), (6u + 20) * 4);
        for (const auto& level : brick->levels)
            indices.insert(indices.end(), level->indices.begin(), level->indices.end());
        // The top edge strip (3, 2, 4, 7): its first vertex continues the top
        // face's corner 7 away from corner 6, by 2/3 x scale.
        const auto quads = meshtest::quads(bevelled);
        // Quad 1 is the top face, and quad 6 is the first strip after the six faces.
        const Vector2 c7 = quads[1][3].texCoord, c6 = quads[1][2].texCoord;
        const Vector2 strip = quads[6][0].texCoord;
        const float k = 2.0f / 3 / 48;
        ASSERT_EQ(c7.y, c6.y) << "corners 6 and 7 share the top edge of the image";
        // The step, about 0.0139, leads away from corner 6 whichever way the image runs along this
        // edge.
        EXPECT_NEAR(strip.x, c7.x + (c7.x > c6.x ? k : -k), 1e-6f);
        EXPECT_EQ(strip.y, c7.y);
        for (const Vertex& v : meshtest::distinctVertices(bevelled))
            EXPECT_NE(v.texCoord, Vector2(1.0f / 64, 0.8888889f)) << "every vertex clothed";
    }
    for (int index : indices)
        EXPECT_EQ(Mesh::referenceCount(index), 0) << "vertex " << index;
}

}  // namespace
