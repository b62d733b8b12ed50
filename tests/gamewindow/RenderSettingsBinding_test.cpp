/*
 * Drives the process-wide settings item and checks what reaches the game windows through the
 * binding. The fixture binds and sets known values; the tests then change the item and read the
 * result back from CVantorWnd or readGraphicsMode, or go the other way with a write-back. Item and
 * window settings outlive a test, so each one relies on SetUp to reset the fields it uses.
 */
#include "gamewindow/RenderSettingsBinding.h"

#include "Rendering/settings/CRenderSettings.h"
#include "gamewindow/BackendChoice.h"
#include "gamewindow/CVantorWnd.h"

#include <gtest/gtest.h>

namespace VNT {
namespace {

// The item is the process's one; each test starts bound to it with known
// values and ends unbound.
class Binding : public testing::Test {
protected:
    void SetUp() override {
        bindRenderSettings();
        item = CRenderSettings::singleton();
        item->setGraphicsMode(CRenderSettings::GraphicsMode::Automatic);
        item->setMaxShadingQuality(20);
        item->setMinShadingQuality(20);
        // Raising a minimum can push its maximum up, so the lower bound drops to 0 first; 50 then
        // fits as maximum and next as minimum, whatever an earlier test left.
        item->setMinMeshDetail(0);
        item->setMaxMeshDetail(50);
        item->setMinMeshDetail(50);
        item->setDelaySwapBuffer(true);
        item->setProfileName("");
    }
    void TearDown() override {
        unbindRenderSettings();
        // Unbinding leaves the last settings with the windows, so the defaults are put back by
        // hand.
        CVantorWnd::setQualitySettings(FrameQualitySettings());
    }

    CRenderSettings* item = nullptr;
};

TEST_F(Binding, TheWindowsFollowTheItemsQualityBoundsAndSwapDelay) {
    FrameQualitySettings q = CVantorWnd::qualitySettings();
    EXPECT_EQ(20.0f, q.minShadingQuality);
    EXPECT_EQ(20.0f, q.maxShadingQuality);
    EXPECT_EQ(50.0f, q.minMeshDetail);
    EXPECT_EQ(50.0f, q.maxMeshDetail);
    EXPECT_TRUE(q.delaySwapBuffer);

    // Every change reaches them, the bounds as the item's setters left them.
    item->setMinShadingQuality(60);
    item->setMaxMeshDetail(70);
    item->setDelaySwapBuffer(false);
    q = CVantorWnd::qualitySettings();
    EXPECT_EQ(60.0f, q.minShadingQuality);
    // The maximum was 20 and is not set here: raising the minimum to 60 took it along.
    EXPECT_EQ(60.0f, q.maxShadingQuality);
    EXPECT_EQ(70.0f, q.maxMeshDetail);
    EXPECT_FALSE(q.delaySwapBuffer);

    // Unbound, the windows keep what they were given last.
    unbindRenderSettings();
    item->setMaxShadingQuality(90);
    EXPECT_EQ(60.0f, CVantorWnd::qualitySettings().maxShadingQuality);
}

TEST_F(Binding, TheGraphicsModeIsReadFromTheItemWhileBound) {
    EXPECT_EQ(int(GraphicsAutomatic), readGraphicsMode());
    item->setGraphicsMode(CRenderSettings::GraphicsMode::OpenGLStable);
    EXPECT_EQ(int(GraphicsOpenGLStable), readGraphicsMode());
    unbindRenderSettings();
    // The item still holds OpenGLStable, so Automatic is the answer for having no binding, not the
    // item's value.
    EXPECT_EQ(int(GraphicsAutomatic), readGraphicsMode());
    item->setGraphicsMode(CRenderSettings::GraphicsMode::Automatic);
}

TEST_F(Binding, AttachingAWorkspaceLiftsStoredBoundsOnce) {
    // The profile name marks whether the lift has been done: an empty or different name raises all
    // four bounds to 100 and becomes "profiled5", while "profiled5" itself leaves shading at 20
    // and detail at 50.
    const struct {
        const char* profile;
        float expected;
    } cases[] = {
        {"", 100},
        {"older", 100},
        {"profiled5", 20},
    };
    for (const auto& c : cases) {
        // Runs again for each case because the previous one left the shading bounds at 10.
        SetUp();
        item->setProfileName(c.profile);
        applyRenderQualityProfile();
        const FrameQualitySettings q = CVantorWnd::qualitySettings();
        EXPECT_EQ(c.expected, q.minShadingQuality) << c.profile;
        EXPECT_EQ(c.expected, q.maxShadingQuality) << c.profile;
        EXPECT_EQ(c.expected == 100 ? 100.0f : 50.0f, q.minMeshDetail) << c.profile;
        EXPECT_EQ(c.expected == 100 ? 100.0f : 50.0f, q.maxMeshDetail) << c.profile;
        EXPECT_EQ(std::string("profiled5"), item->getProfileName());
        // Once lifted, a lower bound set afterwards stays.
        item->setMinShadingQuality(10);
        item->setMaxShadingQuality(10);
        applyRenderQualityProfile();
        EXPECT_EQ(10.0f, CVantorWnd::qualitySettings().maxShadingQuality) << c.profile;
    }
}

TEST_F(Binding, WithoutABindingAttachingChangesNoSettings) {
    unbindRenderSettings();
    item->setProfileName("older");
    applyRenderQualityProfile();
    EXPECT_EQ(20.0f, item->getMaxShadingQuality());
    EXPECT_EQ(std::string("older"), item->getProfileName());
}

// A window that fell back and still had no OpenGL window stores the mode that
// worked in the bound item; without a binding nothing is stored.
TEST_F(Binding, TheGraphicsWriteBackStoresTheModeThatWorked) {
    CRenderSettings* bound = boundRenderSettings();
    ASSERT_EQ(bound, item);
    item->setGraphicsMode(CRenderSettings::GraphicsMode::Automatic);
    writeBackGraphicsMode(2);
    EXPECT_EQ(static_cast<int>(item->getGraphicsMode()), 2);
    // Put back to Automatic so that a second write-back reaching the item would show.
    item->setGraphicsMode(CRenderSettings::GraphicsMode::Automatic);
    unbindRenderSettings();
    writeBackGraphicsMode(2);
    EXPECT_EQ(item->getGraphicsMode(), CRenderSettings::GraphicsMode::Automatic);
}

}  // namespace
}  // namespace VNT
