/*
 * Checks the exact text a log writes, from header to shutdown, and how one log becomes the common
 * one. Files are read back while the log is still open, so the tests depend on writes not being
 * held in a buffer.
 */
#include "V3D/Log.h"

#include "v3dcpp/TempLog.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>
#include <fstream>
#include <sstream>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string underline = "_____________________________________________________\n";

}  // namespace

TEST(Log, WritesHeaderEntriesAndShutdown) {
    TempLog temp;
    const std::string header = temp.contents();
    ASSERT_EQ(header.rfind("Application Log\nStart: ", 0), 0u);
    // The runtime's ctime text ends with its own line end: an empty line follows.
    EXPECT_EQ(header.size(), std::string("Application Log\nStart: ").size() + 24 + 2);
    EXPECT_EQ(header.substr(header.size() - 2), "\n\n");

    temp.log->println("one");
    temp.log->print("two");
    temp.log->printf(" %d-%s", 3, "four");
    temp.log->section("Title");
    // print and printf add no line end, so the section's underline directly follows "four".
    EXPECT_EQ(temp.contents(), header + "one\ntwo 3-four" + underline + "\n    ###    Title    ###\n\n")
        << "every write reaches the file at once";

    const std::string before = temp.contents();
    // Destroying the log writes the shutdown section and the closing line.
    temp.log.reset();
    EXPECT_EQ(readFile(temp.path), before + underline + "\n    ###    Shutdown    ###\n\n" + "Closing log file\n");
}

TEST(Log, SectionLayout) {
    TempLog temp;
    const std::size_t start = temp.contents().size();
    temp.log->section("Shutdown");
    const std::string text = temp.contents().substr(start);
    EXPECT_EQ(underline.size(), 54u) << "53 underscores and a line end";
    EXPECT_EQ(text, underline + "\n" + "    ###    Shutdown    ###\n" + "\n");
}

TEST(Log, FirstLogBecomesTheCommonLog) {
    {
        TempLog first;
        EXPECT_EQ(V3D::Log::common(), first.log.get());
        EXPECT_EQ(V3D::Log::commonFileName(), first.path);
        V3D::Log second(first.dir + "/second.txt");
        EXPECT_EQ(V3D::Log::common(), first.log.get()) << "a later log does not take over";
        first.log.reset();
        std::remove((first.dir + "/second.txt").c_str());
    }
    // With the first log gone there is none until it is asked for; then one
    // is made on "log.txt" in the current folder.
    char folder[] = "/tmp/v3dcommonXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder), 0);
    V3D::Log* made = V3D::Log::common();
    EXPECT_EQ(V3D::Log::commonFileName(), "log.txt");
    EXPECT_EQ(readFile("log.txt").rfind("Application Log\n", 0), 0u);
    // The caller deletes the log made on demand. Its file is then removed by relative name, so
    // that comes before changing back, and rmdir needs the folder empty.
    delete made;
    std::remove("log.txt");
    ASSERT_EQ(chdir(previous), 0);
    rmdir(folder);
}

TEST(Log, UnopenableFileMakesWritesNoOps) {
    V3D::Log log("/nonexistent-folder/x/log.txt");
    log.println("lost");
    log.print("lost");
    log.printf("%s", "lost");
    log.section("lost");
    // The name is kept even though the file could not be opened.
    EXPECT_EQ(log.getFilename(), "/nonexistent-folder/x/log.txt");
}
