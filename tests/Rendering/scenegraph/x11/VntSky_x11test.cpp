/*
 * Builds sky objects from folders prepared on disk and checks how many stars they hold and how
 * they respond to lighting. A helper fills each folder with the images and an optional star file,
 * which must be done before the sky is constructed. The update test feeds one sky several lighting
 * states in a row and reads back its colours and visibility flags.
 */
#include "EngineFixture.h"
#include "GLV3D/StarFile.h"
#include "Rendering/scenegraph/VntSceneManager.h"
#include "Rendering/scenegraph/VntSky.h"

#include <OgreViewport.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

const std::string contentSky = std::string(VANTOR_CONTENT_FOLDER) + "/sky/";

// A sky folder with the three images and, when given, a star file.
std::string skyFolder(const std::string& name, const V3D::StarFile* stars) {
    // The temporary folder may survive from an earlier run, so images are overwritten and an old
    // star file is removed. Passing null therefore means no file at all, which differs from an
    // empty one: 3000 random stars against none.
    const fs::path folder = fs::path(::testing::TempDir()) / name;
    fs::create_directories(folder);
    for (const char* f : {"moon.jpg", "sun.jpg", "sun-rays.jpg"})
        fs::copy_file(contentSky + f, folder / f, fs::copy_options::overwrite_existing);
    fs::remove(folder / "real.str");
    if (stars)
        stars->write((folder / "real.str").string());
    return folder.string() + "/";
}

class VntSkyTest : public sgt::EngineTest {};

TEST_F(VntSkyTest, RandomStarsWithoutAStarFile) {
    Ogre::VisualEngine& engine = start();
    Ogre::VntSky sky(engine.sceneManager, skyFolder("random-stars", nullptr), true);
    EXPECT_EQ(sky.starCount(), 3000u);
    const auto& groups = sky.starGroupSizes();
    const size_t drawn = groups[0] + groups[1] + groups[2];
    // The three groups together hold fewer stars than were made, and the random placing allows
    // only a range to be checked.
    EXPECT_GT(drawn, 2300u);
    EXPECT_LT(drawn, 3000u);
}

TEST_F(VntSkyTest, EmptyStarFileGivesThreeEmptyLists) {
    Ogre::VisualEngine& engine = start();
    const V3D::StarFile none;
    Ogre::VntSky sky(engine.sceneManager, skyFolder("no-stars", &none), true);
    EXPECT_EQ(sky.starCount(), 0u);
    for (size_t n : sky.starGroupSizes())
        EXPECT_EQ(n, 0u);
}

TEST_F(VntSkyTest, UpdateColoursSunRaysMoonAndStars) {
    Ogre::VisualEngine& engine = start();
    V3D::StarFile one;
    one.records.push_back({0, 32767, 0, 0});
    Ogre::VntSky sky(engine.sceneManager, skyFolder("one-star", &one), true);

    const struct {
        V3D::Vector3 sun;
        float factor;
        bool rays;
        float raysGrey;
    } cases[] = {
        {V3D::Vector3(1, 0, 0), 1.0f, true, 0.256f},
        {V3D::Vector3(0.99875f, -0.05f, 0), 0.5f, true, 0.256f},
        {V3D::Vector3(0.98f, -0.2f, 0), 0.0f, false, 0},
        {V3D::Vector3(-1, 0, 0), 1.0f, false, 0},
    };
    // The same sky takes all four rows, so each update must also undo the last one, such as hiding
    // the rays again in the third. The red of the sun is 0.8 times the factor: 0.8, 0.4, 0 and
    // 0.8. The last row keeps full colour but shows no rays.
    for (const auto& c : cases) {
        Ogre::SkyLighting lighting;
        lighting.plainSunDirection = c.sun;
        lighting.skyColour = V3D::Color3(0.1f, 0.9f, 0.3f);
        lighting.plainMoonDirection = V3D::Vector3(0, -0.3f, 0.95f);
        sky.update(&engine, lighting);
        EXPECT_NEAR(sky.sunColour().r, 0.8f * c.factor, 1e-5f) << c.sun.y;
        EXPECT_EQ(sky.raysVisible(), c.rays) << c.sun.x << "," << c.sun.y;
        if (c.rays) {
            EXPECT_NEAR(sky.raysColour().a, c.raysGrey, 1e-5f) << c.sun.y;
        }
        // Stars stay hidden even in the row where the sun's colour has dropped to zero.
        EXPECT_FALSE(sky.starsVisible());
        EXPECT_NEAR(sky.moonColour().r, 0.2f, 1e-5f);
        EXPECT_EQ(engine.viewport->getBackgroundColour(), Ogre::ColourValue(0.1f, 0.9f, 0.3f, 1));
    }
    Ogre::SkyLighting night;
    night.plainMoonDirection = V3D::Vector3(0, -0.29f, 0.95f);
    night.astronomical = true;
    night.astroMoonDirection = V3D::Vector3(0, -1, 0);
    sky.update(&engine, night);
    EXPECT_TRUE(sky.starsVisible());
}

}  // namespace
