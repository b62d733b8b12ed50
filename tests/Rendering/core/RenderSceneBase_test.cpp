/*
 * Checks the state that RenderSceneBase keeps for its scenes: the quality settings, the source
 * lighting and the default clear colour. A small derived scene counts the calls of
 * recomputeQuality, which setQuality and setSource reach through the virtual method, so the tests
 * can tell a needed choice from a repeated one. The last test calls updateLighting on a scene that
 * does not override it.
 */
#include "Rendering/core/RenderSceneBase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A scene that only counts how often the quality level is chosen again.
class CountingScene : public VNT::RenderBase::RenderSceneBase {
public:
    void render(V3D::RenderDevice&, const V3D::GCamera&) override {}
    // Counts before it configures, so the number covers each call that arrives here.
    void recomputeQuality() override {
        ++choices;
        configureQuality(8);
    }
    using RenderSceneBase::setSource;
    using RenderSceneBase::sourceLightingOf;
    int choices = 0;
};

TEST(RenderSceneBase, QualityIsChosenAgainOnlyWhenAValueChanges) {
    CountingScene scene;
    // The steps run in order on one scene, and choices is the running total. The comparison is
    // made after clamping to 0..100: 250 is stored as 100 and counts as a change, while the
    // following 120 also becomes 100 and does not. Then -5 is stored as 0, so passing 0 next
    // counts only because detail went from 10 to 20.
    const struct {
        float shading, detail;
        bool shadows;
        float reserved;
        int choices;
        float storedShading;
    } steps[] = {
        {50, 10, false, 0, 1, 50},   {50, 10, false, 0, 1, 50}, {250, 10, false, 0, 2, 100},
        {120, 10, false, 0, 2, 100}, {-5, 10, false, 0, 3, 0},  {0, 20, false, 0, 4, 0},
        {0, 20, true, 0, 5, 0},      {0, 20, true, 1, 6, 0},    {0, 20, true, 1, 6, 0},
    };
    for (const auto& s : steps) {
        scene.setQuality(s.shading, s.detail, s.shadows, s.reserved);
        EXPECT_EQ(scene.choices, s.choices) << s.shading << " " << s.detail;
        EXPECT_EQ(scene.getShadingQuality(), s.storedShading);
        EXPECT_EQ(scene.getDetail(), s.detail);
        EXPECT_EQ(scene.shadowsRequested(), s.shadows);
    }
}

TEST(RenderSceneBase, TheSourceLightingIsTheSunAndBothAmbients) {
    V3D::LightingParameters sky;
    sky.lightDirection = V3D::Vector3(0, 1, 0);
    sky.lightColor = V3D::Color3(1.0f, 0.5f, 0.25f);
    const V3D::LightingRef lighting =
        CountingScene::sourceLightingOf(sky, V3D::Color3(0.1f, 0.2f, 0.3f), V3D::Color3(0.4f, 0.5f, 0.6f));
    EXPECT_EQ(lighting->ambientTop, V3D::Color3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(lighting->ambientBottom, V3D::Color3(0.4f, 0.5f, 0.6f));
    EXPECT_TRUE(lighting->lightArray.empty());
    ASSERT_EQ(lighting->shadowedLightArray.size(), 1u);
    // The sun's colour is scaled by 0.9, so (1, 0.5, 0.25) is expected as (0.9, 0.45, 0.225), in
    // the shadowed list and not in the plain one.
    EXPECT_EQ(lighting->shadowedLightArray[0],
              V3D::GLight::directional(sky.lightDirection, sky.lightColor * 0.9f, true, true));

    CountingScene scene;
    scene.setSource(sky, lighting);
    // A new scene starts at zero choices, so setting a source must itself lead to one.
    EXPECT_EQ(scene.choices, 1);
    EXPECT_EQ(scene.sourceLighting(), lighting);
}

TEST(RenderSceneBase, LightingOnTheBaseThrows) {
    struct Bare : VNT::RenderBase::RenderSceneBase {
        void recomputeQuality() override {}
        void render(V3D::RenderDevice&, const V3D::GCamera&) override {}
    } bare;
    EXPECT_EQ(bare.clearColor, V3D::Color4(0.5f, 0.5f, 1.0f, 1.0f));
    try {
        bare.updateLighting(nullptr, V3D::LightingParameters(), V3D::Color3(), V3D::Color3());
        FAIL() << "no throw";
    } catch (const char* text) {
        // The thrown value is a character pointer and no std::exception, hence the catch clause
        // above; the std::string compares the text and not the address.
        EXPECT_EQ(std::string(text), "shouldn't be here");
    }
}

}  // namespace
