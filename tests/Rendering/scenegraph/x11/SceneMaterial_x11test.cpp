// The scene-graph texture proxies on a started engine: file textures kept
// within 512 texels, grey images shaded with a colour, and the palette
// atlas.
#include "EngineFixture.h"

#include "Rendering/core/GreyTint.h"
#include "Rendering/scenegraph/SceneMaterial.h"

#include "core/BrickColor.h"

#include "V3D/GImage.h"

#include <OgreImage.h>
#include <OgreTextureManager.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks texture proxies against a live engine by comparing what they make with images whose
// pixels are known in advance. A test starts the engine, writes a grey PNG to the temp directory,
// builds a proxy on its path and calls resolve(nullptr), after which the engine texture, its size,
// its pixels or the log can be examined. The texture manager, the log and the purge counter
// outlast a single proxy, so the tests use different file names and compare log counts with a
// baseline or a lower bound.
class SceneMaterialTest : public sgt::EngineTest {};

// A grey image whose pixels are (x + y) mod 256, written as PNG.
std::string greyImage(const std::string& name, int w, int h) {
    V3D::GImage image(w, h, 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::fill_n(image.byte() + (y * w + x) * 3, 3, std::uint8_t((x + y) % 256));
    // The path depends on the name alone, so a second image of the same name overwrites the first.
    const std::string path = ::testing::TempDir() + name + ".png";
    image.save(path);
    return path;
}

TEST_F(SceneMaterialTest, FileTexturesAreKeptWithinTheLimit) {
    start();
    struct Case {
        int w, h, ew, eh;
    };
    // The first case comes back halved in both directions, so its proportions hold. The second
    // keeps its 1024 texels although that is over 512, so the limit does not apply to images of
    // every shape.
    for (const Case& c : {Case{1024, 256, 512, 128}, Case{1024, 100, 1024, 100}}) {
        const std::string file = greyImage("limit" + std::to_string(c.w) + "x" + std::to_string(c.h), c.w, c.h);
        VNT::RenderNew::TextureProxy proxy(file);
        proxy.resolve(nullptr);
        ASSERT_TRUE(proxy.sceneTexture()) << file;
        EXPECT_EQ(proxy.getSize().x, float(c.ew));
        EXPECT_EQ(proxy.getSize().y, float(c.eh));
        EXPECT_TRUE(proxy.isResolved());
    }
    // A missing file leaves the proxy resolved without texture.
    VNT::RenderNew::TextureProxy missing(::testing::TempDir() + "no-such-file.png");
    missing.resolve(nullptr);
    EXPECT_TRUE(missing.isResolved());
    EXPECT_FALSE(missing.sceneTexture());
    EXPECT_EQ(sgt::countOf(sgt::readLog(), "VNT texture not loaded in resolve()") >= 1, true);
}

TEST_F(SceneMaterialTest, ShadedTexturesTintTheGreyImage) {
    start();
    // With 256 columns, row 0 holds each grey once and column g has grey g, so a grey level can
    // serve directly as the x coordinate below.
    const std::string file = greyImage("shade", 256, 4);
    auto base = std::make_shared<VNT::RenderNew::TextureProxy>(file);
    auto shaded =
        std::static_pointer_cast<VNT::RenderNew::TextureProxy>(base->makeShaded(V3D::Color3(1, 0, 0.5f), nullptr));
    shaded->resolve(nullptr);
    ASSERT_TRUE(shaded->sceneTexture());
    Ogre::Image pixels;
    shaded->sceneTexture()->convertToImage(pixels);
    for (int g : {0, 100, 128, 200, 255}) {
        // The tint is (1, 0, 0.5), hence the channel arguments 255, 0 and 128, the last being
        // 127.5 rounded up. The tolerance of 1.01 allows one 8-bit step of rounding.
        const Ogre::ColourValue c = pixels.getColourAt(std::uint32_t(g), 0, 0);
        EXPECT_NEAR(c.r * 255, VNT::Render::shadeTexel(g, 255), 1.01f) << g;
        EXPECT_NEAR(c.g * 255, VNT::Render::shadeTexel(g, 0), 1.01f) << g;
        EXPECT_NEAR(c.b * 255, VNT::Render::shadeTexel(g, 128), 1.01f) << g;
    }
    // The same colour of the same image is made once.
    auto again =
        std::static_pointer_cast<VNT::RenderNew::TextureProxy>(base->makeShaded(V3D::Color3(1, 0, 0.5f), nullptr));
    // The comparison is of texture pointers, so an equal-looking copy would fail it.
    again->resolve(nullptr);
    EXPECT_EQ(again->sceneTexture(), shaded->sceneTexture());
}

TEST_F(SceneMaterialTest, EveryThirtySecondTexturePurgesTexturesNothingHolds) {
    start();
    namespace fs = std::filesystem;
    const fs::path content = fs::path(::testing::TempDir()) / "purge" / "content";
    fs::create_directories(content);
    const std::string source = greyImage("purge", 8, 8);
    // Copies of one image under different paths count as different textures, because the path is
    // the name the manager is asked for later.
    auto fileAt = [&source](const fs::path& path) {
        fs::copy_file(source, path, fs::copy_options::overwrite_existing);
        return path.string();
    };
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    // Dropped after resolving: only the library holds these textures.
    const std::string dropped = fileAt(content.parent_path() / "dropped.png");
    const std::string shipped = fileAt(content / "shipped.png");
    for (const std::string& file : {dropped, shipped}) {
        // The proxy dies at the end of each pass of the loop, which is what leaves the texture
        // unheld.
        VNT::RenderNew::TextureProxy proxy(file);
        proxy.resolve(nullptr);
        ASSERT_TRUE(proxy.sceneTexture()) << file;
    }
    // Held by a live proxy.
    const std::string held = fileAt(content.parent_path() / "held.png");
    VNT::RenderNew::TextureProxy holder(held);
    holder.resolve(nullptr);
    ASSERT_TRUE(holder.sceneTexture());
    // The counter is process-wide: make textures until the next purge.
    const int before = sgt::countOf(sgt::readLog(), "Tex usage: ");
    std::vector<std::string> made;
    // Wherever the counter stands, 32 creations must reach a multiple of 32; from 3, for example,
    // the 29th filler does. The loop stops right after the purge, so made.back() is the texture
    // that caused it.
    for (int i = 0; i < 32 && sgt::countOf(sgt::readLog(), "Tex usage: ") == before; ++i) {
        made.push_back(fileAt(content.parent_path() / ("filler" + std::to_string(i) + ".png")));
        VNT::RenderNew::TextureProxy proxy(made.back());
        proxy.resolve(nullptr);
    }
    ASSERT_EQ(sgt::countOf(sgt::readLog(), "Tex usage: "), before + 1);
    EXPECT_FALSE(textures.getByName(dropped, "General")) << "an unheld texture is purged";
    EXPECT_GE(sgt::countOf(sgt::readLog(), "delete: Texture " + dropped), 1);
    EXPECT_TRUE(textures.getByName(shipped, "General")) << "content textures stay";
    EXPECT_TRUE(textures.getByName(held, "General")) << "a held texture stays";
    // The texture whose creation purged was still held by its proxy then.
    EXPECT_TRUE(textures.getByName(made.back(), "General"));
}

TEST_F(SceneMaterialTest, AtlasHasThirtyTwoColumnsZeroBeyondThePalette) {
    start();
    const std::string file = greyImage("atlas", 64, 64);
    // The source is 64 texels wide and is repeated for 32 columns, giving 32 * 64 = 2048 by an
    // unchanged height of 64.
    VNT::RenderNew::MegaTextureProxy atlas(file);
    atlas.resolve(nullptr);
    ASSERT_TRUE(atlas.sceneTexture());
    EXPECT_EQ(atlas.sceneTexture()->getName(), "TextureAtlas");
    EXPECT_EQ(atlas.getSize().x, 2048.0f);
    EXPECT_EQ(atlas.getSize().y, 64.0f);
    Ogre::Image pixels;
    atlas.sceneTexture()->convertToImage(pixels);
    const int n = std::min<int>(int(VNT::BrickColor::colorPalette().size()), 32);
    // A middle-grey texel of every column: the palette colour, or zero.
    for (int i = 0; i < 32; ++i) {
        // This is the last texel of column i in row 63: column 2 covers x 128 to 191, so x is 191,
        // and its source texel (63, 63) has grey 63 + 63 = 126.
        const Ogre::ColourValue c = pixels.getColourAt(std::uint32_t(i * 64 + 63), 63, 0);  // grey 126
        const V3D::Color3 colour =
            i < n ? VNT::BrickColor::colorPalette()[std::size_t(i)].color3() : V3D::Color3(0, 0, 0);
        EXPECT_NEAR(c.r, colour.r, 0.02f) << "column " << i;
        EXPECT_NEAR(c.g, colour.g, 0.02f) << "column " << i;
        EXPECT_NEAR(c.b, colour.b, 0.02f) << "column " << i;
    }
}

}  // namespace
