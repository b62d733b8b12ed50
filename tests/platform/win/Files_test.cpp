/*
 * Checks listing, moving and deleting files in a temporary folder. The listing test makes files
 * whose creation times are sure to differ and checks that these times give their order; the other
 * test moves a file onto a taken name, frees the name and moves it again.
 */
#include "platform/win/Files.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using testing_support::TempFolder;
using testing_support::readLines;

TEST(Files, FindFilesListsPlainFilesWithCreationOrder) {
    TempFolder temp;
    // Gives the creation time of a listed file, or 0 if it is not listed. As previous starts at 0
    // too, the first file needs only a time above 0.
    auto createdAt = [&](const std::string& name) {
        for (const win::FoundFile& f : win::FindFiles(temp.path))
            if (f.name == name)
                return f.creationTimeNs;
        return std::int64_t{0};
    };
    // Each file is made again until its creation time is past the one
    // before: the file system's clock may be coarser than any fixed pause.
    std::int64_t previous = 0;
    for (const char* name : {"b.txt", "a.txt", "c.dmp"}) {
        for (;;) {
            std::filesystem::remove(temp.path + "/" + name);
            std::ofstream(temp.path + "/" + name) << name;
            // The time must be strictly later, so that the sort below has no ties.
            if (createdAt(name) > previous)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        previous = createdAt(name);
    }
    // A folder beside the files; it must not turn up among the names.
    std::filesystem::create_directory(temp.path + "/archive");
    // Touching an older file later does not make it younger.
    std::ofstream(temp.path + "/b.txt", std::ios::app) << "more";

    std::vector<win::FoundFile> files = win::FindFiles(temp.path);
    // Sorted here, so the test relies on no order from FindFiles. The expected b.txt before a.txt
    // cannot come from sorting by name.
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
    // The refused move must leave both files as they were.
    EXPECT_FALSE(win::MoveFile(from, to));
    EXPECT_EQ(readLines(to), std::vector<std::string>{"second"});
    EXPECT_TRUE(std::filesystem::exists(from));

    // Deleting the target frees its name, and the same move now succeeds.
    EXPECT_TRUE(win::DeleteFile(to));
    EXPECT_TRUE(win::MoveFile(from, to));
    EXPECT_EQ(readLines(to), std::vector<std::string>{"first"});
    EXPECT_FALSE(std::filesystem::exists(from));
    // The file was moved away, and deleting a missing file returns false.
    EXPECT_FALSE(win::DeleteFile(from));
}
