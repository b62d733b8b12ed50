#include "gamewindow/SceneGraphDevice.h"

#include "core/settings/GraphicsOverrides.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace VNT {
namespace {

using Shadow = CRenderSettings::ShadowMode;
using Aa = CRenderSettings::AntialiasingMode;
using Request = GraphicsCardPolicy::AntialiasingRequest;

// Automatic shadows on a plain card by video memory: off below the first
// threshold (the caster level left as it was), then levels 0, 1 and 2; the
// one large vertex buffer is forced off exactly while shadows are on.
TEST(SceneGraphDevice, AutomaticShadowsFollowTheVideoMemory) {
    const struct {
        std::int64_t bytes;
        bool on;
        int level;
    } cases[] = {
        {99999999, false, 7},
        {100000000, true, 0},
        {399999999, true, 1},
        {400000000, true, 2},
        // Beyond the 32-bit range the figure saturates instead of wrapping
        // to a negative count.
        {5000000000LL, true, 2},
        {4294967296LL + 150000000, true, 2},
    };
    for (const auto& c : cases) {
        const SceneGraphStartChoice choice =
            chooseSceneGraphStart(SceneGraphDeviceSettings(), "Plain Card 3000", c.bytes, 7);
        EXPECT_EQ(c.on, choice.shadows.enabled) << c.bytes;
        EXPECT_EQ(c.level, choice.shadows.level) << c.bytes;
        EXPECT_EQ(c.on, choice.largeVertexBufferOff) << c.bytes;
    }
}

// The card's class moves the thresholds; "On" and "Off" ignore the memory.
TEST(SceneGraphDevice, ShadowSettingAndCardClass) {
    const struct {
        Shadow mode;
        const char* card;
        std::int64_t bytes;
        bool on;
        int level;
    } cases[] = {
        {Shadow::Automatic, "ATI RADEON XPRESS 200", 199999999, false, 2},
        {Shadow::Automatic, "ATI RADEON XPRESS 200", 200000000, true, 0},
        {Shadow::Automatic, "Mobile Intel(R) 945", 799999999, true, 0},
        {Shadow::Automatic, "Mobile Intel(R) 945", 1600000000, true, 2},
        {Shadow::On, "Plain Card", 1000, true, 2},
        {Shadow::Off, "Plain Card", 1600000000, false, 2},
    };
    for (const auto& c : cases) {
        SceneGraphDeviceSettings settings;
        settings.shadow = c.mode;
        const SceneGraphStartChoice choice = chooseSceneGraphStart(settings, c.card, c.bytes, 2);
        EXPECT_EQ(c.on, choice.shadows.enabled) << c.card << " " << c.bytes;
        EXPECT_EQ(c.level, choice.shadows.level) << c.card << " " << c.bytes;
    }
}

// Automatic antialiasing: an "XPRESS" card that none of the refused names
// match still probes with enough memory; the settings' default is off.
TEST(SceneGraphDevice, AntialiasingRequest) {
    const struct {
        Aa mode;
        const char* card;
        std::int64_t bytes;
        Request request;
    } cases[] = {
        {Aa::Automatic, "XPRESS 1150", 200000000, Request::Probe},
        {Aa::Automatic, "XPRESS 1150", 199999999, Request::Off},
        {Aa::Automatic, "ATI Radeon X300", 800000000, Request::Off},
        {Aa::Automatic, "Intel GMA", 800000000, Request::Off},
        {Aa::On, "Intel GMA", 1, Request::Probe},
        {Aa::Off, "Plain Card", 800000000, Request::Off},
    };
    for (const auto& c : cases) {
        SceneGraphDeviceSettings settings;
        settings.antialiasing = c.mode;
        EXPECT_EQ(c.request, chooseSceneGraphStart(settings, c.card, c.bytes, 2).antialiasing)
            << c.card << " " << c.bytes;
    }
    EXPECT_EQ(Request::Off, chooseSceneGraphStart(SceneGraphDeviceSettings(), "XPRESS", 800000000, 2).antialiasing);
}

// The diagnostics settings' card name stands in for the display device's
// while it is set.
TEST(SceneGraphDevice, CardNameOverride) {
    GraphicsOverrides::setCardName("Stand-in XPRESS");
    EXPECT_EQ("Stand-in XPRESS", graphicsCardName());
    GraphicsOverrides::setCardName("");
    EXPECT_NE("Stand-in XPRESS", graphicsCardName());
}

}  // namespace
}  // namespace VNT
