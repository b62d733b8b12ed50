/*
 * Checks materials as lists of detail levels, together with the factory for their texture proxies
 * and the conversion of index lists to triangles. A Material is filled level by level and then
 * asked for its transparency, for the level that suits a detail fraction, or to apply a level to a
 * device. The device is a headless one whose recorder keeps the GL calls, so state changes are
 * checked without a real context.
 */
#include "glv3dcpp/HeadlessDevice.h"

#include "Rendering/materials/Material.h"
#include "Rendering/materials/RenderFactory.h"
#include "Rendering/materials/TriangleLists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using VNT::Render::Material;

TEST(Material, TransparencyAboveAQuarterIsTransparent) {
    const struct {
        float transparency;
        bool transparent;
    } cases[] = {{0.0f, false}, {0.25f, false}, {0.26f, true}, {1.0f, true}};
    // The limit itself is still opaque: 0.25 is not transparent, 0.26 is. The opaque level added
    // second does not undo the transparency of the first.
    for (const auto& c : cases) {
        Material m;
        m.addColorLevel(1, 1, 1, 0, 0, 0, c.transparency);
        m.addColorLevel(1, 1, 1, 0, 0, 0, 0.0f);
        EXPECT_EQ(m.isTransparent(), c.transparent) << c.transparency;
    }
    EXPECT_FALSE(Material().isTransparent());
}

TEST(Material, TransparentLevelsReflectNothing) {
    Material m;
    // The sixth argument is the reflectance and the last one the transparency. Here 0.1 is already
    // enough to drop the reflectance, although isTransparent needs more than 0.25.
    EXPECT_FLOAT_EQ(m.addColorLevel(1, 1, 1, 0, 0, 0.5f, 0.1f)->getReflectance(), 0.0f);
    EXPECT_FLOAT_EQ(m.addColorLevel(1, 1, 1, 0, 0, 0.5f, 0.0f)->getReflectance(), 0.5f);
}

TEST(Material, LevelForDetailClampsAndSkipsEmptyLevels) {
    Material m;
    EXPECT_EQ(m.getLevelForDetail(0.5f), nullptr);
    m.addColorLevel(1, 0, 0, 0, 0, 0, 0);
    m.addEmptyLevel();
    m.addColorLevel(0, 0, 1, 0, 0, 0, 0);
    // The fraction times the number of levels, cut to an integer, picks the level: with three
    // levels 0.33 gives 0, 1/3 gives 1 and 0.67 gives 2. Values outside the range go to the
    // nearest end, and NaN to level 0. An empty level yields null and not its neighbour.
    const struct {
        float fraction;
        int level;  // -1: none
    } cases[] = {{-1.0f, 0},        {0.0f, 0},  {0.33f, 0},
                 {1.0f / 3, -1},    {0.5f, -1}, {0.67f, 2},
                 {1.0f, 2},         {2.0f, 2},  {std::numeric_limits<float>::infinity(), 2},
                 {std::nanf(""), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(m.getLevelForDetail(c.fraction), c.level < 0 ? nullptr : m.getLevel(c.level)) << c.fraction;
}

TEST(Material, TexturedLevelsGetAMaskOfTheirProxy) {
    Material m;
    VNT::RenderBase::OpenGLRenderFactory factory;
    auto proxy = factory.createTextureProxy(nullptr, "a.png", true);
    auto* level = m.addTexturedLevel(proxy, 1, 1, 1, 0, 0, 0, 0);
    ASSERT_NE(level->getReflectionMaskProxy(), nullptr);
    EXPECT_NE(level->getReflectionMaskProxy(), proxy);
    EXPECT_TRUE(level->getReflectionMaskProxy()->getName().empty());
    // Without a texture proxy there is nothing to mask. This is also the second level, which makes
    // index 2 the first one out of range.
    EXPECT_EQ(m.addTexturedLevel(nullptr, 1, 1, 1, 0, 0, 0, 0)->getReflectionMaskProxy(), nullptr);
    EXPECT_THROW(m.getLevel(2), std::out_of_range);
}

TEST(Material, ApplySetsColourAndTheProxysCombineMode) {
    testing_gl::HeadlessDevice headless;
    VNT::RenderBase::OpenGLRenderFactory factory;
    // Textures are made on a real context only (see the display tests):
    // this proxy's file is missing, so it yields none.
    auto proxy = factory.createTextureProxy(nullptr, "/nonexistent/none.png", false);
    Material m;
    auto* level = m.addTexturedLevel(proxy, 0.5f, 0.25f, 1.0f, 0.9f, 50.0f, 0.0f, 0.0f);
    const struct {
        int mode;
        double glMode;
    } cases[] = {
        {VNT::TextureProxyBase::Decal, GL_DECAL}, {VNT::TextureProxyBase::Replace, GL_REPLACE}, {7, GL_MODULATE}};
    for (const auto& c : cases) {
        // The mode is changed on the proxy after the level was made, so apply has to read it at
        // each call. Mode 7 is neither of the two named ones and falls back to GL_MODULATE.
        proxy->setTextureMode(c.mode);
        // Cleared so that the count below belongs to this one apply.
        headless.recorder->clear();
        level->apply(headless.device);
        EXPECT_EQ(headless.recorder->count("glTexEnvi", {GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, c.glMode}), 1)
            << c.mode << "\n"
            << headless.recorder->text();
    }
    EXPECT_EQ(proxy->getCachedTexture(), nullptr);
}

TEST(RenderFactory, UnknownPathsAreRefused) {
    EXPECT_NO_THROW(VNT::RenderBase::factoryOfType(VNT::RenderBase::OpenGLFactory));
    EXPECT_THROW(VNT::RenderBase::factoryOfType(7), std::runtime_error);
}

TEST(TriangleLists, StripsAndQuadsBecomeTriangles) {
    using VNT::RenderBase::IndexPrimitive;
    // Every second triangle of a strip swaps its first two corners, (2, 1, 3) after (0, 1, 2),
    // which keeps the winding the same. A quad a, b, c, d is cut into a, b, d and b, c, d. The
    // ninth index of the quads completes no quad and is dropped, and counts too small for a
    // triangle give an empty list.
    const struct {
        IndexPrimitive primitive;
        int count;
        std::vector<std::int32_t> expected;
    } cases[] = {
        {IndexPrimitive::TriangleStrip, 5, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
        {IndexPrimitive::QuadStrip, 6, {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5}},
        {IndexPrimitive::Quads, 9, {0, 1, 3, 1, 2, 3, 4, 5, 7, 5, 6, 7}},
        {IndexPrimitive::TriangleStrip, 2, {}},
        {IndexPrimitive::QuadStrip, 1, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::int32_t> out = {99};
        // The input holds nothing but zeros while 0, 1, 2 and so on are expected: the result lists
        // positions in the input, not its values. The 99 must be gone afterwards.
        VNT::RenderBase::toTriangleList(std::vector<std::int32_t>(std::size_t(c.count), 0), c.primitive, out);
        EXPECT_EQ(out, c.expected) << int(c.primitive) << " of " << c.count;
    }
    std::vector<std::int32_t> untouched = {7};
    // An unknown primitive leaves the output as it was and does not empty it.
    VNT::RenderBase::toTriangleList({0, 1, 2}, IndexPrimitive::Other, untouched);
    EXPECT_EQ(untouched, std::vector<std::int32_t>{7});
}

}  // namespace
