/*
 * Creates crash reporters with different flags, names and folders, and checks the path they
 * choose, the dump they write and the handler they install. No crash is raised: writeDump() is
 * called directly and answers 1 for success and 0 for failure. The path is fixed by the
 * constructor's arguments, so the tests can build it themselves and inspect the file.
 */
#include "studio/frame/CrashReporter.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace VNT {
namespace {

TEST(CrashReporter, DumpNamesTurnColonsIntoDots) {
    const struct {
        const char* folder;
        const char* version;
        const char* path;
    } cases[] = {
        {"/logs", "0.1.0.0", "/logs/log_1a2b3 0.1.0.0.dmp"},
        {"/logs/", "1:2:3", "/logs/log_1a2b3 1.2.3.dmp"},
        {"/logs\\", "", "/logs/log_1a2b3 .dmp"},
    };
    for (const auto& c : cases) {
        // The path is the folder, one slash, the name, a blank, the version and ".dmp". A slash or
        // backslash already ending the folder is not doubled, and an empty version still leaves
        // its blank: "log_1a2b3 .dmp".
        CrashReporter reporter(CrashReporter::kWriteDump | CrashReporter::kSilent, "log_1a2b3", c.version, c.folder);
        EXPECT_EQ(reporter.dumpPath(), c.path);
    }
    // Texts longer than their fields are cut.
    CrashReporter longer(CrashReporter::kWriteDump, std::string(300, 'n'), std::string(300, 'v'), "/f");
    // The capacity includes the terminator, so 300 characters shrink to one less than the
    // capacity.
    EXPECT_EQ(std::string(longer.getApplicationName()).size(), CrashReporter::kNameCapacity - 1);
    EXPECT_EQ(std::string(longer.getVersion()).size(), CrashReporter::kVersionCapacity - 1);
}

TEST(CrashReporter, WritesOwnerOnlyDumpsThatReplaceOlderOnesWhole) {
    testing_support::TempFolder temp;
    // Neither "made" nor "logs" exists yet, so writing the dump has to create both levels.
    const std::string folder = temp.path + "/made/logs";
    CrashReporter reporter(CrashReporter::kWriteDump | CrashReporter::kSilent, "log_00abc", "0.1:2", folder);
    ASSERT_EQ(reporter.writeDump(), 1);
    const std::string path = folder + "/log_00abc 0.1.2.dmp";
    // 4 MiB of X stands in for an older, longer dump. Overwriting only its beginning would leave
    // some of them behind for the search below to find.
    std::ofstream(path) << std::string(4 << 20, 'X');
    ASSERT_EQ(reporter.writeDump(), 1);
    const std::string dump = testing_support::readBytes(path);
    EXPECT_EQ(dump.rfind("VANTOR CRASH DUMP 1\n", 0), 0u);
    EXPECT_EQ(dump.find("XXXXXXXX"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Without the dump flag nothing is written, and that counts as done.
    CrashReporter none(CrashReporter::kSilent, "log_00abd", "1", folder);
    EXPECT_EQ(none.writeDump(), 1);
    EXPECT_FALSE(std::ifstream(folder + "/log_00abd 1.dmp").good());
    // A folder that cannot be made fails the dump.
    CrashReporter blocked(CrashReporter::kWriteDump, "log_00abe", "1", path + "/inside");
    EXPECT_EQ(blocked.writeDump(), 0);
}

TEST(CrashReporter, InstallsTheHandlerAndTakesItAwayAgain) {
    testing_support::TempFolder temp;
    {
        CrashReporter reporter(CrashReporter::kWriteDump | CrashReporter::kSilent, "log_00abc", "1", temp.path);
        ASSERT_TRUE(reporter.install());
        EXPECT_TRUE(reporter.lockExceptionFilter());
    }
    // A later reporter installs afresh.
    CrashReporter again(CrashReporter::kWriteDump | CrashReporter::kSilent, "log_00abd", "1", temp.path);
    EXPECT_TRUE(again.install());
}

}  // namespace
}  // namespace VNT
