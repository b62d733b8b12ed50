/*
 * Checks the formulas behind the sky: where stars lie and how large they are, the groups they are
 * drawn in, and how sun, rays, moon and stars depend on a height or direction. Star fields come
 * either from the random generator or from files that the tests write to the temporary folder and
 * read back.
 */
#include "Rendering/scenegraph/SkyFormulas.h"

#include "GLV3D/StarFile.h"
#include "platform/win/CRuntime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

using namespace Ogre;

std::string writeStarFile(const std::string& name, const V3D::StarFile& file) {
    const std::string path = ::testing::TempDir() + name;
    const std::vector<std::uint8_t> bytes = file.encode();
    // The stream is a temporary, so it is closed and flushed at the end of this statement, before
    // a reader opens the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

TEST(SkyFormulas, RandomStarsAreMostlySmallEnoughToDraw) {
    // A fixed seed makes the run repeatable.
    win::crt_srand(1);
    const StarField field = randomStarField();
    ASSERT_EQ(field.positions.size(), 3000u);
    ASSERT_EQ(field.sizes.size(), 3000u);
    int drawn = 0, small = 0;
    for (std::size_t i = 0; i < field.sizes.size(); ++i) {
        EXPECT_NEAR(field.positions[i].length(), 1000.0f, 0.5f) << "star " << i;
        small += field.sizes[i] <= 1.0f;
        drawn += starGroup(field.sizes[i]) != 0;
    }
    EXPECT_EQ(drawn, small);
    // Sizes r^2 + 0.3 with r in 0..1 are at most 1.0 for r up to 0.84.
    EXPECT_GT(drawn, 2300);
    EXPECT_LT(drawn, 2700);
}

TEST(SkyFormulas, StarGroupsByThirds) {
    const struct {
        float size;
        int group;
    } cases[] = {{0.3f, 1}, {1.0f / 3.0f, 1}, {0.34f, 2}, {2.0f / 3.0f, 2}, {0.7f, 3}, {1.0f, 3}, {1.01f, 0}};
    // The upper bound belongs to its group, so exactly 1/3 is still group 1. Sizes above 1 give 0,
    // not drawn.
    for (const auto& c : cases)
        EXPECT_EQ(starGroup(c.size), c.group) << c.size;
}

TEST(SkyFormulas, StarFileRecordsAndAnEmptyFile) {
    V3D::StarFile file;
    file.records.push_back({32767, -32768, 0, 0});
    const StarField one = readStarField(writeStarFile("one.str", file), nullptr);
    ASSERT_EQ(one.positions.size(), 1u);
    // One step of a 16-bit coordinate is 2000 / 65535, about 0.03, so the tolerance is less than
    // one step.
    EXPECT_NEAR(one.positions[0].x, 1000.0f, 0.02f);
    EXPECT_NEAR(one.positions[0].y, -1000.0f, 0.02f);
    EXPECT_NEAR(one.sizes[0], 0.3f, 1e-4f);

    // Filled beforehand to show that an empty file is no error and leaves the text alone.
    std::string error = "unchanged";
    const StarField none = readStarField(writeStarFile("none.str", V3D::StarFile()), &error);
    EXPECT_TRUE(none.positions.empty());
    EXPECT_EQ(error, "unchanged");
}

TEST(SkyFormulas, DamagedStarFileGivesNoStarsAndAReason) {
    const std::string path = ::testing::TempDir() + "damaged.str";
    std::ofstream(path, std::ios::binary) << "not compressed";
    std::string error;
    EXPECT_TRUE(readStarField(path, &error).positions.empty());
    EXPECT_FALSE(error.empty());
}

TEST(SkyFormulas, SunFadesBelowTheHorizon) {
    const struct {
        float y, factor;
    } cases[] = {{0.5f, 1.0f}, {0.0f, 1.0f}, {-0.05f, 0.5f}, {-0.1f, 0.0f}, {-0.2f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(sunColourFactor(c.y), c.factor, 1e-6f) << c.y;
}

TEST(SkyFormulas, RaysFromTheUnitDirection) {
    float g = -1;
    ASSERT_TRUE(sunRays(V3D::Vector3(1, 0, 0), &g));
    EXPECT_NEAR(g, 0.256f, 1e-6f);
    // Higher suns still have rays (a scaled offset would make them black).
    ASSERT_TRUE(sunRays(V3D::Vector3(0.8f, 0.2f, 0).direction(), &g));
    EXPECT_GT(g, 0.1f);
    // A height of -0.1 still passes and -0.11 does not.
    EXPECT_TRUE(sunRays(V3D::Vector3(0.99f, -0.1f, 0), &g));
    EXPECT_FALSE(sunRays(V3D::Vector3(0.99f, -0.11f, 0), &g));
    EXPECT_FALSE(sunRays(V3D::Vector3(-1, 0, 0), &g));
    EXPECT_FALSE(sunRays(V3D::Vector3(0, 1, 0), &g));
}

TEST(SkyFormulas, MoonGreyAndStars) {
    EXPECT_FLOAT_EQ(moonGrey(0.05f), 1.0f);
    EXPECT_NEAR(moonGrey(0.9f), 0.2f, 1e-6f);
    // The limit itself is excluded: stars show only above -0.3.
    EXPECT_FALSE(starsVisible(-0.3f));
    EXPECT_TRUE(starsVisible(-0.29f));
}

}  // namespace
