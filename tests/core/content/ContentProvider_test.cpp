#include "core/content/ContentProvider.h"

#include "core/content/ContentId.h"
#include "core/Name.h"
#include "core/StandardOut.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include <unistd.h>
#include <stdexcept>
#include <string>
#include <vector>

using VNT::ContentProvider;
using testing_support::ScopedEnv;
using testing_support::TempFolder;
using testing_support::TempUserFolders;

namespace {

struct Messages : VNT::Listener<VNT::StandardOut, VNT::StandardOutMessage> {
    std::vector<VNT::StandardOutMessage> list;
    Messages() { VNT::StandardOut::singleton()->addListener(this); }
    ~Messages() { VNT::StandardOut::singleton()->removeListener(this); }
    void onEvent(VNT::StandardOut*, const VNT::StandardOutMessage& m) override { list.push_back(m); }
};

void touch(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "x";
}

}  // namespace

// The default is computed once per process, so each case runs in a freshly
// started copy of the test program.
TEST(ContentProviderDeathTest, DefaultIsTheCommonDataFolderWithVantorContent) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempUserFolders folders;
    const std::string expected = folders.root.path + "/data/Vantor/content/";
    EXPECT_EXIT(
        {
            const std::string folder = ContentProvider::assetFolder();
            std::fprintf(stderr, "asset folder [%s]\n", folder.c_str());
            std::exit(folder == expected && ContentProvider::assetFile("a\\b.txt") == expected + "a/b.txt" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "asset folder");
}

TEST(ContentProviderDeathTest, WithoutACommonDataFolderTheDefaultIsEmptyAndWarned) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedEnv data("XDG_DATA_HOME", static_cast<const char*>(nullptr));
    ScopedEnv home("HOME", static_cast<const char*>(nullptr));
    EXPECT_EXIT(
        {
            Messages messages;
            const std::string folder = ContentProvider::assetFolder();
            ContentProvider::assetFolder();
            int warnings = 0;
            for (const auto& m : messages.list)
                warnings += m.type == VNT::MessageType::Warning &&
                            m.message == "Failed to get asset folder from registry";
            // A bare relative name then stays relative to the current folder.
            std::exit(folder.empty() && warnings == 1 && ContentProvider::assetFile("No\\such.txt") == "No/such.txt"
                          ? 0
                          : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ContentProviderDeathTest, ASetFolderIsNeverOverwrittenByTheDefault) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempUserFolders folders;
    TempFolder assets;
    EXPECT_EXIT(
        {
            ContentProvider::setAssetFolder(assets.path);
            std::exit(ContentProvider::assetFolder() == assets.path + "/" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ContentProvider, SetAssetFolderChecksThePathAndEndsItWithASeparator) {
    TempUserFolders folders;
    TempFolder assets;
    ContentProvider::setAssetFolder(assets.path);
    const std::string start = ContentProvider::assetFolder();
    ASSERT_EQ(start, assets.path + "/");

    struct Case {
        std::string path;
        const char* error;  // null when the path is taken
        std::string stored;
    };
    const Case cases[] = {
        {"content", "The path 'content' is a relative path", ""},
        {"./content/", "The path './content/' is a relative path", ""},
        {"", "The path '' is a relative path", ""},
        {"C:\\Program Files\\Vantor\\content\\", "The path 'C:\\Program Files\\Vantor\\content\\' is a relative path", ""},
        {assets.path + "/missing", nullptr, ""},
        {assets.path, nullptr, assets.path + "/"},
        {assets.path + "/", nullptr, assets.path + "/"},
    };
    for (const Case& c : cases) {
        Messages messages;
        const std::string before = ContentProvider::assetFolder();
        std::string error;
        try {
            ContentProvider::setAssetFolder(c.path);
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        const bool missing = c.path == assets.path + "/missing";
        if (c.error) {
            EXPECT_EQ(error, c.error) << c.path;
            EXPECT_EQ(ContentProvider::assetFolder(), before) << c.path;
        } else if (missing) {
            EXPECT_EQ(error, "The path '" + c.path + "' does not exist");
            EXPECT_EQ(ContentProvider::assetFolder(), before) << c.path;
        } else {
            EXPECT_EQ(error, "") << c.path;
            EXPECT_EQ(ContentProvider::assetFolder(), c.stored) << c.path;
        }
        ASSERT_FALSE(messages.list.empty()) << c.path;
        EXPECT_EQ(messages.list[0].type, VNT::MessageType::Info) << c.path;
        EXPECT_EQ(messages.list[0].message, "setAssetFolder " + c.path);
    }
}

TEST(ContentProvider, AFileIsNotAFolder) {
    TempUserFolders folders;
    TempFolder assets;
    touch(assets.path + "/plain.txt");
    EXPECT_THROW(
        {
            try {
                ContentProvider::setAssetFolder(assets.path + "/plain.txt");
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(std::string(e.what()), "The path '" + assets.path + "/plain.txt' does not exist");
                throw;
            }
        },
        std::runtime_error);
}

TEST(ContentProvider, AssetFilesResolveWindowsNamesWithoutRegardToCase) {
    TempUserFolders folders;
    TempFolder assets;
    touch(assets.path + "/Sounds/Victory.WAV");
    touch(assets.path + "/fonts/character.vntm");
    touch(assets.path + "/Textures/Sub/ArrowCursor.png");
    ContentProvider::setAssetFolder(assets.path);
    const std::string root = assets.path + "/";

    const struct {
        const char* name;
        std::string expected;
    } cases[] = {
        {"Sounds\\Victory.WAV", root + "Sounds/Victory.WAV"},
        {"sounds\\victory.wav", root + "Sounds/Victory.WAV"},
        {"SOUNDS/VICTORY.wav", root + "Sounds/Victory.WAV"},
        {"Fonts\\Character.VNTM", root + "fonts/character.vntm"},
        {"textures\\sub\\arrowcursor.PNG", root + "Textures/Sub/ArrowCursor.png"},
        // Missing files keep the name as written from the first missing part.
        {"sounds\\Defeat.wav", root + "Sounds/Defeat.wav"},
        {"Music\\Theme.ogg", root + "Music/Theme.ogg"},
        {"sounds", root + "Sounds"},
        {"", root},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContentProvider::assetFile(c.name), c.expected) << c.name;
}

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(ContentProvider, StoreHashedContentKeepsOneFilePerDigest) {
    TempUserFolders folders;
    const std::string cache = folders.root.path + "/cache/Vantor/Cache/";
    // "abc" and its MD5 digest.
    const std::string digest = "900150983cd24fb0d6963f7d28e17f72";
    std::istringstream stream("abc");
    std::string skipped;
    stream >> skipped;  // read to the end: the store starts from the first byte anyway
    const VNT::ContentId id = ContentProvider::storeHashedContent(stream, VNT::Name::declare("text/plain"));
    EXPECT_EQ(digest, id.toString());
    EXPECT_EQ("text/plain", id.getMimeType().toString());
    EXPECT_EQ("abc", readFile(cache + digest));

    // An existing file under the digest is left untouched.
    std::ofstream(cache + digest, std::ios::trunc) << "kept";
    std::istringstream again("abc");
    EXPECT_EQ(digest, ContentProvider::storeHashedContent(again, VNT::Name::getNullName()).toString());
    EXPECT_EQ("kept", readFile(cache + digest));
    // Nothing but the content file is left in the folder.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(cache))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(1, files);
}

TEST(ContentProvider, StoreHashedContentReportsAFolderItCannotWrite) {
    TempUserFolders folders;
    const std::string cache = folders.root.path + "/cache/Vantor/Cache";
    std::filesystem::create_directories(cache);
    std::filesystem::permissions(cache, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::access(cache.c_str(), W_OK) == 0) {
        // Permissions do not stop the superuser; a folder of the process
        // file system refuses new files to everyone.
        std::filesystem::remove(cache);
        std::filesystem::create_directory_symlink("/proc/self/fdinfo", cache);
    }
    const auto listing = [&] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(cache))
            names.insert(entry.path().filename().string());
        return names;
    };
    const std::set<std::string> before = listing();
    Messages messages;
    std::istringstream stream("abc");
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72",
              ContentProvider::storeHashedContent(stream, VNT::Name::getNullName()).toString());
    ASSERT_EQ(1u, messages.list.size());
    EXPECT_EQ(VNT::MessageType::Error, messages.list[0].type);
    EXPECT_FALSE(std::filesystem::exists(cache + "/900150983cd24fb0d6963f7d28e17f72"));
    if (!std::filesystem::is_symlink(cache)) {
        EXPECT_EQ(before, listing());
        std::filesystem::permissions(cache, std::filesystem::perms::owner_all);
    }
}

TEST(ContentProvider, StoreHashedContentWithoutACacheFolderIsReported) {
    TempUserFolders folders;
    // A file where the cache folder should be: the folder cannot be made.
    touch(folders.root.path + "/cache/Vantor/Cache");
    Messages messages;
    std::istringstream stream("abc");
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72",
              ContentProvider::storeHashedContent(stream, VNT::Name::getNullName()).toString());
    ASSERT_EQ(1u, messages.list.size());
    EXPECT_EQ(VNT::MessageType::Error, messages.list[0].type);
}
