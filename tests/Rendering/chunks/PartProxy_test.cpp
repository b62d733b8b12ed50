/*
 * Checks how a part's chunk follows its part: which property changes rebuild the mesh or the
 * material, when the chunk enters or leaves the scene, and how importance and aggregation are
 * passed on. Changes only invalidate, and the next draw rebuilds, so the tests draw, change, draw
 * again and compare counters. Meshes and materials are compared by pointer because equal keys are
 * expected to share one object. The scene's manager records the calls it receives, which lets some
 * tests check notices without drawing.
 */
#include "Rendering/ChunkScene.h"

#include "Rendering/chunks/PartProxy.h"
#include "Rendering/shapes/MeshCaches.h"

#include "world/parts/ModelInstance.h"
#include "world/parts/PartMesh.h"
#include "world/parts/Surface.h"

#include "core/BrickColor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using rendering_test::ChunkScene;
using VNT::PartInstance;

// Holds either absolute counts or the difference between two of them, depending on where it is
// used.
struct Builds {
    int mesh, material;
};

// The first draw finishes whatever creating the part left pending, so the difference comes from
// the change alone. The part must already have a chunk in the scene, since the pointer is used
// unchecked.
Builds buildsAfter(ChunkScene& scene, const VNT::Instance* part, const std::function<void()>& change) {
    scene.draw();
    auto chunk = scene.chunkOf(part);
    const Builds before{chunk->meshBuilds(), chunk->materialBuilds()};
    change();
    scene.draw();
    return {chunk->meshBuilds() - before.mesh, chunk->materialBuilds() - before.material};
}

TEST(PartProxy, ChangesRebuildWhatTheyAffect) {
    // The expected pair is mesh builds, then material builds. Small bricks have their colour in
    // the mesh, so a new colour costs both. Transparency and reflectance touch the material only,
    // a surface type the mesh only, and a name neither.
    const struct {
        const char* what;
        V3D::Vector3 size;
        std::function<void(PartInstance&)> change;
        Builds expected;
    } cases[] = {
        {"colour of a plain brick",
         {4, 1.2f, 2},
         [](PartInstance& p) { p.setBrickColor(VNT::BrickColor(21)); },
         {1, 1}},
        // 30 is not below 30: the colour is in the material only.
        {"colour of a large block", {30, 1, 4}, [](PartInstance& p) { p.setBrickColor(VNT::BrickColor(21)); }, {0, 1}},
        {"size", {4, 1.2f, 2}, [](PartInstance& p) { p.setSize(V3D::Vector3(6, 1.2f, 2)); }, {1, 1}},
        {"transparency", {4, 1.2f, 2}, [](PartInstance& p) { p.setTransparency(0.5f); }, {0, 1}},
        {"reflectance", {4, 1.2f, 2}, [](PartInstance& p) { p.setReflectance(0.5f); }, {0, 1}},
        {"surface",
         {4, 1.2f, 2},
         [](PartInstance& p) { p.getSurface(VNT::FaceTop).setSurfaceType(VNT::GLUE); },
         {1, 0}},
        {"name", {4, 1.2f, 2}, [](PartInstance& p) { p.setName("Other"); }, {0, 0}},
    };
    // Each case gets a new scene, so no counts or shared state carry over from the one before.
    for (const auto& c : cases) {
        ChunkScene scene;
        auto part = scene.addPart(c.size);
        const Builds got = buildsAfter(scene, part.get(), [&] { c.change(*part); });
        EXPECT_EQ(got.mesh, c.expected.mesh) << c.what;
        EXPECT_EQ(got.material, c.expected.material) << c.what;
    }
}

TEST(PartProxy, SizeInvalidatesOnceForItsTwoNotices) {
    ChunkScene scene;
    auto part = scene.addPart({4, 1.2f, 2});
    scene.draw();
    auto chunk = scene.chunkOf(part.get());
    // Drops the calls recorded while the part was made and first drawn, so only those caused by
    // setSize are counted.
    scene.sceneManager.invalidations.clear();
    part->setSize(V3D::Vector3(8, 1.2f, 2));
    // "size" drops mesh and material (one call each); "Size" adds nothing.
    EXPECT_EQ(scene.sceneManager.invalidations[chunk.get()], 2);
}

TEST(PartProxy, LeavingTheWorkspaceRemovesTheChunkAndMovingInsideKeepsIt) {
    ChunkScene scene;
    auto modelA = VNT::Creatable<VNT::Instance>::createInstance<VNT::ModelInstance>();
    auto modelB = VNT::Creatable<VNT::Instance>::createInstance<VNT::ModelInstance>();
    modelA->setParent(scene.workspace());
    modelB->setParent(scene.workspace());
    auto part = scene.addPart({4, 1.2f, 2}, modelA.get());
    ASSERT_TRUE(scene.listed(part.get()));
    const auto chunk = scene.chunkOf(part.get());

    part->setParent(modelB.get());
    EXPECT_TRUE(scene.listed(part.get()));
    // Both models are in the workspace, so the move keeps the same chunk object and does not make
    // a second one.
    EXPECT_EQ(scene.chunkOf(part.get()), chunk);

    // This model has no parent. The part therefore still has a parent but is no longer below the
    // workspace, and that is what counts.
    auto outside = VNT::Creatable<VNT::Instance>::createInstance<VNT::ModelInstance>();
    part->setParent(outside.get());
    EXPECT_FALSE(scene.listed(part.get()));

    auto other = scene.addPart({2, 1.2f, 2});
    ASSERT_TRUE(scene.listed(other.get()));
    other->setParent(nullptr);
    EXPECT_FALSE(scene.listed(other.get()));
    EXPECT_TRUE(scene.list.empty());
}

TEST(PartProxy, SurfaceKeyPacksThreeBitsAFace) {
    ChunkScene scene;
    auto part = scene.addPart({4, 1.2f, 2});
    const struct {
        VNT::NormalId face;
        VNT::SurfaceType type;
    } faces[] = {{VNT::FaceRight, VNT::STUDS}, {VNT::FaceTop, VNT::INLET},     {VNT::FaceBack, VNT::WELD},
                 {VNT::FaceLeft, VNT::GLUE},   {VNT::FaceBottom, VNT::SMOOTH}, {VNT::FaceFront, VNT::HINGE}};
    for (const auto& f : faces)
        part->getSurface(f.face).setSurfaceType(f.type);
    // Read in the order of the table, lowest bits first, the faces give 1, 2, 3, 4, 0 and 0: 1 + 2
    // * 8 + 3 * 64 + 4 * 512 = 2257. SMOOTH and HINGE add nothing to the key.
    EXPECT_EQ(VNT::ViewNew::renderSurfaceTypes(*part), 2257u);
}

TEST(PartProxy, BoundingRadiusReachesTheCorners) {
    ChunkScene scene;
    auto part = scene.addPart({4, 1.2f, 2});
    scene.draw();
    EXPECT_FLOAT_EQ(scene.chunkOf(part.get())->boundingRadius(), 4 * std::sqrt(3.0f) * 0.5f);

    // A special brick shape scales the size it asks for.
    auto small = scene.addPart({1, 1.2f, 1});
    auto shape = VNT::Creatable<VNT::Instance>::createInstance<VNT::SpecialShape>();
    shape->setMeshType(VNT::SpecialShape::BRICK);
    // The scaled size is 3 by 1.2 by 1, so the longest side is 3 and the radius about 2.60.
    // Without the shape it would follow from the part's own longest side, 1.2.
    shape->setScale(V3D::Vector3(3, 1, 1));
    shape->setParent(small.get());
    scene.draw();
    EXPECT_FLOAT_EQ(scene.chunkOf(small.get())->boundingRadius(), 3 * std::sqrt(3.0f) * 0.5f);
}

TEST(PartProxy, MaterialsAreSharedByKeyAndFullTransparencyDrawsNothing) {
    ChunkScene scene;
    auto red = scene.addPart({4, 1.2f, 2});
    auto blue = scene.addPart({2, 1.2f, 2});
    red->setBrickColor(VNT::BrickColor(21));
    blue->setBrickColor(VNT::BrickColor(23));
    scene.draw();
    // Plain bricks carry their colour in the mesh.
    EXPECT_EQ(scene.chunkOf(red.get())->getMaterial(), scene.chunkOf(blue.get())->getMaterial());

    // At 40 long these are past the limit of 30 for plain bricks, so their look comes from the
    // material and not from the mesh.
    auto large = scene.addPart({40, 1, 4});
    auto invisible = scene.addPart({40, 1, 4});
    auto almost = scene.addPart({40, 1, 4});
    invisible->setTransparency(1.0f);
    almost->setTransparency(0.999f);
    scene.draw();
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a lambda
    // that returns one.
    auto levelOf = [&](const std::shared_ptr<PartInstance>& p) {
        auto material = scene.chunkOf(p.get())->getMaterial();
        EXPECT_EQ(material->getLevelCount(), 1);
        return material->getLevel(0);
    };
    // Full transparency still gives a material with one level, but that level is empty. At 0.999
    // the level is an ordinary one with a texture.
    EXPECT_TRUE(levelOf(invisible)->isEmpty());
    EXPECT_FALSE(levelOf(almost)->isEmpty());
    EXPECT_NE(levelOf(almost)->getTextureProxy(), nullptr);
    EXPECT_NE(scene.chunkOf(large.get())->getMaterial(), scene.chunkOf(red.get())->getMaterial());
}

TEST(PartProxy, ImportanceFollowsTheAggregationState) {
    // An aggregatable part with importance 0.7 reports 0, while a moving one keeps 0.7. A moving
    // part is raised to at least 0.5, so 0.3 becomes 0.5. The high value 5 comes through unchanged
    // even when aggregatable.
    const struct {
        bool aggregatable;
        float importance, expected;
    } cases[] = {{true, 0.7f, 0.0f}, {false, 0.7f, 0.7f}, {false, 0.3f, 0.5f}, {true, 5.0f, 5.0f}};
    for (const auto& c : cases) {
        ChunkScene scene;
        auto part = scene.addPart({40, 1, 4});
        // A countdown of 0 makes the part aggregatable, and 30 makes it count as moving.
        part->countdown = c.aggregatable ? 0 : 30;
        part->setRenderImportance(c.importance);
        auto chunk = scene.chunkOf(part.get());
        // The countdown was assigned directly, without going through setCanAggregate, so the chunk
        // is invalidated before its importance is read.
        chunk->invalidateMaterial();
        EXPECT_FLOAT_EQ(chunk->getRenderImportance(), c.expected)
            << c.importance << (c.aggregatable ? " aggregatable" : " moving");
    }
}

}  // namespace

namespace {

TEST(PartProxy, AggregationNoticesReachTheSceneManager) {
    ChunkScene scene;
    auto part = scene.addPart({40, 1, 4});
    part->setRenderImportance(0.7f);
    auto chunk = scene.chunkOf(part.get());
    // Made at rest: the scene manager heard "true" once.
    EXPECT_EQ(scene.sceneManager.aggregation[chunk.get()], std::vector<bool>{true});
    part->setCanAggregate(false);
    // The recorder keeps each notice in order, so a repeated one would show up as an extra entry.
    EXPECT_EQ(scene.sceneManager.aggregation[chunk.get()], (std::vector<bool>{true, false}));
    // At rest 0.7 counted as 0; moving, it is raised to the floor of 0.5.
    EXPECT_FLOAT_EQ(chunk->getRenderImportance(), 0.5f);
    part->setCanAggregate(true);
    EXPECT_FLOAT_EQ(chunk->getRenderImportance(), 0.0f);
}

TEST(PartProxy, SpecialShapesPresentAtCreationOrAddedLaterPickTheMesh) {
    ChunkScene scene;
    auto part = VNT::Creatable<VNT::Instance>::createInstance<PartInstance>();
    part->setSize(V3D::Vector3(40, 2, 2));
    auto shape = VNT::Creatable<VNT::Instance>::createInstance<VNT::SpecialShape>();
    shape->setMeshType(VNT::SpecialShape::SPHERE);
    shape->setParent(part.get());
    // The part enters the workspace last, when the shape is already its child, so its new chunk
    // has to find the shape without being told of an added child.
    part->setParent(scene.workspace());
    auto chunk = scene.chunkOf(part.get());
    const V3D::Vector3 size(40, 2, 2);
    const std::uint32_t key = VNT::ViewNew::renderSurfaceTypes(*part);
    EXPECT_EQ(chunk->getMesh(), VNT::ViewNew::SphereFactory::getMesh(size, key));

    // Another child leaves the mesh; the shape's own changes and removal do not.
    const int builds = chunk->meshBuilds();
    auto other = VNT::Creatable<VNT::Instance>::createInstance<VNT::ModelInstance>();
    other->setParent(part.get());
    other->setParent(nullptr);
    scene.draw();
    EXPECT_EQ(chunk->meshBuilds(), builds);
    shape->setMeshType(VNT::SpecialShape::CYLINDER);
    scene.draw();
    EXPECT_EQ(chunk->getMesh(), VNT::ViewNew::CylinderFactory::getMesh(size, key));
    shape->setParent(nullptr);
    scene.draw();
    EXPECT_EQ(chunk->meshBuilds(), builds + 2);
    EXPECT_EQ(chunk->getSpecialShape(), nullptr);
}

}  // namespace
