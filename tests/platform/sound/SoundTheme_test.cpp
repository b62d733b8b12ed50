// Event sounds from the desktop's sound theme: the user's theme, those it
// inherits, the "freedesktop" theme last, names tried without their last
// part, and the desktop's switch that turns event sounds off.
#include "platform/sound/SoundTheme.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using testing_support::ScopedEnv;
using testing_support::TempFolder;

namespace {

void put(const std::string& path, const std::string& text = "RIFF") {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

TEST(SoundTheme, FindsTheSoundInTheThemeItsParentsOrTheFreedesktopTheme) {
    TempFolder data, system, config;
    ScopedEnv home("XDG_DATA_HOME", data.path);
    ScopedEnv dirs("XDG_DATA_DIRS", system.path);
    ScopedEnv conf("XDG_CONFIG_HOME", config.path);
    put(config.path + "/gtk-3.0/settings.ini", "[Settings]\ngtk-sound-theme-name = mine\n");
    put(data.path + "/sounds/mine/index.theme", "[Sound Theme]\nName=Mine\nInherits=parent\n");
    put(data.path + "/sounds/mine/stereo/menu-popup.wav");
    put(system.path + "/sounds/parent/index.theme", "[Sound Theme]\nInherits=mine\n");  // a loop
    put(system.path + "/sounds/parent/menu-click.ogg");
    put(system.path + "/sounds/freedesktop/stereo/bell.oga");
    put(system.path + "/sounds/freedesktop/stereo/window.oga");
    put(data.path + "/sounds/other/stereo/dialog-error.oga");
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"menu-popup", data.path + "/sounds/mine/stereo/menu-popup.wav"},
        {"menu-click", system.path + "/sounds/parent/menu-click.ogg"},
        {"bell", system.path + "/sounds/freedesktop/stereo/bell.oga"},
        {"window-attention-active", system.path + "/sounds/freedesktop/stereo/window.oga"},
        {"dialog-error", ""},  // only in a theme nobody chose
        {"../other/stereo/dialog-error", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FMOD::soundThemeFile(c.name), c.file) << c.name;

    put(config.path + "/gtk-3.0/settings.ini",
        "[Settings]\ngtk-sound-theme-name=mine\ngtk-enable-event-sounds=false\n");
    EXPECT_EQ(FMOD::soundThemeFile("menu-popup"), "");
    // A theme name that is a path is not followed: the freedesktop theme serves.
    put(config.path + "/gtk-3.0/settings.ini", "[Settings]\ngtk-sound-theme-name=../sounds/mine\n");
    EXPECT_EQ(FMOD::soundThemeFile("menu-popup"), "");
    EXPECT_EQ(FMOD::soundThemeFile("bell"), system.path + "/sounds/freedesktop/stereo/bell.oga");
}

}  // namespace
