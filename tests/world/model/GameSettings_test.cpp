#include "world/model/GameSettings.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace VNT;

namespace {

TEST(GameSettings, DefaultsAndTheSingleton) {
    GameSettings* settings = GameSettings::singleton();
    ASSERT_NE(nullptr, settings);
    EXPECT_EQ(settings, GameSettings::singleton());
    EXPECT_EQ("Game Options", settings->getName());
    EXPECT_EQ(50, settings->chatHistory);
    EXPECT_EQ(5, settings->chatScrollLength);
    EXPECT_TRUE(settings->soundEnabled);
    EXPECT_FALSE(settings->softwareSound);
    EXPECT_FALSE(settings->funnyPhysics);
    try {
        Creatable<Instance>::createInstance<GameSettings>();
        FAIL() << "a second game settings item";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("singleton GameSettings already exists", e.what());
    }
}

}  // namespace
