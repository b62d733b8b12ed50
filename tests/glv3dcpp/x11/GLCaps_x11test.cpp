/*
 * Checks the GL capability queries and the video memory figure against a real context on a
 * software renderer. GLCaps keeps its findings in static state, so the fixture resets them around
 * each test, and a context has to be current before init() reads anything.
 */
#include "GLV3D/GLCaps.h"
#include "GLV3D/VideoMemory.h"
#include "V3D/Log.h"
#include "platform/gl/GLIsland.h"

#include <fstream>
#include <sstream>
#include <string>

namespace {

class GLCapsOnDisplay : public xt::GLIsland {
protected:
    void SetUp() override {
        xt::GLIsland::SetUp();
        V3D::GLCaps::resetForTesting();
    }
    void TearDown() override {
        V3D::GLCaps::resetForTesting();
        xt::GLIsland::TearDown();
    }
};

TEST_F(GLCapsOnDisplay, SoftwareRendererFactsAndNoBugs) {
    open(128, 64);
    V3D::GLCaps::init(nullptr);
    // A reverse search limited to position 0 is a prefix test: it gives 0 only if the name starts
    // with this word.
    EXPECT_EQ(V3D::GLCaps::renderer().rfind("llvmpipe", 0), 0u) << V3D::GLCaps::renderer();
    const std::string& version = V3D::GLCaps::glVersion();
    // The driver version is the last space-separated word, so "a b c" gives "c".
    EXPECT_EQ(V3D::GLCaps::driverVersion(), version.substr(version.rfind(' ') + 1));
    EXPECT_EQ(V3D::GLCaps::computeVendor(), V3D::GLCaps::MESA);
    EXPECT_FALSE(V3D::GLCaps::hasBugNormalMapTexGen());
    EXPECT_FALSE(V3D::GLCaps::hasBugRedBlueMipmapSwap());
    EXPECT_FALSE(V3D::GLCaps::hasBugMipmapGeneration());
    EXPECT_FALSE(V3D::GLCaps::hasBugSlowVBO());
    EXPECT_TRUE(V3D::GLCaps::supports_GL_ARB_multitexture());
    EXPECT_EQ(V3D::GLCaps::numTextureUnits(), 8);
    EXPECT_NE(V3D::GLCaps::entryPoint("glActiveTextureARB"), nullptr);
    EXPECT_EQ(V3D::GLCaps::entryPoint("wglSwapIntervalEXT"), nullptr);
    // A second init reads nothing again.
    const std::string renderer = V3D::GLCaps::renderer();
    V3D::GLCaps::init(nullptr);
    EXPECT_EQ(V3D::GLCaps::renderer(), renderer);
}

TEST_F(GLCapsOnDisplay, ProbesSkipADrawableTooSmallForTheirRow) {
    // The height of 16 would do for a 60x10 row, but the width does not, so the probe has to be
    // skipped.
    const unsigned long hidden = win::createHiddenGLWindow(format, 16, 16);
    ASSERT_NE(hidden, 0u);
    context = win::wglCreateContext(format);
    ASSERT_TRUE(win::wglMakeCurrent(hidden, context));
    V3D::GLCaps::init(V3D::Log::common());
    // A skipped probe counts as no bug found.
    EXPECT_FALSE(V3D::GLCaps::hasBugNormalMapTexGen());
    std::ifstream log(V3D::Log::common()->getFilename());
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("Skipping the cube map probe: the drawable is 16x16, it needs 60x10"), std::string::npos);
    // The context is released before the window it draws to is destroyed.
    win::wglMakeCurrent(0, nullptr);
    win::destroyHiddenGLWindow(hidden);
}

TEST_F(GLCapsOnDisplay, VideoMemoryOverrideWinsAndSaturates) {
    VNT::setVideoMemoryOverride(5000000000LL);
    EXPECT_EQ(VNT::queryVideoMemory(), 5000000000LL);
    // Five billion does not fit in 32 bits and is clamped to the largest signed value.
    EXPECT_EQ(VNT::queryVideoMemory32(), 2147483647);
    EXPECT_EQ(VNT::videoMemorySource(), VNT::VideoMemorySource::Override);
    // A negative figure clears the override. What is found then depends on the machine, so only
    // its sign and source are checked.
    VNT::setVideoMemoryOverride(-1);
    EXPECT_GE(VNT::queryVideoMemory(), 0);
    EXPECT_NE(VNT::videoMemorySource(), VNT::VideoMemorySource::Override);
}

}  // namespace
