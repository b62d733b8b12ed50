/*
 * Checks how decals, textures and clothing turn into chunks with meshes and materials. The fixture
 * writes one small image into a temporary asset folder, and the tests attach it to parts in a
 * scene. They compare meshes by pointer with those of the box factory, so they rely on it
 * returning a shared mesh for equal arguments. Build counters on the chunk show which changes
 * cause a rebuild, and these are read after a draw because that is when pending work is done.
 */
#include "Rendering/ChunkScene.h"

#include "Rendering/chunks/ImageProxies.h"
#include "Rendering/shapes/MeshCaches.h"

#include "characters/appearance/Clothing.h"
#include "characters/humanoid/Humanoid.h"
#include "world/parts/Decal.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartMesh.h"
#include "world/parts/Texture.h"

#include "core/content/ContentProvider.h"

#include "V3D/GImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace image_proxies_test {

namespace {

using rendering_test::ChunkScene;
using VNT::Creatable;
using VNT::Instance;

// An image file in the asset folder that decals can name.
class ImageScene : public ::testing::Test {
protected:
    // The image must exist and the asset folder must be set before a scene is made that may look
    // the image up. The process id in the name keeps test runs in parallel from sharing a folder.
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("vantor-images-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "images");
        V3D::GImage(8, 8, 3).save((folder / "images" / "face.png").string(), V3D::GImage::PNG);
        VNT::ContentProvider::setAssetFolder(folder.string());
        scene = std::make_unique<ChunkScene>();
    }
    // The scene goes first, so nothing that uses the images is left when their folder is deleted.
    void TearDown() override {
        scene.reset();
        std::filesystem::remove_all(folder);
    }

    // T is a decal or a texture. The parent is set last, so the image already has its face and
    // texture when it enters the scene.
    template <class T>
    std::shared_ptr<T> addImage(VNT::Instance* part, VNT::NormalId face) {
        auto image = Creatable<Instance>::createInstance<T>();
        image->setFace(face);
        image->setTexture(VNT::TextureId(VNT::ContentId("vntasset://images/face.png")));
        image->setParent(part);
        return image;
    }

    std::filesystem::path folder;
    std::unique_ptr<ChunkScene> scene;
};

TEST_F(ImageScene, DecalUsesTheBoxFactoryFaceMesh) {
    auto part = scene->addPart({4, 1, 2});
    auto decal = addImage<VNT::Decal>(part.get(), VNT::FaceTop);
    auto chunk = scene->chunkOf(decal.get());
    ASSERT_NE(chunk, nullptr);
    const auto mesh = chunk->getMesh();
    EXPECT_EQ(mesh, VNT::ViewNew::BoxFactory::getDecalMesh(V3D::Vector3(4, 1, 2), VNT::FaceTop));
    EXPECT_EQ(mesh->kind, VNT::RenderBase::MeshDecal);
    // The radius comes from the longest side as if the part were a cube: 4 * 1.732 * 0.5 is about
    // 3.46. That is more than the real half diagonal of a 4 by 1 by 2 box, about 2.29.
    EXPECT_FLOAT_EQ(chunk->boundingRadius(), 4 * std::sqrt(3.0f) * 0.5f);
    EXPECT_FLOAT_EQ(chunk->polygonOffset(), -0.2f);
}

TEST_F(ImageScene, SecondDecalInvalidatesTheFirst) {
    auto part = scene->addPart({4, 1, 2});
    auto first = addImage<VNT::Decal>(part.get(), VNT::FaceTop);
    scene->draw();
    auto chunk = scene->chunkOf(first.get());
    const int builds = chunk->meshBuilds();
    // The new decal is on another face, yet it still costs the first one a mesh build.
    addImage<VNT::Decal>(part.get(), VNT::FaceFront);
    scene->draw();
    EXPECT_EQ(chunk->meshBuilds(), builds + 1);
}

TEST_F(ImageScene, DecalOnAFileMeshHasNoMesh) {
    auto part = scene->addPart({4, 1, 2});
    auto shape = Creatable<Instance>::createInstance<VNT::SpecialShape>();
    shape->setMeshType(VNT::SpecialShape::FILE_MESH);
    shape->setParent(part.get());
    auto decal = addImage<VNT::Decal>(part.get(), VNT::FaceTop);
    auto chunk = scene->chunkOf(decal.get());
    EXPECT_EQ(chunk->getMesh(), nullptr);
    // It asks again at every draw.
    EXPECT_EQ(chunk->getMesh(), nullptr);
    // A null mesh is not remembered as a result, so the two calls above made two builds although
    // nothing had changed between them.
    EXPECT_EQ(chunk->meshBuilds(), 2);
}

TEST_F(ImageScene, FadedPartDrawsItsDecalsTransparent) {
    auto part = scene->addPart({4, 1, 2});
    auto decal = addImage<VNT::Decal>(part.get(), VNT::FaceTop);
    decal->setSpecular(0.3f);
    part->setFadeFactor(0.25f);
    auto material = scene->chunkOf(decal.get())->getMaterial();
    ASSERT_NE(material, nullptr);
    // Transparency is what the fade leaves over: 1 - 0.25 = 0.75. The decal's own specular value
    // is passed on unchanged.
    EXPECT_FLOAT_EQ(material->getLevel(0)->getTransparency(), 0.75f);
    EXPECT_FLOAT_EQ(material->getLevel(0)->getSpecular(), 0.3f);
    EXPECT_EQ(scene->factory.requests.back(), "material");
}

TEST_F(ImageScene, TextureAsksForItsTileAndRebuildsOnlyItsMeshOnTileChanges) {
    auto part = scene->addPart({4, 1, 2});
    auto texture = addImage<VNT::Texture>(part.get(), VNT::FaceTop);
    texture->setStudsPerTileU(2);
    texture->setStudsPerTileV(4);
    auto chunk = scene->chunkOf(texture.get());
    scene->draw();
    EXPECT_EQ(chunk->getMesh(),
              VNT::ViewNew::BoxFactory::getTextureMesh(V3D::Vector3(4, 1, 2), VNT::FaceTop, V3D::Vector2(2, 4)));
    // Counted after the first draw, so only the tile change from 2 to 3 can add to these numbers.
    const int meshes = chunk->meshBuilds(), materials = chunk->materialBuilds();
    texture->setStudsPerTileU(3);
    scene->draw();
    EXPECT_EQ(chunk->meshBuilds(), meshes + 1);
    // The tile size goes into the mesh alone, so the material is kept.
    EXPECT_EQ(chunk->materialBuilds(), materials);
    EXPECT_EQ(chunk->getMesh(),
              VNT::ViewNew::BoxFactory::getTextureMesh(V3D::Vector3(4, 1, 2), VNT::FaceTop, V3D::Vector2(3, 4)));
}

TEST_F(ImageScene, MovedDecalFollowsOnlyItsNewPart) {
    auto oldPart = scene->addPart({4, 1, 2});
    auto newPart = scene->addPart({6, 1, 2});
    auto decal = addImage<VNT::Decal>(oldPart.get(), VNT::FaceTop);
    auto chunk = scene->chunkOf(decal.get());
    decal->setParent(newPart.get());
    // The chunk is the one fetched before the move: it is pointed at the new part and not
    // replaced.
    EXPECT_EQ(chunk->getPart(), newPart);
    scene->draw();
    const int builds = chunk->meshBuilds();
    // The old part must no longer reach the decal. Resizing it leaves the count alone, while
    // resizing the new part adds exactly one build.
    oldPart->setSize(V3D::Vector3(8, 1, 2));
    scene->draw();
    EXPECT_EQ(chunk->meshBuilds(), builds);
    newPart->setSize(V3D::Vector3(10, 1, 2));
    scene->draw();
    EXPECT_EQ(chunk->meshBuilds(), builds + 1);
    EXPECT_EQ(chunk->getMesh(), VNT::ViewNew::BoxFactory::getDecalMesh(V3D::Vector3(10, 1, 2), VNT::FaceTop));

    // Under something that is not a part it draws nothing.
    auto model = Creatable<Instance>::createInstance<VNT::ModelInstance>();
    model->setParent(scene->workspace());
    decal->setParent(model.get());
    EXPECT_EQ(chunk->getPart(), nullptr);
    EXPECT_EQ(chunk->getMesh(), nullptr);
    EXPECT_EQ(chunk->getMaterial(), nullptr);
    // Being listed depends on being in the workspace and not on having a part. The decal stays in
    // the list while it draws nothing, and leaves it only once its parent is cleared.
    EXPECT_TRUE(scene->listed(decal.get()));

    decal->setParent(nullptr);
    EXPECT_FALSE(scene->listed(decal.get()));
}

}  // namespace

namespace {

TEST_F(ImageScene, PantsDressTheLegsAndTorsoButNotTheArms) {
    auto model = Creatable<Instance>::createInstance<VNT::ModelInstance>();
    model->setParent(scene->workspace());
    auto torso = scene->addPart({2, 2, 1}, model.get());
    torso->setName("Torso");
    auto leg = scene->addPart({1, 2, 1}, model.get());
    leg->setName("Left Leg");
    // The arm has the same size as the leg, so only its name tells the two apart.
    auto arm = scene->addPart({1, 2, 1}, model.get());
    arm->setName("Left Arm");
    Creatable<Instance>::createInstance<VNT::Humanoid>()->setParent(model.get());
    auto clothing = Creatable<Instance>::createInstance<VNT::Clothing>();
    clothing->setOutfit1(VNT::TextureId(VNT::ContentId("vntasset://images/face.png")));
    clothing->setParent(model.get());
    scene->draw();

    // Dressed parts get two levels: the body without a texture, and above it the clothing image,
    // which is given a transparency of 0.001.
    for (const auto& part : {torso, leg}) {
        auto material = scene->chunkOf(part.get())->getMaterial();
        ASSERT_NE(material, nullptr) << part->getName();
        ASSERT_EQ(material->getLevelCount(), 2) << part->getName();
        EXPECT_EQ(material->getLevel(0)->getTextureProxy(), nullptr);
        EXPECT_NE(material->getLevel(1)->getTextureProxy(), nullptr);
        EXPECT_FLOAT_EQ(material->getLevel(1)->getTransparency(), 0.001f);
    }
    // The arm gets the very material object that the view hands out for plain bricks, so it has no
    // layer of its own.
    EXPECT_EQ(scene->chunkOf(arm.get())->getMaterial(), scene->view.materials.getPlainBrickMaterial(0.0f, 0.0f));
}

}  // namespace

}  // namespace image_proxies_test
