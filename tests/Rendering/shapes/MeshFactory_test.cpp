/*
 * Checks the mesh caches kept per shape: lookup, clearing, and the purge of meshes nobody holds.
 * Whole shapes are found by key, exact size and variation slot, face meshes by size, face and, for
 * textures, tile size. The store is shared between the tests, so they clear it first, but the
 * build count survives clearing and decides when the next purge falls. A shared pointer held by a
 * caller keeps its mesh alive through both.
 */
#include "Rendering/shapes/MeshFactory.h"

#include "Rendering/shapes/MeshCaches.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using V3D::Vector2;
using V3D::Vector3;
using namespace VNT::ViewNew;

TEST(MeshFactory, ClearEmptiesTheStoreButNotTheHolders) {
    BoxFactory::clear();
    BoxFactory::Store& store = BoxFactory::store();
    EXPECT_EQ(&store, &BoxFactory::store()) << "one store per shape";
    EXPECT_TRUE(store.meshes.empty()) << "clearing an empty store leaves it empty";

    std::shared_ptr<PBBMesh> held;
    {
        // The store is filled by hand here and not through a lookup, so its mutex is taken for the
        // writes. The scope releases it before the caches are cleared.
        std::lock_guard<std::recursive_mutex> lock(store.mutex);
        held = std::make_shared<PBBMesh>(Vector3(2, 2, 2), 0);
        store.meshes[0][Vector3(2, 2, 2)].meshes[0] = held;
        store.decalMeshes[{Vector3(2, 2, 2), VNT::FaceTop}] = std::make_shared<PBBMesh>(Vector3(2, 2, 2), VNT::FaceTop);
        store.textureMeshes[{Vector3(2, 2, 2), VNT::FaceTop, Vector2(1, 1)}] =
            std::make_shared<PBBMesh>(Vector3(2, 2, 2), VNT::FaceTop, Vector2(1, 1));
        store.textureMeshes[{Vector3(2, 2, 2), VNT::FaceTop, Vector2(1, 2)}] =
            std::make_shared<PBBMesh>(Vector3(2, 2, 2), VNT::FaceTop, Vector2(1, 2));
        store.meshCount = 7;
    }
    EXPECT_EQ(store.textureMeshes.size(), 2u) << "tile size is part of the key";
    clearAllMeshCaches();
    EXPECT_TRUE(store.meshes.empty());
    EXPECT_TRUE(store.decalMeshes.empty());
    EXPECT_TRUE(store.textureMeshes.empty());
    EXPECT_EQ(store.meshCount, 7) << "the count is not reset";
    // A single reference left means the cache has dropped its own.
    EXPECT_EQ(held.use_count(), 1);
    // Six box faces of one quad each, at four indices per quad, make 24.
    EXPECT_EQ(held->levels[0]->indices.size(), 24u) << "the holder's mesh still draws";
    EXPECT_EQ(SphereFactory::kVariations, 1);
    EXPECT_EQ(BoxFactory::kVariations, 4);
}

}  // namespace

namespace {

using V3D::Vector2;
using V3D::Vector3;
using namespace VNT::ViewNew;

TEST(MeshFactoryLookups, SizesAndKeysMatchExactlyAndVariationsFillUp) {
    BoxFactory::clear();
    std::set<const PBBMesh*> seen;
    // Holding the results keeps a purge from freeing them, so an address cannot be reused and
    // distinct addresses in seen stand for distinct meshes.
    std::vector<std::shared_ptr<PBBMesh>> held;
    for (int i = 0; i < 200; ++i) {
        held.push_back(BoxFactory::getMesh(Vector3(40, 1, 4), 8));
        seen.insert(held.back().get());
    }
    EXPECT_EQ(seen.size(), 4u) << "four variations, each built once and reused";
    // The variations share one size entry under key 8.
    EXPECT_EQ(BoxFactory::store().meshes[8].size(), 1u);

    SphereFactory::clear();
    const auto a = SphereFactory::getMesh(Vector3(2, 1, 4), 0);
    EXPECT_EQ(SphereFactory::getMesh(Vector3(2, 1, 4), 0), a);
    // The literal is the next float above 4, so even the smallest difference in size gives another
    // mesh.
    EXPECT_NE(SphereFactory::getMesh(Vector3(2, 1, 4.0000005f), 0), a);
    EXPECT_NE(SphereFactory::getMesh(Vector3(2, 1, 4), 1), a);
}

TEST(MeshFactoryLookups, EveryHundredthBuildDropsUnheldMeshesButKeepsTheNewOne) {
    SphereFactory::clear();
    auto& store = SphereFactory::store();
    // Growing x gives sizes the cleared store does not have yet, so a lookup builds a mesh and
    // raises the count. From a count of 99, the extra build is the hundredth, the two named meshes
    // are 101 and 102, and the loop runs on to 200.
    float x = 1.0f;
    // The unheld mesh must not be the hundredth itself.
    if (store.meshCount % 100 == 99)
        SphereFactory::getMesh(Vector3(x++, 1, 1), 0);
    SphereFactory::getMesh(Vector3(0.5f, 1, 1), 0);
    const auto held = SphereFactory::getMesh(Vector3(0.25f, 1, 1), 0);
    Vector3 last;
    // The build that brings the count to a multiple of 100 also runs the purge, so the loop stops
    // right after one, with last naming the mesh just built.
    while (store.meshCount % 100 != 0) {
        last = Vector3(x++, 1, 1);
        SphereFactory::getMesh(last, 0);
    }
    std::lock_guard<std::recursive_mutex> lock(store.mutex);
    EXPECT_EQ(store.meshes[0][Vector3(0.5f, 1, 1)].meshes[0], nullptr) << "nobody held it";
    EXPECT_EQ(store.meshes[0][Vector3(0.25f, 1, 1)].meshes[0], held);
    EXPECT_NE(store.meshes[0][last].meshes[0], nullptr) << "the hundredth survives its own purge";
}

TEST(MeshFactoryLookups, FaceMeshesAreCachedUncountedAndRebuiltAfterAPurge) {
    BoxFactory::clear();
    // Face meshes leave this count alone, so building them does not bring the hundredth-build
    // purge closer.
    const int count = BoxFactory::store().meshCount;
    auto decal = BoxFactory::getDecalMesh(Vector3(4, 1, 2), VNT::FaceTop);
    EXPECT_EQ(BoxFactory::getDecalMesh(Vector3(4, 1, 2), VNT::FaceTop), decal);
    EXPECT_NE(BoxFactory::getDecalMesh(Vector3(4, 1, 2), VNT::FaceFront), decal);
    auto tiled = BoxFactory::getTextureMesh(Vector3(4, 1, 2), VNT::FaceTop, Vector2(2, 4));
    EXPECT_NE(BoxFactory::getTextureMesh(Vector3(4, 1, 2), VNT::FaceTop, Vector2(4, 2)), tiled);
    EXPECT_EQ(BoxFactory::store().meshCount, count);

    // The purge keeps what a caller holds, so the test gives up its reference first. The tiled
    // mesh stays held for the contrast below.
    decal.reset();
    BoxFactory::purgeUnused();
    // The two entries are the top and front decals. Their meshes are no longer held, and the next
    // lookup for the top face has to fill its entry again instead of returning null.
    EXPECT_EQ(BoxFactory::store().decalMeshes.size(), 2u) << "entries stay";
    const auto again = BoxFactory::getDecalMesh(Vector3(4, 1, 2), VNT::FaceTop);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(BoxFactory::getTextureMesh(Vector3(4, 1, 2), VNT::FaceTop, Vector2(2, 4)), tiled) << "held: kept";
}

}  // namespace
