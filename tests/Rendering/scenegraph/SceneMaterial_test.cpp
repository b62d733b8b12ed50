// The pure rules of the scene-graph materials and the render scene's
// detail choice; the library objects are tested on a real engine (x11).
#include "Rendering/core/GreyTint.h"
#include "Rendering/scenegraph/SceneGraphRenderScene.h"
#include "Rendering/scenegraph/SceneMaterial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Greys 126, 128 and 130 leave the channel as it is, while 131 already lifts 0 to 6. Darkening is
// weaker than lightening: grey 0 only halves 200 to 100, but grey 255 takes 0 up to 253.
TEST(SceneMaterial, ShadeTexelTable) {
    struct Case {
        int grey, channel, expected;
    };
    const Case cases[] = {{128, 200, 200}, {0, 200, 100}, {255, 0, 253}, {131, 0, 6}, {126, 77, 77}, {130, 77, 77}};
    for (const Case& c : cases)
        EXPECT_EQ(int(VNT::Render::shadeTexel(c.grey, c.channel)), c.expected) << c.grey << "," << c.channel;
}

TEST(SceneMaterial, TextureUsagePurgesOnEveryThirtySecondTexture) {
    // One object must serve the whole loop, because the answer depends on how many calls came
    // before.
    VNT::RenderNew::TextureUsage usage;
    for (int made = 1; made <= 100; ++made)
        EXPECT_EQ(usage.count(), made == 32 || made == 64 || made == 96) << made;
}

TEST(SceneMaterial, TexturePurgeKeepsContentFolderNames) {
    struct Case {
        const char* name;
        bool kept;
    };
    // A name is kept when it holds "/content/" with both slashes, so a relative "content/..." and
    // "/tmp/contents/" are purged.
    const Case cases[] = {
        {"/opt/vantor/content/textures/surfaces.png", true},
        {"/work/content/sky/skyspheremap.jpg", true},
        {"/a/content/", true},
        {"/opt/vantor/Content/textures/surfaces.png", false},  // the match is case-sensitive
        {"/home/u/.cache/vantor/content.png", false},
        {"content/textures/surfaces.png", false},
        {"/tmp/contents/a.png", false},
        {"0.50.250shadeTex/tmp/a.png", false},
        {"TextureAtlas", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VNT::RenderNew::TextureUsage::keptByPurge(c.name), c.kept) << c.name;
}

TEST(SceneMaterial, TextureSizeLimits) {
    struct Case {
        int w, h;
        float scale;
        bool aa;
        int ew, eh;
    };
    // Reduction works on both sides at once to keep the shape: 1024x256 becomes 512x128. The
    // shorter side matters too, as 1024x100 stays whole at the same width. With aa set, each side
    // goes up to a power of two, 300x200 to 512x256.
    const Case cases[] = {
        {1024, 256, 1, false, 512, 128}, {1024, 100, 1, false, 1024, 100}, {256, 256, 0.25f, false, 64, 64},
        {300, 200, 1, true, 512, 256},   {512, 512, 1, false, 512, 512},   {100, 100, 0.25f, false, 100, 100},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        VNT::RenderNew::limitedTextureSize(c.w, c.h, c.scale, c.aa, w, h);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.eh) << c.w << "x" << c.h;
    }
}

TEST(SceneMaterial, PowersOfTwoAndChannelBytes) {
    // The result is never below 2, even for negative input, and a power of two from 2 on is
    // returned unchanged.
    EXPECT_EQ(VNT::RenderNew::nextPowerOfTwo(-5), 2);
    EXPECT_EQ(VNT::RenderNew::nextPowerOfTwo(1), 2);
    EXPECT_EQ(VNT::RenderNew::nextPowerOfTwo(2), 2);
    EXPECT_EQ(VNT::RenderNew::nextPowerOfTwo(3), 4);
    EXPECT_EQ(VNT::RenderNew::nextPowerOfTwo(300), 512);
    EXPECT_EQ(VNT::RenderNew::channelByte(1.0f), 255);
    EXPECT_EQ(VNT::RenderNew::channelByte(0.5f), 128);
    EXPECT_EQ(VNT::RenderNew::channelByte(-1.0f), 0);
}

TEST(SceneMaterial, LevelsForDetailAndTransparency) {
    VNT::RenderNew::Material m;
    // Null has two meanings here: no level exists yet, or, further down, the chosen level is the
    // empty one.
    EXPECT_EQ(m.getLevelForDetail(0.5f), nullptr);
    m.addColorLevel(1, 0, 0, 0, 0, 0, 0.3f);
    m.addEmptyLevel();
    EXPECT_TRUE(m.isTransparent());
    EXPECT_EQ(m.getLevelForDetail(0), m.getLevel(0));
    EXPECT_EQ(m.getLevelForDetail(0.9f), nullptr);  // the empty level
    EXPECT_THROW(m.getLevel(2), std::out_of_range);
}

TEST(RenderSceneDetail, TwoLevelMeshesSwitchAtEightyUnits) {
    using VNT::RenderNew::RenderScene;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(RenderScene::detailFor(2, 79.9f), 0);
    EXPECT_EQ(RenderScene::detailFor(2, 80.0f), 1);
    EXPECT_EQ(RenderScene::detailFor(2, -100.0f), 0);
    // Comparisons with NaN are false, so the test must have the form "distance >= 80" for NaN to
    // give level 0; "not below 80" would give 1.
    EXPECT_EQ(RenderScene::detailFor(2, nan), 0);
    EXPECT_EQ(RenderScene::detailFor(1, 500.0f), 0);
    // Only a count of exactly two switches; three levels stay at 0 however far away.
    EXPECT_EQ(RenderScene::detailFor(3, 500.0f), 0);
}

}  // namespace
