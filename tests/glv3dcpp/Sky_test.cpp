/*
 * Checks the sky's rule functions, its star table and the OpenGL calls it issues, without images
 * or a real driver. plainSky() builds the sky, simpleAt() supplies the lighting for a time of day,
 * and a HeadlessDevice records calls so that tests can count them. Stars come from a star file
 * when one is given and accepted, and are otherwise generated at random. The render tests tie the
 * recorded calls back to the rule functions, for instance point sizes to starFactor.
 */
#include "glv3dcpp/HeadlessDevice.h"

#include "GLV3D/Sky.h"
#include "GLV3D/StarFile.h"
#include "V3D/Log.h"
#include "V3D/TextureFormat.h"
#include "world/lighting/LightingParameters.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using V3D::Color3;
using V3D::LightingParameters;
using V3D::RenderDevice;
using V3D::Sky;
using V3D::TextureRef;
using V3D::Vector3;
using testing_gl::HeadlessDevice;

// A sky with no images: the box and the bodies are drawn untextured.
std::shared_ptr<Sky> plainSky(bool celestial, const std::string& starFile = "") {
    // These references are default-constructed and therefore null; the sky has to accept them
    // along with a null device.
    const TextureRef faces[6];
    return std::make_shared<Sky>(nullptr, faces, nullptr, celestial, Sky::Celestial(), starFile);
}

// Seconds count from midnight, so 43200 is noon.
LightingParameters simpleAt(double seconds) {
    LightingParameters lp;
    lp.physicallyCorrect = false;
    lp.setTime(seconds);
    return lp;
}

TEST(Sky, TheRulesOfItsParts) {
    // The factor runs from 3.001 under a black sky down to 0.001 under a white one, so it does not
    // quite reach zero.
    EXPECT_NEAR(0.001f, Sky::starFactor(Color3(1, 1, 1)), 1e-6f);
    EXPECT_FLOAT_EQ(3.001f, Sky::starFactor(Color3(0, 0, 0)));

    struct Sun {
        float y, factor;
    };
    // The disk keeps its full strength down to the horizon and loses it over the next 0.1 of
    // height; halfway, at -0.05, half is left.
    for (const Sun& c : {Sun{0.3f, 1}, Sun{0, 1}, Sun{-0.05f, 0.5f}, Sun{-0.1f, 0}, Sun{-0.11f, 0}})
        EXPECT_NEAR(c.factor, Sky::sunDiskFactor(c.y), 1e-6f) << c.y;

    // Each array holds nine depth samples. A sample counts as open from a limit between 0.99998
    // and 0.99999 upwards, and the result is the open share: five ones out of nine give 5/9.
    const float covered[9] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.99998f};
    const float open[9] = {1, 1, 1, 1, 1, 1, 1, 1, 0.99999f};
    const float some[9] = {1, 0, 1, 0, 1, 0, 1, 0, 1};
    EXPECT_EQ(0.0f, Sky::flareVisibility(covered));
    EXPECT_EQ(1.0f, Sky::flareVisibility(open));
    EXPECT_FLOAT_EQ(5.0f / 9.0f, Sky::flareVisibility(some));
    // Fully visible or fully hidden suns have no rays; half hidden ones at
    // the horizon the most.
    EXPECT_EQ(0.0f, Sky::sunRaysIntensity(1, 0.2f));
    EXPECT_FLOAT_EQ(0.4f, Sky::sunRaysIntensity(0.5f, 0));
    // Height fades the rays too: the half hidden sun that gives 0.4 at the horizon gives none at
    // 0.75.
    EXPECT_EQ(0.0f, Sky::sunRaysIntensity(0.5f, 0.75f));

    EXPECT_TRUE(Sky::useCubeMap(true, false));
    EXPECT_FALSE(Sky::useCubeMap(true, true));
    EXPECT_FALSE(Sky::useCubeMap(false, false));

    struct Format {
        double quality;
        const V3D::TextureFormat *color, *moon;
    };
    using F = V3D::TextureFormat;
    // The rows 0.67 and 0.66, and again 0.34 and 0.33, sit on either side of a step between
    // formats. Formats are compared as pointers, which relies on TextureFormat handing out one
    // shared object per format.
    for (const Format& c : {Format{1, F::RGB8(), F::RGBA8()}, Format{0.67, F::RGB8(), F::RGBA8()},
                            Format{0.66, F::RGB_DXT1(), F::RGBA_DXT1()}, Format{0.34, F::RGB_DXT1(), F::RGBA_DXT1()},
                            Format{0.33, F::RGBA_DXT5(), F::RGBA_DXT5()}, Format{0, F::RGBA_DXT5(), F::RGBA_DXT5()}}) {
        EXPECT_EQ(c.color, Sky::colorFormat(c.quality)) << c.quality;
        EXPECT_EQ(c.moon, Sky::moonFormat(c.quality)) << c.quality;
    }
}

TEST(Sky, RandomStarsAreReplacedOnlyForAnotherCount) {
    const auto sky = plainSky(true);
    ASSERT_EQ(3000u, sky->starPositions().size());
    for (std::size_t i = 0; i < sky->starPositions().size(); ++i) {
        const V3D::Vector4& p = sky->starPositions()[i];
        EXPECT_NEAR(1.0f, p.x * p.x + p.y * p.y + p.z * p.z, 1e-5f) << i;
        // With w = 0 a star is a pure direction, which a translation of the view does not move.
        EXPECT_EQ(0.0f, p.w) << i;
        EXPECT_GE(sky->starIntensities()[i], 0.3f) << i;
        EXPECT_LE(sky->starIntensities()[i], 1.3f) << i;
    }
    // This has to be a copy, since setNumStars replaces the stars it is compared with.
    const std::vector<V3D::Vector4> before = sky->starPositions();
    sky->setNumStars(3000);
    EXPECT_EQ(before[17].x, sky->starPositions()[17].x);
    EXPECT_EQ(before[2999].z, sky->starPositions()[2999].z);
    // Another count draws the whole table anew instead of cutting it short, so star 0 changes as
    // well.
    sky->setNumStars(10);
    ASSERT_EQ(10u, sky->starPositions().size());
    EXPECT_EQ(10u, sky->starIntensities().size());
    EXPECT_NE(before[0].x, sky->starPositions()[0].x);
    // A negative count acts like zero.
    sky->setNumStars(-5);
    EXPECT_TRUE(sky->starPositions().empty());
    EXPECT_FALSE(plainSky(false)->starPositions().size());
}

std::string tempFile(const char* name) { return testing::TempDir() + name; }

TEST(Sky, StarFilesAreReadAndDamagedOnesRefused) {
    V3D::StarFile written;
    // The ends of the 16-bit range map to exactly 1 and -1, and brightness 32767 to the top
    // intensity, 1.3.
    written.records = {{32767, 0, 0, 32767}, {0, -32768, 0, 0}};
    const std::string good = tempFile("sky-good.str");
    written.write(good);
    const auto sky = plainSky(true, good);
    ASSERT_EQ(2u, sky->starPositions().size());
    EXPECT_FLOAT_EQ(1.0f, sky->starPositions()[0].x);
    EXPECT_FLOAT_EQ(-1.0f, sky->starPositions()[1].y);
    EXPECT_FLOAT_EQ(1.3f, sky->starIntensities()[0]);

    // A count of 16 before one record: random stars and a line in the log.
    const std::vector<std::uint8_t> content = {'s', 't', 'a', 'r', 's', 16, 0, 1, 0, 2, 0, 3, 0, 4, 0};
    // packed goes in as the capacity and comes back as the size used, which is why the block is
    // trimmed after compress. The four bytes in front are kept for a length prefix.
    uLongf packed = compressBound(uLong(content.size()));
    std::vector<std::uint8_t> block(4 + packed);
    ASSERT_EQ(Z_OK, compress(block.data() + 4, &packed, content.data(), uLong(content.size())));
    block.resize(4 + packed);
    // The prefix is the unpacked size, low byte first. The 15 bytes of content fit in one byte,
    // and the vector starts zeroed, so the other three need no write.
    block[0] = std::uint8_t(content.size());
    const std::string bad = tempFile("sky-bad.str");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the sky opens it.
    std::ofstream(bad, std::ios::binary)
        .write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
    const auto refused = plainSky(true, bad);
    EXPECT_EQ(3000u, refused->starPositions().size());
    std::ifstream log(V3D::Log::common()->getFilename());
    std::stringstream text;
    text << log.rdbuf();
    // The log is shared, so the path in the message ties the line to this file.
    EXPECT_NE(std::string::npos, text.str().find("Star file \"" + bad + "\" refused")) << text.str();
    std::remove(good.c_str());
    std::remove(bad.c_str());
}

TEST(Sky, StarsShowWhileTheMoonIsUpAndFadeUnderADaySky) {
    struct Case {
        const char* name;
        double time;
        int points;
    };
    // Midnight: the moon overhead, a black tint. Noon: the moon below -0.3.
    const Case cases[] = {{"midnight", 0, 3000}, {"noon", 43200, 0}};
    for (const Case& c : cases) {
        // A new device for each case starts the call counts at zero.
        HeadlessDevice h;
        const auto sky = plainSky(true);
        const LightingParameters lp = simpleAt(c.time);
        sky->render(&h.device, lp);
        SCOPED_TRACE(c.name);
        // Each star has its own glBegin, because OpenGL does not allow the point size to change
        // between glBegin and glEnd.
        EXPECT_EQ(c.points, h.recorder->count("glBegin", {GL_POINTS}));
        // The box's six quads, the moon and the sun.
        EXPECT_EQ(8, h.recorder->count("glBegin", {GL_QUADS}));
        EXPECT_EQ(0, h.device.stateStackDepth());
        if (c.points) {
            // Point sizes are the night factor times each intensity.
            const float k = Sky::starFactor(lp.skyBoxTint);
            EXPECT_FLOAT_EQ(3.001f, k);
            // The last star is drawn first.
            EXPECT_LE(1, h.recorder->count("glPointSize", {k * sky->starIntensities()[2999]}));
        }
    }
}

TEST(Sky, TheSunBelowTheHorizonDims) {
    HeadlessDevice h;
    LightingParameters lp = simpleAt(43200);
    // This replaces the noon sun with a unit vector whose height of -0.05 gives a sunDiskFactor of
    // 0.5, hence the colour 0.8 * 0.5 = 0.4 below.
    lp.sunPosition = Vector3(0.9987492f, -0.05f, 0);
    const auto celestial = plainSky(true);
    celestial->setNumStars(0);
    celestial->render(&h.device, lp);
    SCOPED_TRACE(h.recorder->text());
    // The sun is the last quad, at 0.8 times half intensity.
    EXPECT_EQ(1, h.recorder->count("glColor4fv", {0.4f, 0.4f, 0.4f, 1}));
}

TEST(Sky, TheLensFlareNeedsAVisibleSunInFront) {
    struct Case {
        const char* name;
        Vector3 sun;
        bool lookAtSun;
        // Nine for one full set of visibility samples, or none when the flare is given up before
        // the depth buffer is read.
        int depthReads;
    };
    const Case cases[] = {
        // Headless depth reads answer 0: every sample is covered scenery.
        {"covered", Vector3(0.6f, 0.8f, 0), true, 9},
        {"behind the camera", Vector3(0.6f, 0.8f, 0), false, 0},
        {"below the horizon", Vector3(0.994f, -0.11f, 0), true, 0},
        {"just above it", Vector3(0.9987f, -0.05f, 0), true, 9},
    };
    for (const Case& c : cases) {
        HeadlessDevice h;
        const auto sky = plainSky(true);
        LightingParameters lp = simpleAt(43200);
        lp.sunPosition = c.sun;
        V3D::CoordinateFrame camera;
        // The suns here lie in the plane z = 0, so the z axis as up vector is never parallel to
        // the view direction.
        camera.lookAt(c.lookAtSun ? c.sun : -c.sun, Vector3(0, 0, 1));
        h.device.setCameraToWorldMatrix(camera);
        // Drops the calls made during setup, so the counts below belong to the flare alone.
        h.recorder->clear();
        sky->renderLensFlare(&h.device, lp);
        SCOPED_TRACE(std::string(c.name) + "\n" + h.recorder->text());
        EXPECT_EQ(c.depthReads, h.recorder->count("glReadPixels"));
        // Nothing is drawn even where depth was read, since nine samples of 0 give a visibility of
        // 0.
        EXPECT_EQ(0, h.recorder->count("glBegin"));
        EXPECT_EQ(0, h.device.stateStackDepth());
    }
    // A sky without celestial bodies makes no OpenGL call here, not even a state change that is
    // later undone.
    HeadlessDevice h;
    plainSky(false)->renderLensFlare(&h.device, simpleAt(43200));
    EXPECT_TRUE(h.recorder->calls().empty());
}

}  // namespace
