/*
 * Checks that WriteFileAtomically replaces a file whole or leaves it as it was. The tests save
 * into a temporary folder, force failures by a size limit, bad paths and targets of the wrong
 * kind, and then look at the contents, the mode, the file type and the error text. Counting the
 * folder's entries after a save shows whether a temporary was left behind, so a test that adds a
 * file has to adapt its count.
 */
#include "platform/win/AtomicFile.h"

#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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

    // A new file would usually get another mode, so finding 0640 after the second save shows that
    // it was taken over from the replaced file.
    chmod(path.c_str(), 0640);
    ASSERT_TRUE(win::WriteFileAtomically(path, std::string("second"), &error)) << error;
    EXPECT_EQ(readFile(path), "second");
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and keeps the permission, set-id and sticky
    // bits.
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
        // The limit holds for this block alone. The 100000 new bytes go beyond 4096, so the write
        // fails; the 10000 old bytes were written before the limit began, and the checks run after
        // it has ended.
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
    // Made after the table that names it, but before the loop tries to save over it.
    std::filesystem::create_directory(temp.path + "/folder");
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(win::WriteFileAtomically(c.path, std::string("x"), &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    EXPECT_TRUE(std::filesystem::is_directory(temp.path + "/folder"));
    // The one entry is the folder made above; none of the refused saves left anything beside it.
    EXPECT_EQ(entries(temp.path), 1u);
}

// A save never puts a regular file where a pipe, a device or a folder was:
// the target is refused by name and keeps its kind; a link to a regular file
// is followed as before, so the file changes and the link stays a link.
TEST(AtomicFile, ReplacesOnlyRegularFiles) {
    TempFolder temp;
    const std::string fifo = temp.path + "/pipe";
    const std::string folder = temp.path + "/folder";
    const std::string file = temp.path + "/file.vntl";
    // Nothing reads from this pipe, and a plain open for writing waits for a reader. A save that
    // opened its target before checking the kind would hang here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder);
    ASSERT_TRUE(win::WriteFileAtomically(file, std::string("old")));
    std::filesystem::create_symlink(fifo, temp.path + "/link-to-pipe");
    std::filesystem::create_symlink(file, temp.path + "/link-to-file");
    using Type = std::filesystem::file_type;
    // Where saves is false, the error must also say that the target is not a regular file. The
    // path new.vntl does not exist before its case, so a missing target is no reason to refuse.
    struct Case {
        const char* name;
        bool saves;
        Type after;  // of the path itself, links not followed
    } cases[] = {
        {"pipe", false, Type::fifo},
        {"folder", false, Type::directory},
        {"link-to-pipe", false, Type::symlink},
        {"link-to-file", true, Type::symlink},
        {"new.vntl", true, Type::regular},
    };
    for (const Case& c : cases) {
        const std::string path = temp.path + "/" + c.name;
        std::string error;
        EXPECT_EQ(win::WriteFileAtomically(path, std::string("new"), &error), c.saves) << c.name << ": " << error;
        if (!c.saves)
            EXPECT_NE(error.find("not a regular file"), std::string::npos) << c.name << ": " << error;
        // symlink_status looks at the path itself; status would follow the two links and report
        // the pipe and the file behind them.
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), c.after) << c.name;
    }
    // The loop saw only that the link was still a link. The pipe behind it could have been
    // replaced through that link, so it is checked on its own.
    EXPECT_EQ(std::filesystem::status(fifo).type(), Type::fifo);
    EXPECT_EQ(readFile(file), "new") << "the link's file got the contents";
    // The six are the pipe, the folder, file.vntl, the two links and new.vntl.
    EXPECT_EQ(entries(temp.path), 6u) << "no temporary file is left behind";
}

// A device the test may lose: as root, a copy of the null device in the
// test's folder (a fault would replace /dev/null itself); otherwise
// /dev/null, whose folder only root may write.
TEST(AtomicFile, ADeviceIsNeverReplaced) {
    TempFolder temp;
    std::string device = "/dev/null";
    if (geteuid() == 0) {
        device = temp.path + "/null";
        // Making a device node takes root's rights, hence the branch on the user id.
        ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
    }
    std::string error;
    EXPECT_FALSE(win::WriteFileAtomically(device, std::string("x"), &error));
    // The whole message is compared here, not a part of it, so a change of its wording has to be
    // made in this test too.
    EXPECT_EQ(error, "cannot replace " + device + ": it is a device, not a regular file");
    EXPECT_EQ(std::filesystem::symlink_status(device).type(), std::filesystem::file_type::character);
}

}  // namespace atomic_file_test
