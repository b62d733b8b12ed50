/*
 * Feeds hand-made driver descriptions to the static interface of V3D::GLCaps and compares what it
 * concludes: extension words, driver bugs, version texts, unit counts and flags. GLCaps keeps its
 * state for the whole process and takes facts once, so the fixture resets it around each test, and
 * a test that needs a second driver resets it in between. The facts carry a lookup function for
 * entry points, which lets a test decide which of them exist. Assertion reports go to a hook that
 * collects them for comparison.
 */
#include "GLV3D/GLCaps.h"

#include "V3D/Assertions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The hook is a free function with no argument for user data, so it writes to this shared list;
// SetUp empties it before each test.
std::vector<std::string> reported;

bool recordHook(const char*, const std::string& message, const char* filename, int, bool&, bool) {
    reported.push_back(std::string(filename) + ": " + message);
    return false;
}

class GLCapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        V3D::GLCaps::resetForTesting();
        reported.clear();
        // The old hook is read before the new one is set; the other way round TearDown would put
        // recordHook back instead of the caller's hook.
        previous = V3D::assertionHook();
        V3D::setAssertionHook(&recordHook);
    }
    void TearDown() override {
        V3D::setAssertionHook(previous);
        V3D::GLCaps::resetForTesting();
    }

    // Facts of a driver that offers the named entry points (every one when
    // the list is empty and `all` is set).
    static V3D::GLCaps::DriverFacts facts(const std::string& renderer, const std::string& extensions,
                                          std::set<std::string> offered, bool all = false) {
        V3D::GLCaps::DriverFacts f;
        f.vendor = "Mesa";
        f.renderer = renderer;
        f.version = "1.3 Mesa 6.4.2";
        f.extensions = extensions;
        f.maxTextureUnits = 16;
        f.maxTextureCoords = 8;
        f.maxTextureImageUnits = 16;
        // The lookup answers with the address of this int, which is no function, so nothing may be
        // called through an entry point obtained here.
        static int token;
        // Both values are captured by copy because the lookup runs after facts() has returned,
        // when references to its parameters would dangle.
        f.procAddress = [offered, all](const char* name) -> void* {
            return all || offered.count(name) ? static_cast<void*>(&token) : nullptr;
        };
        return f;
    }

    V3D::AssertionHook previous = nullptr;
};

TEST_F(GLCapsTest, ExtensionWordsSplitAtAnyRunOfWhiteSpace) {
    // The double space, the tab with a newline and the trailing space would each leave an empty
    // word in a naive split, and the query for "" below would then succeed.
    V3D::GLCaps::initFromFacts(facts("r", "GL_A  GL_B\t\nGL_C ", {}), nullptr);
    EXPECT_TRUE(V3D::GLCaps::supports("GL_A"));
    EXPECT_TRUE(V3D::GLCaps::supports("GL_B"));
    EXPECT_TRUE(V3D::GLCaps::supports("GL_C"));
    EXPECT_FALSE(V3D::GLCaps::supports(""));
}

TEST_F(GLCapsTest, DriverBugsFromRendererAndExtensions) {
    struct Case {
        const char* renderer;
        const char* extensions;
        std::set<std::string> offered;
        bool mipmapGeneration;
        bool slowVbo;
    };
    const std::set<std::string> vboFunctions = {"glGenBuffersARB", "glBufferDataARB", "glDeleteBuffersARB"};
    // The slow VBO bug needs the renderer, the extension and all three functions together: the
    // fourth row has them, and each row after it takes one away (glDeleteBuffersARB, the
    // extension, the word MOBILITY). The mipmap bug likewise needs the extension as well as the
    // renderer, as the first two rows show.
    const Case cases[] = {
        {"MOBILITY RADEON 9000", "GL_SGIS_generate_mipmap", {}, true, false},
        {"MOBILITY RADEON 9000", "GL_EXT_texture3D", {}, false, false},
        {"Intel 845G", "GL_SGIS_generate_mipmap", {}, true, false},
        {"MOBILITY RADEON 7500", "GL_ARB_vertex_buffer_object", vboFunctions, false, true},
        {"MOBILITY RADEON 7500", "GL_ARB_vertex_buffer_object", {"glGenBuffersARB", "glBufferDataARB"}, false, false},
        {"MOBILITY RADEON 7500", "GL_EXT_texture3D", vboFunctions, false, false},
        {"RADEON 7500", "GL_ARB_vertex_buffer_object", vboFunctions, false, false},
    };
    for (const Case& c : cases) {
        // Without this reset the second and later cases would be judged by the facts of the first,
        // because initFromFacts ignores repeated calls.
        V3D::GLCaps::resetForTesting();
        V3D::GLCaps::initFromFacts(facts(c.renderer, c.extensions, c.offered), nullptr);
        EXPECT_EQ(V3D::GLCaps::hasBugMipmapGeneration(), c.mipmapGeneration) << c.renderer << " " << c.extensions;
        EXPECT_EQ(V3D::GLCaps::hasBugSlowVBO(), c.slowVbo) << c.renderer << " " << c.extensions;
        EXPECT_FALSE(V3D::GLCaps::hasBugNormalMapTexGen());
        EXPECT_FALSE(V3D::GLCaps::hasBugRedBlueMipmapSwap());
    }
    EXPECT_TRUE(reported.empty());
}

TEST_F(GLCapsTest, DriverVersionTexts) {
    // The vendor and version are arguments, so no initFromFacts is needed. For Mesa the version is
    // the part after the word "Mesa", wherever that word stands in the text.
    EXPECT_EQ(V3D::GLCaps::driverVersionFor("Mesa", "1.3 Mesa 6.4.2"), "6.4.2");
    EXPECT_EQ(V3D::GLCaps::driverVersionFor("Brian Paul", "1.3"), "Unknown (bad MESA driver string)");
    EXPECT_EQ(V3D::GLCaps::driverVersionFor("Mesa/X.org", "4.5 (Compatibility Profile) Mesa 22.3.6"), "22.3.6");
    EXPECT_EQ(V3D::GLCaps::driverVersionFor("NVIDIA Corporation", "2.1.2 NVIDIA 300"), "Unknown (Can't find driver)");
    EXPECT_EQ(V3D::GLCaps::driverVersionFor("Some Vendor", "2.1"), "Unknown (Unknown vendor)");
}

TEST_F(GLCapsTest, MultitextureWithoutItsEntryPointsIsCleared) {
    std::string log;
    // The extension is named but only one of its functions is offered, so the flag is cleared and
    // the unit count falls to 1 although the facts say 16.
    V3D::GLCaps::initFromFacts(facts("r", "GL_ARB_multitexture GL_NV_fragment_program", {"glActiveTextureARB"}),
                               nullptr);
    EXPECT_FALSE(V3D::GLCaps::supports_GL_ARB_multitexture());
    EXPECT_EQ(V3D::GLCaps::numTextureUnits(), 1);
    // The missing function is replaced by one that does nothing.
    EXPECT_NE(V3D::GLCaps::entryPoint("glActiveTextureARB"), nullptr);

    V3D::GLCaps::resetForTesting();
    V3D::GLCaps::initFromFacts(facts("r", "GL_ARB_multitexture GL_NV_fragment_program", {}, true), nullptr);
    EXPECT_TRUE(V3D::GLCaps::supports_GL_ARB_multitexture());
    // The facts give 16 units and 16 image units but 8 coordinate sets, and each of the three
    // counts comes out as 8.
    EXPECT_EQ(V3D::GLCaps::numTextureUnits(), 8);
    EXPECT_EQ(V3D::GLCaps::numTextureCoords(), 8);
    EXPECT_EQ(V3D::GLCaps::numTextures(), 8);
}

TEST_F(GLCapsTest, FlagsAndTwoSidedStencil) {
    V3D::GLCaps::initFromFacts(facts("r", "GL_ATI_separate_stencil GL_NV_texture_rectangle GL_ARB_shadow", {}),
                               nullptr);
    // GL_ATI_separate_stencil alone is enough here, while the flag of GL_EXT_stencil_two_side
    // stays false: the general query does not stand for one particular extension.
    EXPECT_TRUE(V3D::GLCaps::supports_two_sided_stencil());
    EXPECT_TRUE(V3D::GLCaps::supports_texture_rectangle());
    EXPECT_TRUE(V3D::GLCaps::supports_GL_ARB_shadow());
    EXPECT_FALSE(V3D::GLCaps::supports_GL_EXT_stencil_two_side());
    EXPECT_EQ(V3D::GLCaps::computeVendor(), V3D::GLCaps::MESA);
}

TEST_F(GLCapsTest, MisuseBeforeInitIsReportedAndInitRunsOnce) {
    // The results are ignored; the two calls are made for their reports, and their order fixes
    // which text is first in the list.
    V3D::GLCaps::vendor();
    V3D::GLCaps::hasBugSlowVBO();
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0], "glv3dcpp/GLCaps: Cannot call GLCaps::vendor before GLCaps::init().");
    EXPECT_EQ(reported[1], "glv3dcpp/GLCaps: GLCaps has not been initialized.");

    int lookups = 0;
    V3D::GLCaps::DriverFacts f = facts("first", "", {});
    f.procAddress = [&lookups](const char*) -> void* {
        ++lookups;
        return nullptr;
    };
    V3D::GLCaps::initFromFacts(f, nullptr);
    // One init makes 149 lookups even with no extension named, so a change to the set of entry
    // points GLCaps asks for changes this number too.
    EXPECT_EQ(lookups, 149);
    f.renderer = "second";
    // A second init must neither look anything up nor take the new renderer, so both the count and
    // the name stay as they were.
    V3D::GLCaps::initFromFacts(f, nullptr);
    EXPECT_EQ(lookups, 149);
    EXPECT_EQ(V3D::GLCaps::renderer(), "first");
}

}  // namespace
