#include "platform/win/AtomicFile.h"

#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace atomic_file_test {

using testing_support::FileSizeLimit;
using testing_support::TempFolder;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::size_t entries(const std::string& folder) {
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(folder); it != std::filesystem::directory_iterator(); ++it)
        ++n;
    return n;
}

}  // namespace

TEST(AtomicFile, CreatesAndReplacesWholeKeepingTheMode) {
    TempFolder temp;
    const std::string path = temp.path + "/place.vntl";
    std::string error;
    ASSERT_TRUE(win::WriteFileAtomically(path, std::string("first version"), &error)) << error;
    EXPECT_EQ(readFile(path), "first version");

    chmod(path.c_str(), 0640);
    ASSERT_TRUE(win::WriteFileAtomically(path, std::string("second"), &error)) << error;
    EXPECT_EQ(readFile(path), "second");
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(temp.path), 1u) << "no temporary file is left behind";
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileWhole) {
    TempFolder temp;
    const std::string path = temp.path + "/place.vntl";
    const std::string old(10000, 'o');
    ASSERT_TRUE(win::WriteFileAtomically(path, old));

    std::string error;
    {
        FileSizeLimit full(4096);
        EXPECT_FALSE(win::WriteFileAtomically(path, std::string(100000, 'n'), &error));
    }
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(entries(temp.path), 1u);
}

TEST(AtomicFile, FailuresAreReportedNotHidden) {
    TempFolder temp;
    struct Case {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing folder", temp.path + "/missing/file.txt"},
        {"target is a folder", temp.path + "/folder"},
        {"empty name", ""},
    };
    std::filesystem::create_directory(temp.path + "/folder");
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(win::WriteFileAtomically(c.path, std::string("x"), &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    EXPECT_TRUE(std::filesystem::is_directory(temp.path + "/folder"));
    EXPECT_EQ(entries(temp.path), 1u);
}

}  // namespace atomic_file_test
