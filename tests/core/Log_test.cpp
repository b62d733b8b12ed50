/*
 * Checks the layout of a log file line by line, its behaviour when the file can't be opened, and
 * the timestamp. A Log writes an opening entry when it is built and a closing one when it is
 * destroyed, so the first test puts it in an inner block and reads the whole file afterwards.
 */
#include "core/Log.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

using testing_support::readLines;
using testing_support::TempFolder;

TEST(Log, FirstEntryAndLastLines) {
    TempFolder temp;
    const std::string path = temp.path + "/log_test.txt";
    {
        VNT::Log log(path, "main");
        EXPECT_EQ(log.getPath(), path);
        EXPECT_EQ(log.getName(), "main");
        EXPECT_EQ(log.getSeverity(), 0);
        // Each entry is on disk at once.
        log.writeEntry(VNT::Log::Info, "started");
        // Read while the log is still open: the opening entry and "started" make two lines.
        EXPECT_EQ(readLines(path).size(), 2u);
        log.writeEntry(VNT::Log::Warning, "slow");
        log.writeEntry(VNT::Log::Error, "broken");
        // Severity 7 gets no level column, so its text follows the time directly, where Info has
        // blanks.
        log.writeEntry(7, "no level field");
    }
    const std::vector<std::string> lines = readLines(path);
    // One opening entry, four written ones and "End Log" make six.
    ASSERT_EQ(lines.size(), 6u);
    const std::string date = "\\d{2}\\.\\d{2}\\.\\d{4} ", time = "\\d{2}:\\d{2}:\\d{2}\\.\\d{3} ";
    const std::string patterns[] = {
        date + time + "Log \"main\"", time + "          started", time + " Warning: slow",
        time + " Error:   broken",    time + "no level field",    date + time + "End Log",
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(patterns[i]))) << lines[i];
}

TEST(Log, AFileThatCannotBeOpenedLosesItsEntries) {
    TempFolder temp;
    {
        VNT::Log log(temp.path + "/missing/folder/log.txt", "lost");
        log.writeEntry(VNT::Log::Error, "nowhere");
    }
    EXPECT_FALSE(std::filesystem::exists(temp.path + "/missing"));
}

TEST(Log, TimestampWithAndWithoutDate) {
    std::ostringstream withDate, without;
    VNT::Log::writeTimestamp(withDate, true);
    VNT::Log::writeTimestamp(without, false);
    EXPECT_TRUE(std::regex_match(withDate.str(), std::regex("\\d{2}\\.\\d{2}\\.\\d{4} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} ")))
        << withDate.str();
    EXPECT_TRUE(std::regex_match(without.str(), std::regex("\\d{2}:\\d{2}:\\d{2}\\.\\d{3} "))) << without.str();
}
