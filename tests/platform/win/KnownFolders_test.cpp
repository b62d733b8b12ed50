/*
 * Checks which folders the layer names for the known folder kinds, and when it makes them. The
 * tests set the XDG variables or HOME for their own duration, ask for paths with and without
 * creation, and look at the file system afterwards.
 */
#include "platform/win/KnownFolders.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using testing_support::ScopedEnv;
using testing_support::TempFolder;

TEST(KnownFolders, FoldersFollowTheXdgVariables) {
    TempFolder temp;
    ScopedEnv data("XDG_DATA_HOME", temp.path + "/d");
    // The slash at the end is deliberate: the expected path is /c without it.
    ScopedEnv config("XDG_CONFIG_HOME", temp.path + "/c/");
    ScopedEnv cache("XDG_CACHE_HOME", temp.path + "/k");
    struct Case {
        win::KnownFolder folder;
        std::string expected;
    };
    // The two local kinds and the common one share the data folder; the roaming kind goes to the
    // config folder.
    const Case cases[] = {
        {win::KnownFolder::LocalAppData, temp.path + "/d"},  {win::KnownFolder::LocalAppDataLow, temp.path + "/d"},
        {win::KnownFolder::CommonAppData, temp.path + "/d"}, {win::KnownFolder::RoamingAppData, temp.path + "/c"},
        {win::KnownFolder::InternetCache, temp.path + "/k"},
    };
    // The pass without creation has to come first, because the second pass makes the folders that
    // this one expects to be missing.
    for (const Case& c : cases) {
        std::string path;
        EXPECT_TRUE(win::SHGetKnownFolderPath(c.folder, false, path));
        EXPECT_EQ(path, c.expected);
        EXPECT_FALSE(std::filesystem::exists(path)) << "made without create: " << path;
    }
    for (const Case& c : cases) {
        std::string path;
        EXPECT_TRUE(win::SHGetKnownFolderPath(c.folder, true, path));
        EXPECT_TRUE(std::filesystem::is_directory(path)) << path;
    }
    EXPECT_EQ(win::productConfigFolder(), temp.path + "/c/Vantor");
}

TEST(KnownFolders, WithoutVariablesTheHomeDefaultsServe) {
    TempFolder temp;
    ScopedEnv home("HOME", temp.path);
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    // A relative value counts as if it were not set, so the cache folder falls back to the one
    // below HOME.
    ScopedEnv cache("XDG_CACHE_HOME", "relative/is/ignored");
    std::string path;
    ASSERT_TRUE(win::SHGetKnownFolderPath(win::KnownFolder::LocalAppData, false, path));
    EXPECT_EQ(path, temp.path + "/.local/share");
    ASSERT_TRUE(win::SHGetKnownFolderPath(win::KnownFolder::InternetCache, false, path));
    EXPECT_EQ(path, temp.path + "/.cache");
}

TEST(KnownFolders, AFolderThatCannotBeMadeFails) {
    TempFolder temp;
    const std::string file = temp.path + "/file";
    std::ofstream(file) << "x";
    // No folder can be made below a regular file, not even by root, so this fails for whatever
    // user runs the test.
    ScopedEnv data("XDG_DATA_HOME", file + "/below");
    std::string path = "unchanged";
    EXPECT_FALSE(win::SHGetKnownFolderPath(win::KnownFolder::LocalAppData, true, path));
    // A failed call leaves the caller's string alone.
    EXPECT_EQ(path, "unchanged");
    // A folder that is already there counts as success, but a regular file of that name does not.
    EXPECT_TRUE(win::CreateDirectory(temp.path));
    EXPECT_FALSE(win::CreateDirectory(file));
}

TEST(KnownFolders, ProcessesRunAtMediumIntegrity) {
    EXPECT_EQ(win::GetProcessIntegrityRid(), win::SECURITY_MANDATORY_MEDIUM_RID);
}
