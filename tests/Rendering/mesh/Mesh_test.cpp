#include "Rendering/mesh/Mesh.h"

#include "Rendering/shapes/PBBMesh.h"
#include "Rendering/shapes/SphereMesh.h"
#include "support/MeshReadback.h"

#include <gtest/gtest.h>

#include <cmath>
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
    Mesh::releaseVertex(b);
    Mesh::releaseVertex(-5);
    Mesh::releaseVertex(Mesh::poolSize());
    Mesh::releaseVertex(0);
    EXPECT_EQ(Mesh::referenceCount(0), 1) << "vertex 0 is never released";
    const int c = Mesh::addVertex(Vector3(3, 0, 0), Vector3(), Vector2());
    const int d = Mesh::addVertex(Vector3(4, 0, 0), Vector3(), Vector2());
    EXPECT_NE(c, d);
    EXPECT_EQ(Mesh::getVertex(c), Vector3(3, 0, 0));
    Mesh::addVertexRef(c, 2);
    EXPECT_EQ(Mesh::referenceCount(c), 3);
    Mesh::addVertexRef(c, -3);
    EXPECT_EQ(Mesh::referenceCount(c), 0) << "giving up the last references frees it";
    EXPECT_EQ(Mesh::addVertex(Vector3(), Vector3(), Vector2()), c);
    EXPECT_THROW(Mesh::addVertexRef(-1, 1), std::out_of_range);
    Mesh::releaseVertex(c);
    Mesh::releaseVertex(d);
}

TEST(MeshPool, GetVertexOutsideThePoolThrows) {
    Mesh mesh;
    const auto message = [](auto call) {
        try {
            call();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("no throw");
    };
    for (int index : {-1, Mesh::poolSize(), std::numeric_limits<int>::min()}) {
        EXPECT_EQ(message([&] { Mesh::getVertex(index); }), "VNT Mesh::getVertex() index out of range") << index;
        EXPECT_EQ(message([&] { Mesh::getNormal(index); }), "VNT Mesh::getNormal() index out of range") << index;
    }
    EXPECT_NO_THROW(Mesh::getVertex(0));
}

TEST(MeshPool, QuadBecomesTwoTriangles) {
    std::vector<std::int32_t> triangles;
    Mesh::quadsToTriangles({0, 1, 2, 3, 10, 11, 12, 13, 99}, triangles);
    EXPECT_EQ(triangles, (std::vector<std::int32_t>{0, 1, 3, 3, 1, 2, 10, 11, 13, 13, 11, 12}));
}

TEST(MeshLevels, DetailPicksALevelFinestFirst) {
    struct Case { int levels; float detail; int expected; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {2, 0.0f, 0}, {2, 0.3f, 0}, {2, 0.5f, 1}, {2, 1.0f, 1}, {4, 0.3f, 1}, {4, 0.99f, 3},
        {4, 7.0f, 3}, {4, -2.0f, 0}, {4, nan, 0}, {1, 1.0f, 0},
    };
    for (const Case& c : cases) {
        Mesh mesh;
        for (int k = 0; k < c.levels; ++k)
            mesh.levels.push_back(std::make_shared<Mesh::Level>(Mesh::kQuads));
        EXPECT_EQ(mesh.getLevel(c.detail), mesh.levels[std::size_t(c.expected)])
            << c.levels << " levels, detail " << c.detail;
    }
    EXPECT_EQ(Mesh().getLevel(0.5f), nullptr);
    const Mesh::Level level(Mesh::kTriangles);
    EXPECT_TRUE(level.needsBuild);
    EXPECT_EQ(level.subMeshIndex, -1);
}

TEST(MeshLevels, DestroyingAMeshFreesEveryVertexItMade) {
    std::vector<int> indices;
    {
        VNT::ViewNew::SphereMesh sphere(Vector3(2, 2, 2), 0);
        indices = sphere.levels[0]->indices;
        for (int index : indices)
            ASSERT_GT(Mesh::referenceCount(index), 0);
    }
    for (int index : indices)
        EXPECT_EQ(Mesh::referenceCount(index), 0) << "vertex " << index;
}

TEST(MeshMerge, ChunksMeetInOneFrameAroundTheirBounds) {
    auto box = std::make_shared<VNT::ViewNew::PBBMesh>(Vector3(2, 2, 2), 0);
    std::vector<Mesh::MergeChunk> chunks;
    chunks.push_back({box, V3D::CoordinateFrame(Vector3(10, 0, 0))});
    chunks.push_back({nullptr, V3D::CoordinateFrame(Vector3(100, 100, 100))});
    V3D::CoordinateFrame turned(V3D::Matrix3::fromAxisAngle(Vector3(0, 1, 0), 1.5707963f), Vector3(20, 0, 0));
    chunks.push_back({box, turned});
    V3D::CoordinateFrame frame;
    float radius = -1;
    const auto merged = Mesh::merge(chunks, frame, radius);
    EXPECT_TRUE(meshtest::near(frame.translation, Vector3(15, 0, 0)));
    EXPECT_EQ(frame.rotation, V3D::Matrix3::identity());
    EXPECT_NEAR(radius, Vector3(12, 2, 2).length() / 2, 1e-4);
    EXPECT_EQ(merged->radius, radius);
    ASSERT_EQ(merged->levels.size(), 1u);
    const Mesh::Level& level = *merged->levels[0];
    EXPECT_EQ(level.primitive, Mesh::kQuads);
    ASSERT_EQ(level.indices.size(), 48u);
    const std::vector<int>& source = box->levels[0]->indices;
    for (std::size_t k = 0; k < 24; ++k) {
        const meshtest::Vertex from = meshtest::vertexAt(source[k]);
        const meshtest::Vertex a = meshtest::vertexAt(level.indices[k]);
        const meshtest::Vertex b = meshtest::vertexAt(level.indices[24 + k]);
        EXPECT_TRUE(meshtest::near(a.position, from.position + Vector3(-5, 0, 0))) << k;
        EXPECT_TRUE(meshtest::near(b.position, turned.pointToWorldSpace(from.position) - Vector3(15, 0, 0), 1e-4f));
        EXPECT_TRUE(meshtest::near(b.normal, turned.vectorToWorldSpace(from.normal), 1e-4f)) << k;
        EXPECT_EQ(b.texCoord, from.texCoord);
        EXPECT_EQ(Mesh::referenceCount(level.indices[k]), 1);
    }
    EXPECT_EQ(merged->shadow.level, merged->levels[0]);

    V3D::CoordinateFrame none(Vector3(1, 2, 3));
    const auto empty = Mesh::merge({{nullptr, V3D::CoordinateFrame()}}, none, radius);
    EXPECT_EQ(none, V3D::CoordinateFrame()) << "nothing to merge: identity frame";
    EXPECT_EQ(radius, 0.0f);
    EXPECT_TRUE(empty->levels[0]->indices.empty());
}

TEST(MeshMerge, TrianglesJoinTheQuadLevelAsQuadsWithARepeatedCorner) {
    auto tri = std::make_shared<Mesh>();
    auto level = std::make_shared<Mesh::Level>(Mesh::kTriangles);
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)})
        level->indices.push_back(Mesh::addVertex(p, Vector3(0, 0, 1), Vector2()));
    tri->levels.push_back(level);
    V3D::CoordinateFrame frame;
    float radius;
    const auto merged = Mesh::merge({{tri, V3D::CoordinateFrame()}}, frame, radius);
    const auto q = meshtest::quads(*merged->levels[0]);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0][2].position, q[0][3].position);
    EXPECT_TRUE(meshtest::near(q[0][1].position - q[0][0].position, Vector3(1, 0, 0)));
}

TEST(MeshShadow, BoxWeldsClosedAndCastsItsSilhouette) {
    VNT::ViewNew::PBBMesh box(Vector3(2, 2, 2), 0);
    box.computeShadowGeometry(box.levels[0]);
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
    std::vector<Vector3> vertices{Vector3(100, 0, 0)};
    box.buildShadowVolume(at, V3D::Vector4(1, 0, 0, 0), indices, vertices, false);
    EXPECT_EQ(indices.size(), 12u);
    for (std::size_t k = 2; k < indices.size(); k += 3)
        EXPECT_EQ(indices[k], 0) << "each silhouette triangle reaches the light";
    for (std::size_t k = 1; k < vertices.size(); ++k)
        EXPECT_NEAR(vertices[k].x, 4.0f, 1e-5) << "silhouette at x = -1 in the mesh, moved by the frame";
    indices.clear();
    vertices.assign(1, Vector3());
    box.buildShadowVolume(at, V3D::Vector4(1, 0, 0, 0), indices, vertices, true);
    EXPECT_EQ(indices.size(), 12u + 10 * 3) << "caps: the ten faces not facing away";
}

TEST(MeshPool, ThreadsBuildAndReleaseMeshesTogether) {
    std::vector<std::thread> threads;
    std::vector<int> faults(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &faults] {
            for (int round = 0; round < 20; ++round) {
                // Each thread its own radius, so a slot handed to two threads
                // shows as a vertex at the wrong distance.
                const float radius = float(t + 1);
                VNT::ViewNew::SphereMesh sphere(Vector3(2, 2, 2) * radius, 0);
                auto lock = Mesh::lockPool();
                for (int index : sphere.levels[0]->indices)
                    if (std::fabs(Mesh::getVertex(index).length() - radius) > 1e-4f)
                        ++faults[std::size_t(t)];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(faults[std::size_t(t)], 0) << "thread " << t << " saw another mesh's vertices";
}

}  // namespace
