// The engine's mesh services and the scene-graph geometry of meshes on a
// started engine.
#include "EngineFixture.h"

#include "Rendering/mesh/Mesh.h"
#include "Rendering/mesh/VertexPool.h"
#include "Rendering/scenegraph/MeshGeometry.h"
#include "Rendering/scenegraph/MeshServices.h"
#include "Rendering/scenegraph/SubMeshRegistry.h"

#include <OgreHardwareBufferManager.h>
#include <OgreMeshManager.h>

#include <memory>
#include <vector>

namespace {

using sgt::countOf;
using sgt::readLog;
using VNT::RenderBase::Mesh;

class MeshServicesTest : public sgt::EngineTest {
protected:
    void TearDown() override {
        // The shared mesh goes before its engine.
        VNT::RenderNew::releaseSharedMesh();
        sgt::EngineTest::TearDown();
    }
};

// A strip of n triangles over n + 2 positions.
struct Strip {
    // x counts up and y alternates between 0 and 1. Two triangles give four positions and the
    // index triples 0 1 2 and 1 2 3. The indices are 16-bit, which limits how long a strip can be.
    explicit Strip(int triangles) {
        for (int i = 0; i < triangles + 2; ++i)
            positions.insert(positions.end(), {float(i), float(i % 2), 0});
        for (int t = 0; t < triangles; ++t)
            indices.insert(indices.end(), {std::uint16_t(t), std::uint16_t(t + 1), std::uint16_t(t + 2)});
    }
    // The result points into this strip's own vector, so the strip must outlive it and must not
    // grow meanwhile. Just the positions are filled in.
    Ogre::VertexArrays arrays() const {
        Ogre::VertexArrays a;
        a.positions = positions.data();
        a.count = std::int32_t(positions.size() / 3);
        return a;
    }
    std::vector<float> positions;
    std::vector<std::uint16_t> indices;
};

TEST_F(MeshServicesTest, DeclarationHasOneSourcePerGivenAttribute) {
    start();
    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float uv[] = {0, 0, 1, 0, 0, 1};
    const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    const float colours[] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1};
    struct Case {
        bool normals, colours, uv;
        std::vector<Ogre::VertexElementSemantic> bySource;
    };
    // A missing attribute leaves no gap in the source numbers; the later ones move down. Texture
    // coordinates are source 1 without normals and colours, 2 with normals and 3 with both.
    const Case cases[] = {
        {false, false, true, {Ogre::VES_POSITION, Ogre::VES_TEXTURE_COORDINATES}},
        {true, false, true, {Ogre::VES_POSITION, Ogre::VES_NORMAL, Ogre::VES_TEXTURE_COORDINATES}},
        {true, true, true, {Ogre::VES_POSITION, Ogre::VES_DIFFUSE, Ogre::VES_NORMAL, Ogre::VES_TEXTURE_COORDINATES}},
        {false, false, false, {Ogre::VES_POSITION}},
    };
    for (const Case& c : cases) {
        Ogre::VertexArrays a;
        a.positions = positions;
        a.count = 3;
        a.normals = c.normals ? normals : nullptr;
        a.colours = c.colours ? colours : nullptr;
        a.texCoords = c.uv ? uv : nullptr;
        // The caller owns the returned data, hence the unique_ptr.
        std::unique_ptr<Ogre::VertexData> data(Ogre::MeshServices::createVertexData(a));
        EXPECT_EQ(data->vertexCount, 3u);
        const Ogre::VertexDeclaration::VertexElementList& elements = data->vertexDeclaration->getElements();
        ASSERT_EQ(elements.size(), c.bySource.size());
        for (const Ogre::VertexElement& e : elements) {
            // Checked first because the source number is used as an index into the expected list
            // on the next line.
            ASSERT_LT(e.getSource(), c.bySource.size());
            EXPECT_EQ(e.getSemantic(), c.bySource[e.getSource()]) << "source " << e.getSource();
            // Each attribute has a buffer to itself, so it starts at offset 0.
            EXPECT_EQ(e.getOffset(), 0u);
            EXPECT_EQ(data->vertexBufferBinding->getBuffer(e.getSource())->getNumVertices(), 3u);
        }
    }
}

TEST_F(MeshServicesTest, SeparateSubMeshesAreNamedInTurnAndLogged) {
    start();
    Strip strip(10);
    Ogre::SubMeshRegistry& registry = Ogre::SubMeshRegistry::instance();
    // The registry is shared by the whole process, so the test compares with the count it found
    // and does not expect zero.
    const std::size_t before = registry.count();
    std::vector<Ogre::SeparateSubMesh*> made;
    Ogre::Vector3 lo, hi;
    for (int i = 0; i < 3; ++i)
        made.push_back(
            Ogre::MeshServices::createSeparateSubMesh(strip.arrays(), strip.indices.data(), nullptr, 10, lo, hi));
    // The numbering runs on from earlier tests, so the start is read from the first name: "sms7"
    // gives 7.
    const int first = std::stoi(registry.nameOf(made[0]).substr(3));
    const std::string log = readLog();
    for (int i = 0; i < 3; ++i) {
        const std::string name = "sms" + std::to_string(first + i);
        EXPECT_EQ(registry.nameOf(made[std::size_t(i)]), name);
        // The newline ends the name, so that sms1 does not also match a line for sms10.
        EXPECT_EQ(countOf(log, "VNT cr " + name + "\n"), 1) << name;
    }
    EXPECT_EQ(registry.count(), before + 3);
    // Ten triangles of 16-bit indices: 30 indices from 0.
    const Ogre::IndexData* indices = made[0]->indexData;
    EXPECT_EQ(indices->indexCount, 30u);
    EXPECT_EQ(indices->indexStart, 0u);
    EXPECT_EQ(indices->indexBuffer->getType(), Ogre::HardwareIndexBuffer::IT_16BIT);
    EXPECT_EQ(indices->indexBuffer->getNumIndexes(), 30u);
    EXPECT_EQ(lo, Ogre::Vector3(0, 0, 0));
    // Ten triangles use 12 positions, so x runs from 0 to 11 and y from 0 to 1. The radius checked
    // below is half that diagonal, about 5.52.
    EXPECT_EQ(hi, Ogre::Vector3(11, 1, 0));
    EXPECT_FLOAT_EQ(made[0]->boundingRadius, Ogre::Vector3(5.5f, 0.5f, 0).length());
    for (Ogre::SeparateSubMesh* sub : made) {
        // Taken out of the registry before the delete, as its name is looked up by pointer and the
        // registry must not keep a dead one.
        registry.remove(registry.nameOf(sub));
        delete sub;
    }
}

TEST_F(MeshServicesTest, EdgeListIsBuiltOnce) {
    start();
    Strip strip(4);
    Ogre::Vector3 lo, hi;
    std::unique_ptr<Ogre::SeparateSubMesh> sub(
        Ogre::MeshServices::createSeparateSubMesh(strip.arrays(), strip.indices.data(), nullptr, 4, lo, hi));
    EXPECT_FALSE(sub->edgeListBuilt);
    sub->buildEdgeList();
    Ogre::EdgeData* first = sub->edgeData;
    ASSERT_NE(first, nullptr);
    // Read after the first build, which has already changed the vertex data for shadow volumes.
    // The second build must leave this number alone.
    const size_t doubled = sub->vertexData->vertexCount;
    sub->buildEdgeList();
    EXPECT_EQ(sub->edgeData, first);
    // Prepared for shadow volumes once: the vertices are not doubled again.
    EXPECT_EQ(sub->vertexData->vertexCount, doubled);
    // The unique_ptr deletes the sub-mesh at the end of the test, so its registry entry has to go
    // now.
    Ogre::SubMeshRegistry::instance().remove(Ogre::SubMeshRegistry::instance().nameOf(sub.get()));
}

TEST_F(MeshServicesTest, ExtentsOfNoPositionsAreReversed) {
    Ogre::Vector3 lo, hi;
    // With a count of 0 the null pointer is not read. The low corner lies above the high one, so a
    // caller can tell an empty extent from a real one.
    Ogre::MeshServices::extentsOf(nullptr, 0, lo, hi);
    EXPECT_EQ(lo, Ogre::Vector3(1e9f, 1e9f, 1e9f));
    EXPECT_EQ(hi, Ogre::Vector3(-1e9f, -1e9f, -1e9f));
}

// A level of one quad over four new pool vertices.
Mesh::LevelRef quadLevel(float x) {
    auto level = std::make_shared<Mesh::Level>(Mesh::kQuads);
    const V3D::Vector3 n(0, 1, 0);
    // The indices come from addVertex() and are not 0 to 3, because the pool is shared and may
    // already hold vertices. The quad lies flat at y = 0 and is one unit wide from x.
    for (const V3D::Vector3& p :
         {V3D::Vector3(x, 0, 0), V3D::Vector3(x + 1, 0, 0), V3D::Vector3(x + 1, 0, 1), V3D::Vector3(x, 0, 1)})
        level->indices.push_back(Mesh::addVertex(p, n, V3D::Vector2(0, 0)));
    return level;
}

TEST_F(MeshServicesTest, SharedSubMeshesStayWhenTheirLevelGoes) {
    start();
    Mesh mesh;  // makes the pool
    Mesh::LevelRef first = quadLevel(0);
    Mesh::LevelRef second = quadLevel(5);
    // The pool's vertices must be in the shared mesh before sub-meshes are made over them. This
    // also clears the pool's dirty flag, checked below.
    VNT::RenderNew::updateSharedVertexBuffer();
    Ogre::MeshPtr vb = VNT::RenderNew::sharedMesh();
    ASSERT_TRUE(vb);
    EXPECT_EQ(vb->getName(), "vntvb");
    EXPECT_EQ(countOf(readLog(), "create mesh=vntvb"), 1);
    EXPECT_FALSE(VNT::RenderBase::VertexPool::instance().bufferDirty);

    Ogre::AxisAlignedBox box;
    VNT::RenderNew::makeHWSubMesh(*first, box);
    VNT::RenderNew::makeHWSubMesh(*second, box);
    EXPECT_EQ(first->subMeshIndex, 0);
    EXPECT_EQ(second->subMeshIndex, 1);
    // The box is that of the second quad alone, x from 5 to 6. A make replaces the box it is given
    // and does not extend it over the first quad.
    EXPECT_EQ(box.getMinimum(), Ogre::Vector3(5, 0, 0));
    EXPECT_EQ(box.getMaximum(), Ogre::Vector3(6, 0, 1));
    // Quads become two triangles each.
    EXPECT_EQ(vb->getSubMesh(0)->indexData->indexCount, 6u);

    // A second make keeps the first sub-mesh and warns.
    const int warnings = countOf(readLog(), "VNT makeHWSubMesh: should not be here");
    VNT::RenderNew::makeHWSubMesh(*first, box);
    // Compared with an earlier count because the log also holds what previous tests wrote.
    EXPECT_EQ(countOf(readLog(), "VNT makeHWSubMesh: should not be here"), warnings + 1);
    EXPECT_EQ(first->subMeshIndex, 0);
    EXPECT_EQ(vb->getNumSubMeshes(), 2u);

    // This drops the last reference to the level, so its geometry is released. The slot in the
    // shared mesh has to stay: removing it would shift the second level's sub-mesh from index 1 to
    // 0 while the level still says 1.
    first.reset();
    EXPECT_EQ(vb->getNumSubMeshes(), 2u);
    // A null indexData marks the emptied slot, and its neighbour keeps its own.
    EXPECT_EQ(vb->getSubMesh(0)->indexData, nullptr);
    EXPECT_NE(vb->getSubMesh(1)->indexData, nullptr);
    EXPECT_EQ(countOf(readLog(), "VNT rm sm0\n"), 1);
}

TEST_F(MeshServicesTest, SeparateLevelsAndShadowBoxesAreReleasedWithTheirOwners) {
    start();
    Ogre::SubMeshRegistry& registry = Ogre::SubMeshRegistry::instance();
    const std::size_t before = registry.count();
    {
        // Made before quadLevel() is called, since a Mesh is what sets up the vertex pool.
        auto mesh = std::make_shared<Mesh>();
        mesh->levels.push_back(quadLevel(0));
        mesh->shadowVertices = {V3D::Vector3(0, 0, 0), V3D::Vector3(1, 0, 0), V3D::Vector3(0, 1, 0)};
        mesh->shadowIndices = {0, 1, 2};
        Ogre::AxisAlignedBox box;
        VNT::RenderNew::makeSeparateSubMesh(*mesh->levels[0], false, box);
        VNT::RenderNew::makeShadowSubMesh(*mesh);
        Ogre::SeparateSubMesh* level = VNT::RenderNew::separateSubMeshOf(*mesh->levels[0]);
        ASSERT_NE(level, nullptr);
        ASSERT_NE(VNT::RenderNew::shadowSubMeshOf(*mesh), nullptr);
        // Four distinct vertices, two triangles of 16-bit indices.
        EXPECT_EQ(level->vertexData->vertexCount, 4u);
        EXPECT_EQ(level->indexData->indexCount, 6u);
        EXPECT_EQ(level->indexData->indexBuffer->getType(), Ogre::HardwareIndexBuffer::IT_16BIT);
        EXPECT_FALSE(mesh->levels[0]->needsBuild);
        // One entry for the level and one for the shadow box, each released separately below.
        EXPECT_EQ(registry.count(), before + 2);
        // Saved now because the sub-mesh is gone by the time its log line is looked for.
        const std::string shadowName = registry.nameOf(VNT::RenderNew::shadowSubMeshOf(*mesh));
        mesh->levels[0]->releaseSceneGeometry();
        // Releasing the geometry marks the level for building again; the shadow entry is not
        // touched by it.
        EXPECT_TRUE(mesh->levels[0]->needsBuild);
        EXPECT_EQ(registry.count(), before + 1);
        // Destroying the mesh releases the shadow sub-mesh without a separate call.
        mesh.reset();
        EXPECT_EQ(countOf(readLog(), "VNT rm " + shadowName + " shd"), 1);
    }
    EXPECT_EQ(registry.count(), before);
}

}  // namespace
