/*
 * Checks that a file is written or replaced together with the folders leading to it, and that a
 * folder path is brought to end in one forward slash. Both helpers accept backslashes as
 * separators.
 */
#include "transport/net/FileHelpers.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstring>
#include <string>

TEST(FileHelpers, WritesThroughNewFolders) {
    testing_support::TempFolder temp;
    const std::string path = temp.path + "/a\\b/c.dmp";
    const std::uint8_t data[3] = {1, 2, 3};
    ASSERT_TRUE(VNT::WriteFileWithDirectories(path.c_str(), data, 3));
    const std::string written = temp.path + "/a/b/c.dmp";
    std::ifstream in(written, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The length is given explicitly, so the comparison covers exactly three bytes.
    EXPECT_EQ(content, std::string("\x01\x02\x03", 3));
    // Replacing leaves no temporary file behind.
    const std::uint8_t shorter[1] = {9};
    ASSERT_TRUE(VNT::WriteFileWithDirectories(written.c_str(), shorter, 1));
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(temp.path + "/a/b"))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    // One byte, not three: the longer old content must be gone.
    EXPECT_EQ(std::filesystem::file_size(written), 1u);

    const std::string folder = temp.path + "/x/y";
    // Without data the whole path is taken as a folder, so y becomes a directory as well.
    ASSERT_TRUE(VNT::WriteFileWithDirectories(folder.c_str(), nullptr, 0));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_FALSE(VNT::WriteFileWithDirectories("", data, 3));
    EXPECT_FALSE(VNT::WriteFileWithDirectories(nullptr, data, 3));
}

TEST(FileHelpers, AddSlash) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {{"logs", "logs/"}, {"logs\\", "logs/"}, {"logs/", "logs/"}, {"", ""}};
    for (const Case& c : cases) {
        char buffer[16];
        std::strcpy(buffer, c.in);
        // Works in place, so the buffer needs room for one more character. A final backslash is
        // replaced, and an empty path stays empty, since a lone slash would name the root.
        VNT::AddSlash(buffer);
        EXPECT_STREQ(buffer, c.out) << c.in;
    }
}
