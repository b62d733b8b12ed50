/*
 * Checks that ReadRegularFile hands back the content of an ordinary file within a byte limit, and
 * answers with a distinct result for a missing path, for something that is not a regular file and
 * for a file that is too large. The first test makes a path of each listed kind in a temporary
 * folder and reads it under a guard that notices a read that blocks, with stderr captured so that
 * the refusal message can be counted. The second pins the limit at its exact boundary.
 */
#include "platform/win/RegularFile.h"

#include "support/PathKinds.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

using namespace win;
using testing_support::PathKind;

namespace {

// A kind without a case here, such as a link to a FIFO, is expected to be refused.
RegularFileRead expectedRead(PathKind kind) {
    switch (kind) {
    case PathKind::RegularFile: return RegularFileRead::Read;
    case PathKind::Missing: return RegularFileRead::Missing;
    default: return RegularFileRead::NotRegular;
    }
}

}  // namespace

TEST(RegularFile, ReadsOnlyARegularFileAndNeverWaits) {
    testing_support::TempFolder folder;
    int n = 0;
    for (const auto& c : testing_support::kPathKinds) {
        const std::string path = folder.path + "/settings" + std::to_string(n++);
        testing_support::makePathOfKind(path, c.kind, "a=1\n");
        // Not empty at the start, so the check below proves that a refused read clears the text.
        std::string text = "left over";
        RegularFileRead read = RegularFileRead::Failed;
        testing::internal::CaptureStderr();
        const bool returned = testing_support::returnsWithoutWaiting(
            c.kind == PathKind::LinkToFifo ? path + ".fifo" : path, [&] { read = ReadRegularFile(path, 1024, &text); });
        // Read again: the refusal is reported once for the path.
        if (returned)
            ReadRegularFile(path, 1024, &text);
        const std::string logged = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(returned) << c.what;
        EXPECT_EQ(read, expectedRead(c.kind)) << c.what;
        EXPECT_EQ(text, c.read ? "a=1\n" : "") << c.what;
        const std::string line = "vantor: " + path + " is ";
        const std::size_t first = logged.find(line);
        EXPECT_EQ(first != std::string::npos, read == RegularFileRead::NotRegular) << c.what << ": " << logged;
        // Searching from one past the first match finds only a repeat.
        if (first != std::string::npos)
            EXPECT_EQ(logged.find(line, first + 1), std::string::npos) << c.what << ": " << logged;
    }
}

TEST(RegularFile, AFileOverTheLimitIsNotRead) {
    testing_support::TempFolder folder;
    const std::string path = folder.path + "/marker";
    testing_support::makePathOfKind(path, PathKind::RegularFile, std::string(1025, 'x'));
    std::string text = "left over";
    EXPECT_EQ(ReadRegularFile(path, 1024, &text), RegularFileRead::TooLarge);
    EXPECT_EQ(text, "");
    // The limit is inclusive: 1025 bytes fail at 1024 and pass at 1025.
    EXPECT_EQ(ReadRegularFile(path, 1025, &text), RegularFileRead::Read);
    EXPECT_EQ(text, std::string(1025, 'x'));
}
