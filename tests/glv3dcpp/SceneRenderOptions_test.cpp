/*
 * Checks how render options and a reduced set of lights are derived from light lists, a shadow
 * switch and the quality and detail settings. The light selection tests build lights with light()
 * and read the survivors back with ids(), so an expected list states both which lights stay and in
 * what order. The configure() helper makes a new source and new options for each call, so its runs
 * share no state; the reset test instead calls configure twice on one options object. The last
 * test leaves out the light limit and lets a headless device answer for it.
 */
#include "glv3dcpp/HeadlessDevice.h"

#include "GLV3D/SceneRenderOptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using V3D::Color3;
using V3D::GLight;
using V3D::Lighting;
using V3D::LightingParameters;
using V3D::LightingRef;
using V3D::SceneRenderOptions;
using V3D::Vector3;

// A grey light of a brightness, directional (w = 0) or positional (w = 1),
// told apart by an id kept in a field the ranking does not read.
GLight light(float brightness, float w, int id) {
    GLight l;
    l.color = Color3(brightness, brightness, brightness);
    l.position.w = w;
    // Small whole ids survive the trip through this field, and the int cast in ids() gives them
    // back.
    l.spotCutoff = id;
    return l;
}

std::vector<int> ids(const std::vector<GLight>& lights) {
    std::vector<int> out;
    for (const GLight& l : lights)
        out.push_back(int(l.spotCutoff));
    return out;
}

struct Configured {
    SceneRenderOptions options;
    LightingRef result;
};

// Runs one configuration on a fresh source. The options and the lighting returned come from the
// same call, so a test can compare the flags with the lights they belong to.
Configured configure(const std::vector<GLight>& ordinary, const std::vector<GLight>& shadowed, bool wantShadows,
                     int maxLights, float quality = 50, float detail = 50) {
    LightingRef source = Lighting::create();
    source->lightArray = ordinary;
    source->shadowedLightArray = shadowed;
    LightingParameters in, out;
    Configured run;
    run.result = run.options.configure(quality, detail, wantShadows, 0, source, in, out, maxLights);
    return run;
}

// At brightness 1 the strength is 1.2 with w = 0 and 0.2 with w = 1, and halving the brightness
// halves it to 0.6.
TEST(SceneRenderOptions, StrengthWeighsDirectionalLightsSixTimesPositionalOnes) {
    EXPECT_FLOAT_EQ(1.2f, SceneRenderOptions::strength(light(1, 0, 0)));
    EXPECT_FLOAT_EQ(0.2f, SceneRenderOptions::strength(light(1, 1, 0)));
    EXPECT_FLOAT_EQ(0.6f, SceneRenderOptions::strength(light(0.5f, 0, 0)));
}

TEST(SceneRenderOptions, OrdinaryLightsAreCutToTheStrongestTheDriverAllows) {
    // Strengths by id: 0.12, 0.24, 1.08, 0.6, 1.2, 0.6 and, positional,
    // 0.5; lights 3 and 5 are equal and keep their arrival order.
    const std::vector<GLight> seven = {light(0.1f, 0, 0), light(0.2f, 0, 1), light(0.9f, 0, 2), light(0.5f, 0, 3),
                                       light(1.0f, 0, 4), light(0.5f, 0, 5), light(2.5f, 1, 6)};
    // Three of the driver's lights are held back, so a limit of 8 leaves five places. Strengths
    // 1.2, 1.08, 0.6, 0.6 and 0.5 fill them, and ids 1 (0.24) and 0 (0.12) drop out.
    const Configured run = configure(seven, {}, false, 8);
    EXPECT_EQ((std::vector<int>{4, 2, 3, 5, 6}), ids(run.result->lightArray));
    EXPECT_TRUE(run.options.lightsInFirstPass);
    EXPECT_FALSE(run.options.useShadows);
    // A driver with three lights or fewer allows none.
    EXPECT_TRUE(configure(seven, {}, false, 3).result->lightArray.empty());
    // The number of places stops at zero; 1 - 3 must not end up as a negative size.
    EXPECT_TRUE(configure(seven, {}, false, 1).result->lightArray.empty());
}

TEST(SceneRenderOptions, EqualLightsKeepTheirArrivalOrder) {
    std::vector<GLight> lights;
    // Odd ids get 0.5 and even ones 0.25, so the two groups arrive interleaved. An unstable sort
    // could still separate the groups but shuffle the ids inside them.
    for (int id = 0; id < 6; ++id)
        lights.push_back(light(id % 2 ? 0.5f : 0.25f, 0, id));
    SceneRenderOptions::sortByStrength(lights);
    EXPECT_EQ((std::vector<int>{1, 3, 5, 0, 2, 4}), ids(lights));
}

TEST(SceneRenderOptions, ShadowCastingLights) {
    struct Case {
        const char* name;
        std::vector<GLight> ordinary, shadowed;
        bool wantShadows;
        std::vector<int> lights, shadowLights;
        bool useShadows, additive;
    };
    // By strength these are sun 1.08, lamp 0.72 and moon 0.36. Rows with two casters list the moon
    // first, so keeping the first caster instead of the strongest would fail.
    const GLight sun = light(0.9f, 0, 10), moon = light(0.3f, 0, 11), lamp = light(0.6f, 0, 1);
    // With two casters and shadows on, as many ordinary lights come out as went in. With one place
    // the moon (0.36) loses to the lamp (0.72); with two it beats light 2 (0.12). The additive
    // flag is false only in the row that ends with no ordinary light.
    const Case cases[] = {
        // The stronger keeps its shadows; the other competes with the lamp.
        {"two casters", {lamp}, {moon, sun}, true, {1}, {10}, true, true},
        {"two casters, room for both", {lamp, light(0.1f, 0, 2)}, {moon, sun}, true, {1, 11}, {10}, true, true},
        {"shadows wanted, no caster", {lamp}, {}, true, {1}, {}, false, true},
        {"one caster, no ordinary light allowed", {}, {sun}, true, {}, {10}, true, false},
        // Without shadow passes the casters join the ordinary lights, so the
        // sun still lights the scene.
        {"shadows off, sun alone", {}, {sun}, false, {10}, {}, false, true},
        {"shadows off, sun and lamp", {lamp}, {moon, sun}, false, {10, 1, 11}, {}, false, true},
    };
    for (const Case& c : cases) {
        const Configured run = configure(c.ordinary, c.shadowed, c.wantShadows, 8);
        EXPECT_EQ(c.lights, ids(run.result->lightArray)) << c.name;
        EXPECT_EQ(c.shadowLights, ids(run.result->shadowedLightArray)) << c.name;
        EXPECT_EQ(c.useShadows, run.options.useShadows) << c.name;
        EXPECT_EQ(!c.useShadows, run.options.lightsInFirstPass) << c.name;
        EXPECT_EQ(c.additive, run.options.additiveLightPasses) << c.name;
    }
}

TEST(SceneRenderOptions, QualityAndDetail) {
    struct Case {
        float quality, detail;
        bool drawSky, highQuality;
        float fraction, bias;
    };
    // The sky starts at quality 10 and high quality at 30, both inclusive. The fraction is detail
    // / 100 and the bias is detail / 50 - 1, so detail 25 gives 0.25 and -0.5.
    const Case cases[] = {{0, 0, false, false, 0, -1},       {9.99f, 50, false, false, 0.5f, 0},
                          {10, 100, true, false, 1, 1},      {29, 25, true, false, 0.25f, -0.5f},
                          {30, 75, true, true, 0.75f, 0.5f}, {100, 100, true, true, 1, 1}};
    for (const Case& c : cases) {
        const Configured run = configure({}, {}, false, 8, c.quality, c.detail);
        const std::string at = std::to_string(c.quality) + "/" + std::to_string(c.detail);
        EXPECT_EQ(c.drawSky, run.options.drawSky) << at;
        EXPECT_EQ(c.highQuality, run.options.highQuality) << at;
        EXPECT_FLOAT_EQ(c.fraction, run.options.detailFraction) << at;
        EXPECT_NEAR(c.bias, run.options.detailBias, 1e-6f) << at;
        // The sign is tested as well because isinf accepts both infinities.
        EXPECT_TRUE(std::isinf(run.options.depthLimit) && run.options.depthLimit < 0) << at;
    }
}

TEST(SceneRenderOptions, ResetsEveryOptionAndCopiesTheParameters) {
    SceneRenderOptions options;
    LightingRef source = Lighting::create();
    source->shadowedLightArray = {light(1, 0, 0)};
    source->ambientTop = Color3(0.25f, 0.5f, 0.75f);
    LightingParameters in, out;
    in.setTime(43200);
    options.configure(50, 50, true, 0, source, in, out, 8);
    EXPECT_TRUE(options.useShadows);
    // The same options object is used again, now with shadows off. A flag that configure failed to
    // write would still hold its value from the first call.
    LightingRef second = options.configure(50, 50, false, 0, source, in, out, 8);
    EXPECT_FALSE(options.useShadows);
    EXPECT_TRUE(options.lightsInFirstPass);
    EXPECT_EQ(source->ambientTop.g, second->ambientTop.g);
    EXPECT_EQ(in.skyBoxTint.r, out.skyBoxTint.r);
    EXPECT_EQ(in.sunPosition.y, out.sunPosition.y);
    // The source lighting is left as it was.
    EXPECT_EQ(1u, source->shadowedLightArray.size());
    // With shadows off the caster joins the ordinary lights of the returned lighting. If configure
    // worked on the source itself, that light would show up here.
    EXPECT_TRUE(source->lightArray.empty());
}

}  // namespace

namespace {

TEST(SceneRenderOptions, TheDriversLightCountComesFromTheContext) {
    testing_gl::HeadlessDevice h;
    // Six reported lights leave three places, by the same rule as an explicit limit.
    h.recorder->setInteger(GL_MAX_LIGHTS, 6);
    LightingRef source = Lighting::create();
    for (int id = 0; id < 5; ++id)
        source->lightArray.push_back(light(1, 0, id));
    LightingParameters in, out;
    SceneRenderOptions options;
    EXPECT_EQ(3u, options.configure(50, 50, false, 0, source, in, out)->lightArray.size());
    EXPECT_EQ(1, h.recorder->count("glGetIntegerv", {GL_MAX_LIGHTS}));
}

}  // namespace
