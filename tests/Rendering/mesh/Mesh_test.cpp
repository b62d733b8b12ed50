/*
 * Checks the geometry store behind all meshes and what is built on it. Vertices live in one pool
 * for the whole process, with reference counts and a free list; levels hold indices into it, and a
 * mesh gives its references back when it dies. On top of that the tests cover the choice of a
 * detail level, the merging of placed meshes into one, and shadow volumes made from welded faces
 * and edges. As the pool outlives each test, they compare with its current state or release what
 * they added.
 */
#include "Rendering/mesh/Mesh.h"

#include "Rendering/shapes/PBBMesh.h"
#include "Rendering/shapes/SphereMesh.h"
#include "support/MeshReadback.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <cstdlib>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using VNT::RenderBase::Mesh;
using V3D::Vector2;
using V3D::Vector3;

TEST(MeshPool, FirstMeshReservesOnlyVertexZero) {
    // In a fresh process of its own, before anything else touched the pool.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process reports through its exit code, so its findings are folded into one: 0 if
    // making a mesh reserved slot 0 with one reference and the first vertex then got index 1.
    EXPECT_EXIT(
        {
            Mesh mesh;
            const bool reserved = Mesh::poolSize() == 1 && Mesh::referenceCount(0) == 1;
            const int first = Mesh::addVertex(Vector3(1, 2, 3), Vector3(0, 1, 0), Vector2(0.5f, 0.5f));
            std::exit(reserved && first == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(MeshPool, ReleasedIndexIsReusedAndStrayReleasesAreHarmless) {
    // Creating a mesh makes sure that the pool has its reserved vertex 0 before vertices are
    // added.
    Mesh mesh;
    const int a = Mesh::addVertex(Vector3(1, 0, 0), Vector3(), Vector2());
    Mesh::releaseVertex(a);
    EXPECT_EQ(Mesh::referenceCount(a), 0);
    const int b = Mesh::addVertex(Vector3(2, 0, 0), Vector3(), Vector2());
    EXPECT_EQ(b, a) << "the freed slot comes back first";
    EXPECT_EQ(Mesh::getVertex(b), Vector3(2, 0, 0));

    // Releasing a free slot twice must not put it on the free list twice,
    // or two later vertices would share it.
    Mesh::releaseVertex(b);
    // The second release finds a count of zero and has to do nothing. The following ones try a
    // negative index, the first index past the end and the reserved vertex.
    Mesh::releaseVertex(b);
    Mesh::releaseVertex(-5);
    Mesh::releaseVertex(Mesh::poolSize());
    Mesh::releaseVertex(0);
    EXPECT_EQ(Mesh::referenceCount(0), 1) << "vertex 0 is never released";
    const int c = Mesh::addVertex(Vector3(3, 0, 0), Vector3(), Vector2());
    const int d = Mesh::addVertex(Vector3(4, 0, 0), Vector3(), Vector2());
    EXPECT_NE(c, d);
    EXPECT_EQ(Mesh::getVertex(c), Vector3(3, 0, 0));
    // addVertex gave one reference, two more make three; adding -3 brings the count to zero and
    // frees the slot, which the next addVertex takes again.
    Mesh::addVertexRef(c, 2);
    EXPECT_EQ(Mesh::referenceCount(c), 3);
    Mesh::addVertexRef(c, -3);
    EXPECT_EQ(Mesh::referenceCount(c), 0) << "giving up the last references frees it";
    EXPECT_EQ(Mesh::addVertex(Vector3(), Vector3(), Vector2()), c);
    // Adding a reference to an index outside the pool throws, whereas releasing one is ignored.
    EXPECT_THROW(Mesh::addVertexRef(-1, 1), std::out_of_range);
    // No level owns these two, so they are given back by hand.
    Mesh::releaseVertex(c);
    Mesh::releaseVertex(d);
}

TEST(MeshPool, GetVertexOutsideThePoolThrows) {
    Mesh mesh;
    // Turns the outcome of a call into text, so that both the throw and its exact wording are
    // compared.
    const auto message = [](auto call) {
        try {
            call();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("no throw");
    };
    // The pool size is the first index past the end; the smallest int shows that the negative side
    // is tested too.
    for (int index : {-1, Mesh::poolSize(), std::numeric_limits<int>::min()}) {
        EXPECT_EQ(message([&] { Mesh::getVertex(index); }), "VNT Mesh::getVertex() index out of range") << index;
        EXPECT_EQ(message([&] { Mesh::getNormal(index); }), "VNT Mesh::getNormal() index out of range") << index;
    }
    EXPECT_NO_THROW(Mesh::getVertex(0));
}

TEST(MeshPool, QuadBecomesTwoTriangles) {
    std::vector<std::int32_t> triangles;
    // The cut runs from corner 1 to corner 3: (0, 1, 3) and (3, 1, 2), both wound like the quad.
    // The single 99 completes no quad and is dropped.
    Mesh::quadsToTriangles({0, 1, 2, 3, 10, 11, 12, 13, 99}, triangles);
    EXPECT_EQ(triangles, (std::vector<std::int32_t>{0, 1, 3, 3, 1, 2, 10, 11, 13, 13, 11, 12}));
}

TEST(MeshLevels, DetailPicksALevelFinestFirst) {
    struct Case {
        int levels;
        float detail;
        int expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Detail times the number of levels, cut to an integer and held within the list: 4 levels at
    // 0.3 give 1.2 and so level 1, at 0.99 give 3.96 and so level 3. Values below zero and NaN
    // choose level 0.
    const Case cases[] = {
        {2, 0.0f, 0},  {2, 0.3f, 0}, {2, 0.5f, 1},  {2, 1.0f, 1}, {4, 0.3f, 1},
        {4, 0.99f, 3}, {4, 7.0f, 3}, {4, -2.0f, 0}, {4, nan, 0},  {1, 1.0f, 0},
    };
    for (const Case& c : cases) {
        Mesh mesh;
        for (int k = 0; k < c.levels; ++k)
            mesh.levels.push_back(std::make_shared<Mesh::Level>(Mesh::kQuads));
        EXPECT_EQ(mesh.getLevel(c.detail), mesh.levels[std::size_t(c.expected)])
            << c.levels << " levels, detail " << c.detail;
    }
    // A mesh without levels answers null for any detail, here 0.5.
    EXPECT_EQ(Mesh().getLevel(0.5f), nullptr);
    const Mesh::Level level(Mesh::kTriangles);
    EXPECT_TRUE(level.needsBuild);
    EXPECT_EQ(level.subMeshIndex, -1);
}

TEST(MeshLevels, DestroyingAMeshFreesEveryVertexItMade) {
    std::vector<int> indices;
    {
        VNT::ViewNew::SphereMesh sphere(Vector3(2, 2, 2), 0);
        // Copied, because the level goes away with the sphere at the end of the block while the
        // indices are still needed below.
        indices = sphere.levels[0]->indices;
        for (int index : indices)
            ASSERT_GT(Mesh::referenceCount(index), 0);
    }
    for (int index : indices)
        EXPECT_EQ(Mesh::referenceCount(index), 0) << "vertex " << index;
}

TEST(MeshMerge, ChunksMeetInOneFrameAroundTheirBounds) {
    // The chunks share this one mesh; their frames alone tell them apart. The chunk without a
    // mesh, far out at 100, must not widen the bounds.
    auto box = std::make_shared<VNT::ViewNew::PBBMesh>(Vector3(2, 2, 2), 0);
    std::vector<Mesh::MergeChunk> chunks;
    chunks.push_back({box, V3D::CoordinateFrame(Vector3(10, 0, 0))});
    chunks.push_back({nullptr, V3D::CoordinateFrame(Vector3(100, 100, 100))});
    // A quarter turn about Y maps the cube onto itself, so the bounds stay simple: x from 9 to 21,
    // y and z from -1 to 1.
    V3D::CoordinateFrame turned(V3D::Matrix3::fromAxisAngle(Vector3(0, 1, 0), 1.5707963f), Vector3(20, 0, 0));
    chunks.push_back({box, turned});
    V3D::CoordinateFrame frame;
    float radius = -1;
    const auto merged = Mesh::merge(chunks, frame, radius);
    EXPECT_TRUE(meshtest::near(frame.translation, Vector3(15, 0, 0)));
    EXPECT_EQ(frame.rotation, V3D::Matrix3::identity());
    // The bounds measure 12 by 2 by 2 around x = 15, and the radius is half their diagonal,
    // sqrt(152) / 2, about 6.16.
    EXPECT_NEAR(radius, Vector3(12, 2, 2).length() / 2, 1e-4);
    EXPECT_EQ(merged->radius, radius);
    ASSERT_EQ(merged->levels.size(), 1u);
    const Mesh::Level& level = *merged->levels[0];
    EXPECT_EQ(level.primitive, Mesh::kQuads);
    ASSERT_EQ(level.indices.size(), 48u);
    const std::vector<int>& source = box->levels[0]->indices;
    // The first 24 indices come from the chunk at x = 10, the next 24 from the turned one.
    // Positions are relative to the new centre, so the first chunk moves by 10 - 15 = -5. Normals
    // are turned but not moved, and texture coordinates stay as they were.
    for (std::size_t k = 0; k < 24; ++k) {
        const meshtest::Vertex from = meshtest::vertexAt(source[k]);
        const meshtest::Vertex a = meshtest::vertexAt(level.indices[k]);
        const meshtest::Vertex b = meshtest::vertexAt(level.indices[24 + k]);
        EXPECT_TRUE(meshtest::near(a.position, from.position + Vector3(-5, 0, 0))) << k;
        EXPECT_TRUE(meshtest::near(b.position, turned.pointToWorldSpace(from.position) - Vector3(15, 0, 0), 1e-4f));
        EXPECT_TRUE(meshtest::near(b.normal, turned.vectorToWorldSpace(from.normal), 1e-4f)) << k;
        EXPECT_EQ(b.texCoord, from.texCoord);
        // The merged mesh has copies of its own, so it does not depend on how long the source
        // lives.
        EXPECT_EQ(Mesh::referenceCount(level.indices[k]), 1);
    }
    EXPECT_EQ(merged->shadow.level, merged->levels[0]);

    // Starts with a frame other than identity, and radius still holds the value of the merge
    // above, so both must be written even when there is nothing to merge.
    V3D::CoordinateFrame none(Vector3(1, 2, 3));
    const auto empty = Mesh::merge({{nullptr, V3D::CoordinateFrame()}}, none, radius);
    EXPECT_EQ(none, V3D::CoordinateFrame()) << "nothing to merge: identity frame";
    EXPECT_EQ(radius, 0.0f);
    EXPECT_TRUE(empty->levels[0]->indices.empty());
}

TEST(MeshMerge, TrianglesJoinTheQuadLevelAsQuadsWithARepeatedCorner) {
    auto tri = std::make_shared<Mesh>();
    auto level = std::make_shared<Mesh::Level>(Mesh::kTriangles);
    // Each vertex starts with one reference, which passes to the level along with its index.
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)})
        level->indices.push_back(Mesh::addVertex(p, Vector3(0, 0, 1), Vector2()));
    tri->levels.push_back(level);
    V3D::CoordinateFrame frame;
    float radius;
    const auto merged = Mesh::merge({{tri, V3D::CoordinateFrame()}}, frame, radius);
    const auto q = meshtest::quads(*merged->levels[0]);
    ASSERT_EQ(q.size(), 1u);
    // The corners a, b, c become the quad a, b, c, c, whose second triangle has no area. The
    // merged mesh is centred anew, so the next check compares a difference and not a position.
    EXPECT_EQ(q[0][2].position, q[0][3].position);
    EXPECT_TRUE(meshtest::near(q[0][1].position - q[0][0].position, Vector3(1, 0, 0)));
}

TEST(MeshShadow, BoxWeldsClosedAndCastsItsSilhouette) {
    VNT::ViewNew::PBBMesh box(Vector3(2, 2, 2), 0);
    box.computeShadowGeometry(box.levels[0]);
    // The 24 drawn corners weld into the 8 of the cube. Six sides of two triangles make 12 faces,
    // and as each edge is shared by two of them, 12 * 3 / 2 = 18 edges.
    EXPECT_EQ(box.shadow.vertices.size(), 8);
    EXPECT_EQ(box.shadow.faces.size(), 12);
    ASSERT_EQ(box.shadow.edges.size(), 18);
    for (int e = 0; e < 18; ++e)
        for (int side = 0; side < 2; ++side)
            EXPECT_NE(box.shadow.edges[e].faceIndex[side], V3D::MeshAlg::NONE) << "closed: edge " << e;
    EXPECT_EQ(box.shadow.faceNormals.size(), 12);

    // Lit along +X: the two triangles of the -X side face away; their four
    // outer edges are the silhouette.
    const V3D::CoordinateFrame at(Vector3(5, 0, 0));
    std::vector<int> indices;
    // The caller supplies vertex 0, the far point that the silhouette triangles run to;
    // buildShadowVolume appends its own vertices after it.
    std::vector<Vector3> vertices{Vector3(100, 0, 0)};
    box.buildShadowVolume(at, V3D::Vector4(1, 0, 0, 0), indices, vertices, false);
    // Four silhouette edges with one triangle each make 12 indices.
    EXPECT_EQ(indices.size(), 12u);
    for (std::size_t k = 2; k < indices.size(); k += 3)
        EXPECT_EQ(indices[k], 0) << "each silhouette triangle reaches the light";
    // The silhouette lies at x = -1 in the mesh, and the frame adds 5. Vertex 0 is the caller's
    // and is skipped.
    for (std::size_t k = 1; k < vertices.size(); ++k)
        EXPECT_NEAR(vertices[k].x, 4.0f, 1e-5) << "silhouette at x = -1 in the mesh, moved by the frame";
    indices.clear();
    // Reduced to one entry and not emptied, because index 0 has to stay the far point.
    vertices.assign(1, Vector3());
    box.buildShadowVolume(at, V3D::Vector4(1, 0, 0, 0), indices, vertices, true);
    // 12 indices for the sides and 10 faces of 3 for the caps, 42 together.
    EXPECT_EQ(indices.size(), 12u + 10 * 3) << "caps: the ten faces not facing away";
}

// The net count of each directed edge of a triangle list, keyed by its end
// points: a closed volume runs every edge as often one way as the other, so
// every count is zero. Any other count is an edge through which a ray
// enters the volume without leaving it (a streak of stencil shadow).
std::vector<std::string> unbalancedEdges(const std::vector<int>& indices, const std::vector<Vector3>& vertices) {
    std::map<std::pair<std::array<long, 3>, std::array<long, 3>>, int> count;
    // Points are compared by position, rounded to a thousandth, and not by index: the volume may
    // hold the same point several times, and those copies have to count as one.
    const auto key = [&](int v) {
        const Vector3& p = vertices[std::size_t(v)];
        return std::array<long, 3>{std::lround(p.x * 1000), std::lround(p.y * 1000), std::lround(p.z * 1000)};
    };
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            const auto a = key(indices[t + std::size_t(k)]), b = key(indices[t + std::size_t((k + 1) % 3)]);
            // An edge is stored under its smaller end, +1 for one direction and -1 for the other,
            // so two triangles that run along it in opposite directions cancel out. An edge whose
            // ends coincide is not counted.
            if (a < b)
                ++count[{a, b}];
            else if (b < a)
                --count[{b, a}];
        }
    // Lists what is left over in thousandths, for a readable failure; an empty list means that the
    // volume is closed.
    std::vector<std::string> out;
    for (const auto& [edge, n] : count)
        if (n != 0)
            out.push_back("(" + std::to_string(edge.first[0]) + "," + std::to_string(edge.first[1]) + "," +
                          std::to_string(edge.first[2]) + ")-(" + std::to_string(edge.second[0]) + "," +
                          std::to_string(edge.second[1]) + "," + std::to_string(edge.second[2]) + ") " +
                          std::to_string(n));
    return out;
}

// A mesh of one triangle level over the given corners.
std::shared_ptr<Mesh> triangleMesh(const std::vector<Vector3>& corners, const std::vector<int>& triangles) {
    // Corners may be used by several triangles, so the vertices are made once and shared by
    // reference count. The shadow geometry is computed last, when the level is complete.
    auto mesh = std::make_shared<Mesh>();
    auto level = std::make_shared<Mesh::Level>(Mesh::kTriangles);
    std::vector<int> pool;
    for (const Vector3& p : corners)
        pool.push_back(Mesh::addVertex(p, Vector3(0, 1, 0), Vector2()));
    // Takes a further reference for each use and passes the index on.
    for (int t : triangles)
        level->indices.push_back(Mesh::addVertexRef(pool[std::size_t(t)], 1));
    // Gives up the references from addVertex, which leaves as many as there are uses and frees
    // corners that no triangle names. Done before the loop above, this would free the slots while
    // they are still needed.
    for (int v : pool)
        Mesh::releaseVertex(v);
    mesh->levels.push_back(level);
    mesh->computeShadowGeometry(level);
    return mesh;
}

TEST(MeshShadow, VolumesWithCapsAreClosedForClosedOpenAndBrokenMeshes) {
    // The unit cube's corners: bit 0 x, bit 1 y, bit 2 z.
    std::vector<Vector3> cube;
    // Corner 5 is binary 101 and so (1, -1, 1).
    for (int c = 0; c < 8; ++c)
        cube.push_back(Vector3((c & 1) ? 1.0f : -1.0f, (c & 2) ? 1.0f : -1.0f, (c & 4) ? 1.0f : -1.0f));
    // Outward-wound faces, two triangles each: -x, +x, -y, +y, -z, +z.
    const std::vector<int> closed = {0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5, 0, 1, 5, 0, 5, 4,
                                     2, 6, 7, 2, 7, 3, 0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6};
    // 18 indices are the first three sides, -x, +x and -y. The 24 of the next line add +y, which
    // leaves a tube open at both z ends.
    const std::vector<int> noTop(closed.begin(), closed.begin() + 18);
    std::vector<int> noTopPlus = std::vector<int>(closed.begin(), closed.begin() + 24);
    std::vector<int> broken = closed;
    // The duplicate gives the three edges of that triangle a further face, more than the two of a
    // closed surface.
    broken.insert(broken.end(), {0, 4, 6});  // a duplicate face
    broken.insert(broken.end(), {1, 1, 3});  // degenerate: two corners the same
    // A square cut in a fan of four with a centre (corner 8), seen from
    // both sides by two lights: a sheet, open all round.
    std::vector<Vector3> sheet = cube;
    // Corner 8 is the middle of the top side; the fan joins it to the corners 2, 3, 7 and 6.
    sheet.push_back(Vector3(0, 1, 0));
    const std::vector<int> fan = {2, 8, 3, 3, 8, 7, 7, 8, 6, 6, 8, 2};
    // Two triangles meeting in a T: the edge of the big one is split on
    // the small ones' side.
    const std::vector<Vector3> tee = {Vector3(0, 0, 0), Vector3(2, 0, 0),     Vector3(1, 1, 0),
                                      Vector3(1, 0, 0), Vector3(0.5f, -1, 0), Vector3(1.5f, -1, 0)};
    // The big triangle runs from corner 0 to corner 1 in one edge. The small ones meet that line
    // at corner 3, its midpoint, so none of their edges has the same two ends.
    const std::vector<int> teeFaces = {0, 1, 2, 0, 4, 3, 3, 5, 1};
    const struct {
        const char* name;
        std::vector<Vector3> corners;
        std::vector<int> triangles;
    } meshes[] = {
        {"closed box", cube, closed},
        {"three faces of a box", cube, noTop},
        {"four faces of a box", cube, noTopPlus},
        {"duplicate and degenerate faces", cube, broken},
        {"open sheet", sheet, fan},
        {"T-junction", tee, teeFaces},
    };
    const V3D::Vector4 lights[] = {V3D::Vector4(0.3f, 1, 0.2f, 0), V3D::Vector4(-0.4f, -1, 0.1f, 0),
                                   V3D::Vector4(1, 0.2f, -0.7f, 0), V3D::Vector4(0, 0, 1, 0)};
    // Placed away from the origin, so that mixing up mesh and world coordinates would show.
    const V3D::CoordinateFrame at(Vector3(3, 1, -2));
    for (const auto& m : meshes) {
        const auto mesh = triangleMesh(m.corners, m.triangles);
        EXPECT_FALSE(mesh->shadow.faces.size() == 0) << m.name;
        // Summed over the lights, as a flat mesh may lie edge-on to one of them: the sheet is
        // level, and the last light runs along z. Without this sum, empty volumes would pass as
        // closed.
        std::size_t triangles = 0;
        for (const V3D::Vector4& light : lights) {
            std::vector<int> indices;
            // Vertex 0 lies 100 units away from the origin on the side opposite the light, which
            // is where the volume runs to.
            std::vector<Vector3> vertices{-light.xyz().direction() * 100.0f};
            mesh->buildShadowVolume(at, light, indices, vertices, true);
            triangles += indices.size() / 3;
            EXPECT_EQ(unbalancedEdges(indices, vertices), std::vector<std::string>())
                << m.name << " lit from " << light.x << "," << light.y << "," << light.z;
        }
        EXPECT_GT(triangles, 0u) << m.name << " casts for some light";
    }
}

TEST(MeshShadow, DegenerateTrianglesAreLeftOut) {
    const std::vector<Vector3> corners = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0),
                                          Vector3(1, 0, 0.000001f)};
    // The second triangle collapses: its corners 1 and 3 weld into one.
    const auto mesh = triangleMesh(corners, {0, 1, 2, 1, 3, 2});
    EXPECT_EQ(mesh->shadow.faces.size(), 1);
    EXPECT_EQ(mesh->shadow.faceNormals.size(), 1);
    // The collapsed triangle alone leaves a mesh without faces, which has to give an empty volume
    // even when caps are asked for.
    const auto none = triangleMesh(corners, {1, 3, 2});
    EXPECT_EQ(none->shadow.faces.size(), 0);
    std::vector<int> indices;
    std::vector<Vector3> vertices{Vector3()};
    none->buildShadowVolume(V3D::CoordinateFrame(), V3D::Vector4(0, 1, 0, 0), indices, vertices, true);
    EXPECT_TRUE(indices.empty()) << "no faces, no volume";
}

TEST(MeshPool, ThreadsBuildAndReleaseMeshesTogether) {
    std::vector<std::thread> threads;
    // Each thread writes to its own element, so the counters need no lock. They are read after the
    // join.
    std::vector<int> faults(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &faults] {
            for (int round = 0; round < 20; ++round) {
                // Each thread its own radius, so a slot handed to two threads
                // shows as a vertex at the wrong distance.
                const float radius = float(t + 1);
                // The size is the diameter, so 2 times radius gives vertices at distance radius
                // from the middle.
                VNT::ViewNew::SphereMesh sphere(Vector3(2, 2, 2) * radius, 0);
                // Reading needs the lock because other threads are changing the pool meanwhile. It
                // is declared after the sphere and therefore let go first, before the sphere's
                // destructor gives the vertices back.
                auto lock = Mesh::lockPool();
                for (int index : sphere.levels[0]->indices)
                    if (std::fabs(Mesh::getVertex(index).length() - radius) > 1e-4f)
                        ++faults[std::size_t(t)];
            }
        });
    // A thread still joinable when the vector is destroyed would end the program, and the counts
    // are final only after this loop.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(faults[std::size_t(t)], 0) << "thread " << t << " saw another mesh's vertices";
}

}  // namespace
