#include "platform/win/Files.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

using testing_support::TempFolder;
using testing_support::readLines;

TEST(Files, FindFilesListsPlainFilesWithCreationOrder) {
    TempFolder temp;
    for (const char* name : {"b.txt", "a.txt", "c.dmp"}) {
        std::ofstream(temp.path + "/" + name) << name;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::filesystem::create_directory(temp.path + "/archive");
    // Touching an older file later does not make it younger.
    std::ofstream(temp.path + "/b.txt", std::ios::app) << "more";

    std::vector<win::FoundFile> files = win::FindFiles(temp.path);
    std::sort(files.begin(), files.end(),
              [](const win::FoundFile& x, const win::FoundFile& y) { return x.creationTimeNs < y.creationTimeNs; });
    std::vector<std::string> names;
    for (const auto& f : files)
        names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"b.txt", "a.txt", "c.dmp"}));
    EXPECT_TRUE(win::FindFiles(temp.path + "/missing").empty());
}

TEST(Files, MoveFileNeverReplacesATarget) {
    TempFolder temp;
    const std::string from = temp.path + "/from", to = temp.path + "/to";
    std::ofstream(from) << "first";
    std::ofstream(to) << "second";
    EXPECT_FALSE(win::MoveFile(from, to));
    EXPECT_EQ(readLines(to), std::vector<std::string>{"second"});
    EXPECT_TRUE(std::filesystem::exists(from));

    EXPECT_TRUE(win::DeleteFile(to));
    EXPECT_TRUE(win::MoveFile(from, to));
    EXPECT_EQ(readLines(to), std::vector<std::string>{"first"});
    EXPECT_FALSE(std::filesystem::exists(from));
    EXPECT_FALSE(win::DeleteFile(from));
}
