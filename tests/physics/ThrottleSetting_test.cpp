/*
 * Looks up the throttle property by name in the settings descriptor and checks it both ways: text
 * written through it must change the world's static mode, and a mode set on the world must read
 * back as text.
 */
#include "core/reflection/PropertyDescriptor.h"
#include "core/settings/DebugSettings.h"
#include "physics/World.h"

#include <gtest/gtest.h>

namespace VNT {
namespace {

// The world steps with the mode the diagnostics setting shows and stores.
TEST(ThrottleSetting, WorldFollowsTheDiagnosticsSetting) {
    DebugSettings* item = DebugSettings::singleton();
    const auto& properties = DebugSettings::classDescriptor().properties;
    auto it = properties.findDescriptor("PhysicsEnviromentalThrottle");
    ASSERT_NE(properties.end(), it);
    const struct {
        const char* text;
        World::EThrottle mode;
    } rows[] = {
        {"Always", World::Always},
        {"Random", World::Random},
        {"Disabled", World::Disabled},
        {"DefaultAuto", World::DefaultAuto},
    };
    for (const auto& row : rows) {
        EXPECT_TRUE((*it)->fromString(item, row.text)) << row.text;
        EXPECT_EQ(row.mode, World::getThrottle()) << row.text;
    }
    // The loop left the mode at DefaultAuto, so reading back Always shows that the property
    // follows the world, not the last text written.
    World::setThrottle(World::Always);
    EXPECT_EQ("Always", (*it)->toString(item));
    World::setThrottle(World::DefaultAuto);
}

}  // namespace
}  // namespace VNT
