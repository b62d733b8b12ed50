#include "Rendering/shapes/MeshFactory.h"

#include "Rendering/shapes/MeshCaches.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_EQ(held->levels[0]->indices.size(), 24u) << "the holder's mesh still draws";
    EXPECT_EQ(SphereFactory::kVariations, 1);
    EXPECT_EQ(BoxFactory::kVariations, 4);
}

}  // namespace
