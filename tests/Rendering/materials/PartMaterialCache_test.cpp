/*
 * Checks that PartMaterialCache shares a material among its users without keeping it alive, and
 * that SurfaceTextureSet requests its textures once, in a fixed order. The recording factory notes
 * requests as text. The surface set is built from the factory and the cache from both, so they are
 * created in that order.
 */
#include "Rendering/materials/PartMaterialCache.h"

#include <gtest/gtest.h>

namespace {

using namespace VNT::RenderBase;

TEST(PartMaterialCache, MaterialsLiveWhileUsedAndAreMadeAgainAfter) {
    RecordingRenderFactory factory;
    SurfaceTextureSet surfaces(factory, nullptr);
    PartMaterialCache cache(factory, surfaces);

    MaterialRef red = cache.getPartMaterial(21, 0.0f, 0.0f);
    EXPECT_EQ(cache.getPartMaterial(21, 0.0f, 0.0f), red);
    EXPECT_NE(cache.getPartMaterial(21, 0.5f, 0.0f), red);
    EXPECT_NE(cache.getPartMaterial(21, 0.0f, 0.5f), red);
    EXPECT_NE(cache.getPlainBrickMaterial(0.0f, 0.0f), red);
    // Taken while red is the last material still held; the others were temporaries. Once red is
    // reset, the same request has to build anew, which fails if the cache itself owns materials.
    const int builds = cache.builds();
    red.reset();
    MaterialRef again = cache.getPartMaterial(21, 0.0f, 0.0f);
    EXPECT_EQ(cache.builds(), builds + 1) << "the last user went, so the material went";

    // The tinted sheet for parts, the atlas for plain bricks.
    auto* level = again->getLevel(0);
    ASSERT_NE(level->getTextureProxy(), nullptr);
    EXPECT_NE(level->getTextureProxy(), surfaces.surfaces);
    EXPECT_FLOAT_EQ(level->getSpecular(), 0.9f);
    EXPECT_FLOAT_EQ(level->getShininess(), 50.0f);
    MaterialRef brick = cache.getPlainBrickMaterial(0.25f, 0.0f);
    EXPECT_EQ(brick->getLevel(0)->getTextureProxy(), surfaces.surfacesStrip);
    EXPECT_FLOAT_EQ(brick->getLevel(0)->getTransparency(), 0.25f);
}

TEST(SurfaceTextureSet, MakesItsThreeProxiesInOrder) {
    RecordingRenderFactory factory;
    SurfaceTextureSet surfaces(factory, nullptr);
    ASSERT_EQ(factory.requests.size(), 3u);
    // rfind with position 0 looks at the start only, so the result 0 means that the request begins
    // with this word.
    EXPECT_EQ(factory.requests[0].rfind("texture ", 0), 0u);
    EXPECT_NE(factory.requests[0].find("surfaces.png tile"), std::string::npos);
    EXPECT_NE(factory.requests[1].find("DaskTex.png border"), std::string::npos);
    EXPECT_EQ(factory.requests[2].rfind("atlas ", 0), 0u);
    EXPECT_EQ(surfaces.spare, nullptr);
}

}  // namespace
