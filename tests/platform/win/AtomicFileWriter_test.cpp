#include "platform/win/AtomicFileWriter.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using testing_support::TempFolder;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

int entriesIn(const std::string& folder) {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++n;
    }
    return n;
}

TEST(AtomicFileWriter, PiecesReplaceTheFileOnlyOnCommit) {
    TempFolder temp;
    const std::string path = temp.path + "/data.bin";
    std::ofstream(path) << "old";
    {
        win::AtomicFileWriter writer(path);
        EXPECT_FALSE(writer.started());
        ASSERT_TRUE(writer.append("first ", 6));
        ASSERT_TRUE(writer.append("second", 6));
        EXPECT_TRUE(writer.started());
        EXPECT_EQ(readFile(path), "old");
        std::string error;
        ASSERT_TRUE(writer.commit(&error)) << error;
        EXPECT_FALSE(writer.started());
    }
    EXPECT_EQ(readFile(path), "first second");
    EXPECT_EQ(entriesIn(temp.path), 1);
}

TEST(AtomicFileWriter, DroppedWriterLeavesTheOldFileAndNoTemporary) {
    TempFolder temp;
    const std::string path = temp.path + "/data.bin";
    std::ofstream(path) << "old";
    {
        win::AtomicFileWriter writer(path);
        ASSERT_TRUE(writer.append("new", 3));
        EXPECT_EQ(entriesIn(temp.path), 2);
    }
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(entriesIn(temp.path), 1);
}

TEST(AtomicFileWriter, FailuresAreReported) {
    TempFolder temp;
    win::AtomicFileWriter missingFolder(temp.path + "/no/such/folder/file");
    std::string error;
    EXPECT_FALSE(missingFolder.append("x", 1, &error));
    EXPECT_FALSE(error.empty());
    win::AtomicFileWriter unnamed("");
    EXPECT_FALSE(unnamed.commit());
}

}  // namespace
