/*
 * Checks the pure rules behind adornments and explosion particles: text keys for colours, emitter
 * settings derived from a radius, and a particle limit derived from video memory. An explosion
 * radius goes through explosionScale and scaledExplosion, and cutToBudget then reduces the
 * settings. No device or scene is needed, as each result depends on the arguments alone.
 */
#include "Rendering/scenegraph/AdornRules.h"

#include <gtest/gtest.h>

namespace {

using namespace VNT::AdornRules;

TEST(AdornRules, BoxKeysTellEveryByteTripleApart) {
    // Written without separators, 12,34,5 and 1,234,5 would both read 12345. The commas in the key
    // keep them apart.
    const V3D::Color4 a(12 / 255.0f, 34 / 255.0f, 5 / 255.0f, 1);
    const V3D::Color4 b(1 / 255.0f, 234 / 255.0f, 5 / 255.0f, 1);
    EXPECT_NE(boxColourKey(a), boxColourKey(b));
    // Channels are cut down to whole bytes, not rounded: 0.999 * 255 = 254.7 gives 254, while 0.5
    // and 0.501 both give 127. Alpha is not part of this key.
    EXPECT_NE(boxColourKey(V3D::Color4(1, 0, 0, 1)), boxColourKey(V3D::Color4(0.999f, 0, 0, 1)));
    EXPECT_EQ(boxColourKey(V3D::Color4(0.5f, 0.5f, 0.5f, 1)), boxColourKey(V3D::Color4(0.501f, 0.5f, 0.5f, 1)));
    EXPECT_EQ(boxColourKey(V3D::Color4(1, 0.5f, 0, 0.2f)), "c255,127,0");
}

TEST(AdornRules, ColourMaterialNamesCarryTheAlpha) {
    // The channels are written with three decimals and no separator: 1.000, 0.500, 0.000 and
    // 1.000, followed by a closing 0.
    EXPECT_EQ(colourMaterialName(V3D::Color4(1, 0.5f, 0, 1)), "adrnClr1.0000.5000.0001.0000");
    EXPECT_NE(colourMaterialName(V3D::Color4(1, 0, 0, 0.5f)), colourMaterialName(V3D::Color4(1, 0, 0, 1)));
}

TEST(AdornRules, ExplosionsScaleWithTheRadius) {
    struct Case {
        float radius;
        int quota;
        float vmin, vmax, duration;
    };
    // The rows follow k = radius / 4, held between 0 and 3. Quota is 400 * k, velocities grow with
    // the cube root of k, and duration is 0.8 + 0.4 * k. Radius 2 gives k = 0.5: 200 particles, 20
    // * 0.7937 = 15.874, and 1.0.
    const Case cases[] = {
        {4, 400, 20, 30, 1.2f},
        {2, 200, 15.874f, 23.811f, 1.0f},
        {20, 1200, 28.845f, 43.267f, 2.0f},  // k is capped at 3
        {-4, 0, 0, 0, 0.8f},                 // no particles for a negative radius
        {0, 0, 0, 0, 0.8f},
    };
    for (const Case& c : cases) {
        const EmitterSettings s = scaledExplosion(explosionScale(c.radius));
        EXPECT_EQ(s.quota, c.quota) << c.radius;
        EXPECT_NEAR(s.minVelocity, c.vmin, 1e-3f) << c.radius;
        EXPECT_NEAR(s.maxVelocity, c.vmax, 1e-3f) << c.radius;
        EXPECT_NEAR(s.duration, c.duration, 1e-5f) << c.radius;
        EXPECT_GT(s.duration, 0) << c.radius;
    }
}

TEST(AdornRules, BudgetFollowsTheVideoMemory) {
    // The limits are decimal byte counts, not powers of two: 256 MiB is 268435456 bytes, still
    // under 300 million, so it stays at 10000. An unknown size of 0 gets the smallest budget.
    const std::uint64_t MiB = 1 << 20;
    EXPECT_EQ(particleBudget(0), 5000);
    EXPECT_EQ(particleBudget(32 * MiB), 5000);
    EXPECT_EQ(particleBudget(59999999), 5000);
    EXPECT_EQ(particleBudget(60000000), 10000);
    EXPECT_EQ(particleBudget(64 * MiB), 10000);
    EXPECT_EQ(particleBudget(256 * MiB), 10000);
    EXPECT_EQ(particleBudget(300000001), 12000);
    EXPECT_EQ(particleBudget(512 * MiB), 12000);
}

TEST(AdornRules, OverBudgetHalvesQuotasAndSlowsParticles) {
    // The argument here is the scale k, not a radius, so the cut starts from 400 particles at 20
    // to 30. Halving it gives the same numbers as an explosion of radius 2.
    const EmitterSettings cut = cutToBudget(scaledExplosion(1), 0.5f);
    EXPECT_EQ(cut.quota, 200);
    EXPECT_NEAR(cut.minVelocity, 20 * 0.7937f, 1e-3f);
    EXPECT_NEAR(cut.maxVelocity, 30 * 0.7937f, 1e-3f);
    EXPECT_NEAR(cut.duration, 1.0f, 1e-5f);
    // A short burst cut hard keeps a positive duration.
    EXPECT_GT(cutToBudget(scaledExplosion(0.1f), 0.01f).duration, 0);
}

}  // namespace
