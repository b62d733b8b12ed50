/*
 * Draws and resolves textures on a real GL context, then checks the outcome by reading pixels
 * back, comparing texture pointers and asking GL for errors. One fixture adds a colour tolerance
 * to the shared device fixture, and a second one derived from it writes small PNG files and points
 * the asset folder at them. The texture tests build their own texture managers and ask proxies or
 * material levels for textures through the fixture's device. The last test lets two views share
 * one workspace and destroys the first, to show that the second still gets live textures.
 */
#include "glv3dcpp/HeadlessDevice.h"

#include "Rendering/ChunkScene.h"
#include "Rendering/device/DeviceMeshes.h"
#include "Rendering/materials/Material.h"
#include "Rendering/materials/RenderFactory.h"
#include "Rendering/materials/TextureProxy.h"
#include "Rendering/shapes/MeshCaches.h"

#include "GLV3D/GLCaps.h"
#include "GLV3D/GLRecorder.h"
#include "GLV3D/RenderDevice.h"
#include "GLV3D/TextureManager.h"
#include "GLV3D/VARArea.h"
#include "platform/gl/GLIsland.h"

#include "core/BrickColor.h"
#include "core/content/ContentProvider.h"

#include "V3D/GImage.h"

// After the world's headers: the X headers it brings define None.
#include "glv3dcpp/x11/DeviceOnDisplay.h"

// clang-format off
#include <GL/gl.h>
// clang-format on

#include <array>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

using V3D::RenderDevice;

// The device on a real context.
class DeviceOnDisplay : public testing_gl::DeviceOnDisplay {
protected:
    // Compares channel by channel, and the limit itself still passes: with a tolerance of 8, a
    // green of 247 matches 255 while 246 does not.
    static bool near(const std::array<int, 3>& got, const std::array<int, 3>& want, int tolerance) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(got[i] - want[i]) > tolerance)
                return false;
        return true;
    }
};

TEST_F(DeviceOnDisplay, UploadedBoxLevelDrawsWherePixelsSay) {
    const auto box = VNT::ViewNew::BoxFactory::getMesh(V3D::Vector3(32, 24, 1), 0);
    ASSERT_FALSE(box->levels.empty());
    VNT::RenderBase::DeviceMeshes meshes(device);
    device.beginFrame();
    device.setColorClearValue(V3D::Color4(0, 0, 1, 1));
    device.clear(true, true, true);
    device.push2D();
    device.disableLighting();
    // The translation puts the middle of the 32 by 24 box at (32, 24), so it reaches 16 to each
    // side and 12 up and down.
    device.setObjectToWorldMatrix(V3D::CoordinateFrame(V3D::Matrix3::identity(), V3D::Vector3(32, 24, 0)));
    device.setColor(V3D::Color3(0, 1, 0));
    // drawLevel has to stand between beginDraw and endDraw, all on the same DeviceMeshes.
    ASSERT_TRUE(VNT::RenderBase::Mesh::beginDraw(meshes, false, false));
    VNT::RenderBase::Mesh::drawLevel(box->levels.front(), meshes);
    VNT::RenderBase::Mesh::endDraw(meshes);
    // Undoes the state that push2D set up, before the pixels are read.
    device.popState();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The box covers 16..48 x 12..36; outside it the clear colour stays.
    EXPECT_TRUE(near(pixel(32, 24), {0, 255, 0}, 8));
    // Only 4 pixels inside one edge and 2 inside the other, so a box drawn too small or shifted
    // fails here even if its middle is green.
    EXPECT_TRUE(near(pixel(20, 14), {0, 255, 0}, 8));
    EXPECT_TRUE(near(pixel(4, 4), {0, 0, 255}, 8));
    EXPECT_TRUE(near(pixel(60, 44), {0, 0, 255}, 8));
    EXPECT_GT(device.getTriangleCount(), 0);
}

// Grey images in a temporary asset folder.
class TexturesOnDisplay : public DeviceOnDisplay {
protected:
    // The base set-up runs first and the base tear-down last, so the device is there for as long
    // as the fixture's own steps run.
    void SetUp() override {
        DeviceOnDisplay::SetUp();
        // The process id in the name keeps test programs running at the same time out of each
        // other's folders.
        folder = std::filesystem::temp_directory_path() / ("vantor-x11-textures-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "textures");
        grey = (folder / "textures" / "grey.png").string();
        V3D::GImage picture(16, 16, 3);
        // The picture has 768 bytes, so the ramp from 0 to 255 runs through exactly three times.
        // The first pixel is 0, 1, 2.
        for (int i = 0; i < 16 * 16 * 3; ++i)
            picture.byte()[i] = static_cast<std::uint8_t>(i % 256);
        picture.save(grey, V3D::GImage::PNG);
        // The same picture goes under these names too, so a texture loaded from one of them is
        // also 16 texels wide.
        for (const char* name : {"surfaces.png", "SurfacesStrip.png", "DaskTex.png"})
            picture.save((folder / "textures" / name).string(), V3D::GImage::PNG);
        VNT::ContentProvider::setAssetFolder(folder.string());
    }
    void TearDown() override {
        // The call is static, so what it clears is not tied to one fixture object and would
        // otherwise outlast the folder removed next.
        VNT::Render::TextureProxy::forgetGreyImage();
        std::filesystem::remove_all(folder);
        DeviceOnDisplay::TearDown();
    }
    std::filesystem::path folder;
    std::string grey;
};

// Equal tints are recognised by a text key, so the test compares the resolved pointers: the same
// pointer means that one texture is shared.
TEST_F(TexturesOnDisplay, EqualTintsShareOneTexture) {
    V3D::TextureManager manager(1 << 24);
    VNT::RenderBase::OpenGLRenderFactory factory;
    auto file = factory.createTextureProxy(&manager, grey, true);
    const V3D::Color3 colour(1.0f, 0.5f, 0.0f);
    auto first = file->makeShaded(colour, nullptr);
    auto second = file->makeShaded(colour, nullptr);
    // Beyond what "%g" shows, colours are alike.
    auto third = file->makeShaded(V3D::Color3(1.0f, 0.5000001f, 0.0f), nullptr);
    auto other = file->makeShaded(V3D::Color3(0.0f, 0.5f, 1.0f), nullptr);
    const auto a = first->resolve(&device);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(second->resolve(&device), a);
    EXPECT_EQ(third->resolve(&device), a);
    EXPECT_NE(other->resolve(&device), a);
    // The key is the three channels as "%g" prints them, run together, and then the suffix: "1",
    // "0.5", "0" and "N" make "10.50N". 0.5000001 also prints as "0.5", which is why the third
    // tint shares the texture.
    EXPECT_EQ(VNT::Render::TextureProxy::tintKey(colour, "N"), "10.50N");
    EXPECT_EQ(first->getSize(), V3D::Vector2(16, 16));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A proxy of another drawing path.
class ForeignProxy : public VNT::TextureProxyBase {
public:
    // No answer here carries a size or a texture, so whatever a level built on this proxy returns
    // must come from elsewhere.
    V3D::Vector2 getSize() const override { return V3D::Vector2(0, 0); }
    V3D::TextureRef resolve(V3D::RenderDevice*) override { return nullptr; }
    VNT::TextureProxyRef makeShaded(const V3D::Color3&, const VNT::TextureProxyRef&) override { return nullptr; }
    V3D::TextureRef getCachedTexture() const override { return nullptr; }
};

TEST_F(TexturesOnDisplay, ReflectionMasksOfForeignProxiesAreBlankAndOfOpaqueOnesNone) {
    VNT::Render::Material material;
    auto* foreign = material.addTexturedLevel(std::make_shared<ForeignProxy>(), 1, 1, 1, 0, 0, 0, 0);
    // The proxy resolves to null, yet the level must hand back a real texture, a blank of 8 by 8
    // texels.
    const auto blank = foreign->getReflectionTexture(&device);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->getName(), "Texture");
    EXPECT_EQ(blank->getTexelWidth(), 8);
    EXPECT_EQ(blank->getTexelHeight(), 8);

    V3D::TextureManager manager(1 << 24);
    VNT::RenderBase::OpenGLRenderFactory factory;
    auto* opaque = material.addTexturedLevel(factory.createTextureProxy(&manager, grey, true), 1, 1, 1, 0, 0, 0, 0);
    // Checked first, so that the null mask below cannot be put down to an image that failed to
    // load.
    EXPECT_NE(opaque->getTexture(&device), nullptr);
    EXPECT_EQ(opaque->getReflectionTexture(&device), nullptr) << "an opaque texture has no alpha to reflect by";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TexturesOnDisplay, AtlasHoldsEveryPaletteColourSideBySide) {
    V3D::TextureManager manager(1 << 24);
    VNT::Render::MegaTextureProxy atlas(&manager, grey);
    const auto texture = atlas.resolve(&device);
    ASSERT_NE(texture, nullptr);
    // 32 tiles of the 16 texel wide picture lie in one row, which gives 512 by 16 texels.
    EXPECT_EQ(texture->getTexelWidth(), 32 * 16);
    EXPECT_EQ(texture->getTexelHeight(), 16);
    EXPECT_EQ(atlas.makeShaded(V3D::Color3(1, 0, 0), nullptr), nullptr);
}

TEST_F(TexturesOnDisplay, ClosingOneViewLeavesTheOtherDrawingValidTextures) {
    rendering_test::ChunkScene place;
    auto part = place.addPart(V3D::Vector3(40, 1, 4));
    part->setBrickColor(VNT::BrickColor(21));
    VNT::RenderBase::OpenGLRenderFactory factory;

    // The first view's objects are held by pointer because they must go in the middle of the test,
    // while the second view's live to its end.
    auto firstManager = std::make_unique<V3D::TextureManager>(1 << 24);
    VNT::RenderBase::ChunkList firstList, secondList;
    auto firstScene = std::make_unique<VNT::RenderBase::SimpleSceneManager>(firstList);
    auto firstView = std::make_unique<VNT::RenderBase::RenderView>(*firstScene, factory, firstManager.get());
    auto firstChunks = std::make_unique<VNT::RenderBase::WorkspaceChunks>(place.workspace(), *firstView);

    V3D::TextureManager secondManager(1 << 24);
    VNT::RenderBase::SimpleSceneManager secondScene(secondList);
    VNT::RenderBase::RenderView secondView(secondScene, factory, &secondManager);
    VNT::RenderBase::WorkspaceChunks secondChunks(place.workspace(), secondView);

    // Takes the first chunk of the list, which must not be empty. A chunk without a material gives
    // null.
    auto textureOf = [this](VNT::RenderBase::ChunkList& list) {
        auto material = list.front()->getMaterial();
        return material ? material->getLevel(0)->getTexture(&device) : nullptr;
    };
    const auto firstTexture = textureOf(firstList);
    ASSERT_NE(firstTexture, nullptr);

    // The first document closes: its view, textures and manager go.
    firstChunks.reset();
    // Teardown runs against the order of construction: the chunks were built on the view, and the
    // view on the scene and the manager.
    firstView.reset();
    firstScene.reset();
    firstManager.reset();

    ASSERT_EQ(secondList.size(), 1u);
    const auto secondTexture = textureOf(secondList);
    ASSERT_NE(secondTexture, nullptr);
    EXPECT_NE(secondTexture, firstTexture);
    // A pointer that is not null says nothing about the GL name behind it, so GL itself is asked
    // whether the name still stands for a texture.
    EXPECT_TRUE(glIsTexture(secondTexture->getOpenGLID()));
    EXPECT_EQ(secondTexture->getTexelWidth(), 16);
}

}  // namespace
