/*
 * Writes a small font file with one solid glyph, loads it as a texture and draws text through the
 * engine's 2D overlay. The first test counts the queued quads, the second renders a frame and
 * reads a pixel back to see the text colour.
 */
#include "EngineFixture.h"
#include "GLV3D/FontFile.h"
#include "Rendering/scenegraph/EngineDriver.h"
#include "Rendering/scenegraph/TwoDManager.h"
#include "Rendering/scenegraph/VntFont.h"

#include <OgreTexture.h>

namespace {

// 16-texel cells, glyph 'A' a solid block, every advance 16.
std::string solidFont() {
    // The 256 by 128 bitmap holds 16 columns and 8 rows of cells. 'A' is 65, so it sits in column
    // 1, row 4, and fills texels 16 to 31 across and 64 to 79 down.
    V3D::FontFile file;
    file.bitmapWidth = 256;
    file.baseline = 12;
    for (auto& w : file.subWidth)
        w = 16;
    file.texels.assign(256 * 128, 0);
    const int col = 'A' % 16, row = 'A' / 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            file.texels[size_t(row * 16 + y) * 256 + col * 16 + x] = 255;
    const std::string path = ::testing::TempDir() + "solid.fnt";
    file.write(path);
    return path;
}

class VntFontTest : public sgt::EngineTest {};

TEST_F(VntFontTest, LoadsAnAlphaTextureAndDrawsPassesOfQuads) {
    Ogre::VisualEngine& engine = start();
    EXPECT_EQ(Ogre::VntFont::load(::testing::TempDir() + "missing.fnt"), nullptr);
    const std::shared_ptr<Ogre::VntFont> font = Ogre::VntFont::load(solidFont());
    ASSERT_TRUE(font);
    EXPECT_EQ(font->texture()->getName().substr(0, 2), "ft");
    EXPECT_EQ(font->texture()->getWidth(), 256u);
    EXPECT_EQ(font->texture()->getHeight(), 128u);
    EXPECT_EQ(font->texture()->getFormat(), Ogre::PF_A8);

    const V3D::Color4 yellow(1, 1, 0, 1), black(0, 0, 0, 1), none(0, 0, 0, 0);
    font->draw2D(&engine, "A A", Ogre::Vector2(0, 0), 10, yellow, black, 1, 3, 0);
    // Two letters at five quads each; the space between them queues nothing.
    EXPECT_EQ(engine.twoDManager->pendingItems(), 2u * 5);
    Ogre::renderFrame();
    // The frame above has emptied the queue, so a count of 0 shows that spaces add no quads.
    const Ogre::Vector2 end = font->draw2D(&engine, "  ", Ogre::Vector2(5, 5), 10, yellow, none, 1, 3, 0);
    EXPECT_EQ(end, Ogre::Vector2(0, 15));
    EXPECT_EQ(engine.twoDManager->pendingItems(), 0u);
}

TEST_F(VntFontTest, TextTakesTheVertexColour) {
    Ogre::VisualEngine& engine = start();
    const std::shared_ptr<Ogre::VntFont> font = Ogre::VntFont::load(solidFont());
    ASSERT_TRUE(font);
    // A 40-pixel 'A' from (100, 100): its cell covers about 100..160 in x.
    font->draw2D(&engine, "A", Ogre::Vector2(100, 100), 40, V3D::Color4(1, 1, 0, 1), V3D::Color4(0, 0, 0, 0), 1, 3, 0);
    Ogre::renderFrame();
    int w = 0, h = 0;
    const std::vector<std::uint8_t> rgb = Ogre::readPixels(engine, &w, &h);
    // The texture holds only alpha, so yellow must come from the vertex colour. Row h - 130 lies
    // 130 pixels above the bottom edge, inside the glyph.
    const std::uint8_t* p = &rgb[(size_t(h - 130) * w + 130) * 3];
    EXPECT_GT(p[0], 200);
    EXPECT_GT(p[1], 200);
    EXPECT_LT(p[2], 40);
}

}  // namespace
