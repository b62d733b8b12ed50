/*
 * Checks where the user and cache folders lie and what the create flag does. Each test sets up
 * TempUserFolders first, so the expected paths can be built from its temporary root. A call with
 * false only computes a path, while a call with true also makes the folder on disk.
 */
#include "core/FileSystem.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using testing_support::TempUserFolders;

TEST(FileSystem, UserDirectoryIsTheLocalDataFolderOfTheProduct) {
    TempUserFolders folders;
    const std::string product = folders.root.path + "/data/Vantor/";
    EXPECT_EQ(VNT::FileSystem::getIntegrityLevel(), VNT::FileSystem::Medium);
    EXPECT_EQ(VNT::FileSystem::getUserDirectory(false), product);
    // This has to come before the first call with true, which makes the folder.
    EXPECT_FALSE(std::filesystem::exists(product));
    EXPECT_EQ(VNT::FileSystem::getUserDirectory(true, "logs"), product + "logs/");
    EXPECT_TRUE(std::filesystem::is_directory(product + "logs"));
    EXPECT_EQ(VNT::FileSystem::getUserDirectory(true), product);
}

TEST(FileSystem, CacheDirectoryIsTheCacheFolderOfTheProduct) {
    TempUserFolders folders;
    const std::string cache = folders.root.path + "/cache/Vantor/Cache";
    EXPECT_EQ(VNT::FileSystem::getCacheDirectory(false), cache);
    EXPECT_FALSE(std::filesystem::exists(cache));
    EXPECT_EQ(VNT::FileSystem::getCacheDirectory(true), cache);
    EXPECT_TRUE(std::filesystem::is_directory(cache));
}

TEST(FileSystem, FoldersThatCannotBeMadeGiveEmptyTexts) {
    TempUserFolders folders;
    std::filesystem::create_directories(folders.root.path + "/data/Vantor");
    // A plain file that already bears the folder's name keeps the directory from being made. The
    // sibling "other" has nothing in its way and still succeeds.
    std::ofstream(folders.root.path + "/data/Vantor/logs") << "a file in the way";
    std::filesystem::create_directories(folders.root.path + "/cache/Vantor");
    std::ofstream(folders.root.path + "/cache/Vantor/Cache") << "a file in the way";
    EXPECT_EQ(VNT::FileSystem::getUserDirectory(true, "logs"), "");
    EXPECT_EQ(VNT::FileSystem::getCacheDirectory(true), "");
    EXPECT_NE(VNT::FileSystem::getUserDirectory(true, "other"), "");
}
