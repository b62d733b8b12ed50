// The desktop folder named by the user-dirs file, and where the screenshot
// goes when the file or the folder is missing.
#include "gamewindow/DesktopFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace VNT {
namespace {

TEST(DesktopFolder, TheUserDirsFileNamesTheDesktop) {
    const struct {
        const char* text;
        const char* folder;
    } cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/home/u/Desktop"},
        {"# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Dl\"\n  XDG_DESKTOP_DIR=\"$HOME/Bureau\"  \n", "/home/u/Bureau"},
        {"XDG_DESKTOP_DIR=\"/srv/desk\"", "/srv/desk"},
        // Escaped quotes and backslashes are the characters themselves.
        {"XDG_DESKTOP_DIR=\"$HOME/a \\\"b\\\\c\"\n", "/home/u/a \"b\\c"},
        // The last assignment wins.
        {"XDG_DESKTOP_DIR=\"$HOME/one\"\nXDG_DESKTOP_DIR=\"$HOME/two\"\n", "/home/u/two"},
        // $HOME alone is the home folder; $HOMEX is no variable of ours.
        {"XDG_DESKTOP_DIR=\"$HOME\"\n", "/home/u"},
        {"XDG_DESKTOP_DIR=\"$HOMEX/d\"\n", ""},
        // Relative paths, missing quotes and unclosed ones name nothing.
        {"XDG_DESKTOP_DIR=\"Desktop\"\n", ""},
        {"XDG_DESKTOP_DIR=$HOME/Desktop\n", ""},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\n", ""},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\\", ""},
        {"#XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseDesktopDir(c.text, "/home/u"), c.folder) << c.text;
    // Without a home folder, "$HOME/..." names nothing.
    EXPECT_EQ(parseDesktopDir("XDG_DESKTOP_DIR=\"$HOME/Desktop\"", ""), "");
}

TEST(DesktopFolder, TheScreenshotFallsBackToTheHomeDesktopAndThenToItsBareName) {
    namespace fs = std::filesystem;
    const fs::path home = fs::temp_directory_path() / ("vantor-desk-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home / ".config");
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = oldConfig ? oldConfig : "";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);

    // No file, no folder: the bare name.
    EXPECT_EQ(screenshotPath(), "Vantor.jpg");
    // No file: $HOME/Desktop once it exists.
    fs::create_directories(home / "Desktop");
    EXPECT_EQ(screenshotPath(), (home / "Desktop" / "Vantor.jpg").string());
    // The file names a folder that does not exist: the bare name.
    FILE* f = std::fopen((home / ".config" / "user-dirs.dirs").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("XDG_DESKTOP_DIR=\"$HOME/Gone\"\n", f);
    std::fclose(f);
    EXPECT_EQ(screenshotPath(), "Vantor.jpg");

    setenv("HOME", oldHome.c_str(), 1);
    if (oldConfig)
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(home);
}

}  // namespace
}  // namespace VNT
