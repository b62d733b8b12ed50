/*
 * Checks a writer that takes a file in pieces and puts them in place on commit. Every test has its
 * own temporary folder, and most judge a save from outside: they read the target back and count
 * the folder's entries, where one too many means a temporary was left over. The later tests follow
 * symbolic links and clean up after processes that have ended. The last one saves through
 * WriteFileAtomically, not through the writer itself.
 */
#include "platform/win/AtomicFileWriter.h"

#include "platform/win/AtomicFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

using testing_support::TempFolder;

namespace {

// A file that cannot be opened reads as an empty string, so a missing target shows up as a failed
// comparison and not as an exception.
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
    // The stream is an unnamed object, so the file is written and closed at the end of this
    // statement, before the writer looks at it.
    std::ofstream(path) << "old";
    {
        win::AtomicFileWriter writer(path);
        // Started means that a save is pending: false before the first append, true between the
        // pieces, and false again after the commit.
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
        // The two entries are the old file and the temporary, which lies in the target's own
        // folder from the first append on.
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
    // Commit comes here without an append before it and without an error string, and still has to
    // return false.
    EXPECT_FALSE(unnamed.commit());
}

}  // namespace

namespace {

// A save through a symbolic link (a settings file kept in another folder)
// changes the linked file and keeps the link, also through a chain of
// relative links and for a link that points at no file yet.
TEST(AtomicFileWriter, SavingThroughALinkReplacesTheLinkedFile) {
    TempFolder temp;
    std::filesystem::create_directory(temp.path + "/kept");
    const std::string real = temp.path + "/kept/place.vnt";
    std::ofstream(real) << "old";
    // A relative link counts from the folder that holds it, not from the working directory:
    // place.vnt leads to middle, and middle to kept/place.vnt.
    std::filesystem::create_symlink("kept/place.vnt", temp.path + "/middle");
    std::filesystem::create_symlink("middle", temp.path + "/place.vnt");
    std::filesystem::create_symlink(temp.path + "/kept/fresh.vnt", temp.path + "/fresh.vnt");
    const struct {
        std::string link;
        std::string target;
    } cases[] = {{temp.path + "/place.vnt", real}, {temp.path + "/fresh.vnt", temp.path + "/kept/fresh.vnt"}};
    for (const auto& c : cases) {
        win::AtomicFileWriter writer(c.link);
        ASSERT_TRUE(writer.append("new", 3)) << c.link;
        std::string error;
        ASSERT_TRUE(writer.commit(&error)) << c.link << ": " << error;
        EXPECT_TRUE(std::filesystem::is_symlink(c.link)) << c.link;
        EXPECT_EQ(readFile(c.target), "new") << c.link;
    }
    // These are place.vnt and fresh.vnt; the second was made by its own save, and no temporary
    // remains beside them.
    EXPECT_EQ(entriesIn(temp.path + "/kept"), 2);
}

TEST(AtomicFileWriter, ALinkLoopIsAnError) {
    TempFolder temp;
    std::filesystem::create_symlink("b", temp.path + "/a");
    std::filesystem::create_symlink("a", temp.path + "/b");
    win::AtomicFileWriter writer(temp.path + "/a");
    std::string error;
    // Following a leads to b and back to a, so no file is reached. The first append already
    // reports this, before any commit.
    EXPECT_FALSE(writer.append("x", 1, &error));
    EXPECT_NE(error.find("resolve"), std::string::npos) << error;
}

// A process killed during a save leaves its temporary behind; the next save
// of the same file removes it, but not the temporary of a live process, of
// another file, or a name this writer never makes.
TEST(AtomicFileWriter, ASaveRemovesTheTemporariesOfDeadProcesses) {
    TempFolder temp;
    const std::string path = temp.path + "/place.vnt";
    // A child that has ended gives a number that was a real process but runs no more. It must be
    // waited for first: until then it stays a zombie, and its number still exists.
    const pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    ASSERT_GT(dead, 0);
    int status = 0;
    waitpid(dead, &status, 0);
    // Only the first name may go. Each of the others differs from it in one main point: the live
    // one in its process number, otherFile in the target's name, and foreign in having no number
    // where one belongs.
    const std::string deadTemporary = path + ".tmp-" + std::to_string(dead) + "-a1B2c3";
    const std::string liveTemporary = path + ".tmp-" + std::to_string(getpid()) + "-d4E5f6";
    const std::string otherFile = temp.path + "/other.vnt.tmp-" + std::to_string(dead) + "-g7H8i9";
    const std::string foreign = path + ".tmp-notapid-j1K2l3";
    for (const std::string& name : {deadTemporary, liveTemporary, otherFile, foreign})
        std::ofstream(name) << "partial";
    ASSERT_TRUE(win::WriteFileAtomically(path, std::string("saved")));
    EXPECT_EQ(readFile(path), "saved");
    EXPECT_FALSE(std::filesystem::exists(deadTemporary));
    for (const std::string& name : {liveTemporary, otherFile, foreign})
        EXPECT_TRUE(std::filesystem::exists(name)) << name;
}

}  // namespace
