/*
 * Starts engines inside one process and checks what they share and what each gets for itself: one
 * Ogre root, numbered window and scene manager names, the large vertex buffer choice and the
 * sub-mesh report at shutdown. Much of the evidence is in the log, which keeps growing, so most
 * checks compare counts taken before and after a step.
 */
#include "EngineFixture.h"
#include "GLV3D/VideoMemory.h"

#include <OgreRenderWindow.h>
#include <OgreRoot.h>

#include "Rendering/scenegraph/SubMeshRegistry.h"
#include "Rendering/scenegraph/VntSceneManager.h"

namespace {

using sgt::countOf;
using sgt::readLog;

class VisualEngineTest : public sgt::EngineTest {
protected:
    // The memory override outlives a test, so it is put back to -1 once the base class has
    // finished its own teardown.
    void TearDown() override {
        sgt::EngineTest::TearDown();
        VNT::setVideoMemoryOverride(-1);
    }
};

TEST_F(VisualEngineTest, SecondEngineReusesTheRootAndCountsOn) {
    Ogre::VisualEngine& first = start();
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    const int pluginsBefore = countOf(readLog(), "Installing plugin");
    Ogre::VisualEngine& second = start();
    EXPECT_EQ(Ogre::Root::getSingletonPtr(), root);
    EXPECT_EQ(countOf(readLog(), "Installing plugin"), pluginsBefore);

    // The number is read from the first engine's name because earlier tests in the process may
    // already have used some; only the step of one is fixed.
    const int n = std::stoi(first.renderWindow->getName().substr(3));
    EXPECT_EQ(first.renderWindow->getName(), "win" + std::to_string(n));
    EXPECT_EQ(first.sceneManager->getName(), "sm" + std::to_string(n));
    EXPECT_EQ(second.renderWindow->getName(), "win" + std::to_string(n + 1));
    EXPECT_EQ(second.sceneManager->getName(), "sm" + std::to_string(n + 1));
    EXPECT_EQ(second.sceneManager->getTypeName(), "VntSceneManager");

    // No device here to probe: the GL values.
    EXPECT_EQ(second.zbufferBits, -1);
    EXPECT_FALSE(second.softwareVertexProcessing);
    EXPECT_FALSE(second.textureSquareOnly);
    EXPECT_TRUE(second.supportDepthBias);
    EXPECT_EQ(second.antiAliasing, 2);
}

TEST_F(VisualEngineTest, LargeVertexBufferFromVideoMemory) {
    const std::int64_t MiB = 1 << 20;
    // The limit is 32 MiB inclusive. The log line reports what the memory alone suggests, while an
    // override of 0 or 1 decides what is used: the third row logs false yet uses the large buffer,
    // the fourth does the reverse.
    const struct {
        std::int64_t memory;
        int override;
        const char* logged;
        bool used;
    } cases[] = {
        {32 * MiB - MiB / 10, -1, "VNT useLargeVertexBuffer=false", false},
        {32 * MiB, -1, "VNT useLargeVertexBuffer=true", true},
        {32 * MiB - MiB / 10, 1, "VNT useLargeVertexBuffer=false", true},
        {64 * MiB, 0, "VNT useLargeVertexBuffer=true", false},
    };
    for (const auto& c : cases) {
        VNT::setVideoMemoryOverride(c.memory);
        const int before = countOf(readLog(), c.logged);
        Ogre::VisualEngine& engine = start(c.override);
        EXPECT_EQ(engine.vidMemSize, std::uint32_t(c.memory)) << c.memory;
        EXPECT_EQ(countOf(readLog(), c.logged), before + 1) << c.memory << " " << c.override;
        EXPECT_EQ(engine.useLargeVertexBuffer, c.used) << c.memory << " " << c.override;
        EXPECT_EQ(engine.use32BitIndices(), c.used) << c.memory << " " << c.override;
    }
}

TEST_F(VisualEngineTest, ShutDownReportsAnEmptySubMeshRegistry) {
    start();
    const int before = countOf(readLog(), "VNT sms c=0");
    // Destroying the engines is what writes the report.
    engines.clear();
    const std::string log = readLog();
    EXPECT_EQ(countOf(log, "VNT sms c=0"), before + 1);
    EXPECT_EQ(countOf(log, "VNT sms remaining: "), 0);

    // Sub-meshes still registered are named in registry order.
    Ogre::SubMeshRegistry::instance().add("part7");
    Ogre::SubMeshRegistry::instance().add("part3");
    start();
    engines.clear();
    // The registry is shared by the whole process, so entries left behind would change the counts
    // in later shutdown reports.
    Ogre::SubMeshRegistry::instance().remove("part7");
    Ogre::SubMeshRegistry::instance().remove("part3");
    const std::string after = readLog();
    EXPECT_EQ(countOf(after, "VNT sms c=2"), 1);
    EXPECT_EQ(countOf(after, "VNT sms remaining:  part7 part3"), 1);
}

}  // namespace
