/*
 * Checks file queries, whole-file reading and folder creation against real files in a temporary
 * folder. Tables of names run through the functions under test, and the standard filesystem
 * library confirms which folders were made. Relative names need a change of the process-wide
 * working folder, which a scope guard undoes.
 */
#include "V3D/FileUtil.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

using testing_support::TempFolder;

namespace {

// The temporary stream is destroyed at the end of the statement, so the bytes are flushed and the
// file closed before the caller reads it.
void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(FileUtil, ExistenceLengthAndContents) {
    TempFolder temp;
    writeFile(temp.path + "/hello.txt", "hello");
    // The explicit length keeps the zero byte and what follows; the file has 5 bytes, yet reading
    // it is expected to give only "ab".
    writeFile(temp.path + "/zero.bin", std::string("ab\0cd", 5));
    writeFile(temp.path + "/empty", "");
    struct Case {
        std::string name;
        bool exists;
        std::int64_t length;  // -2: whatever the folder's size is
        std::string contents;
    };
    // An empty name counts as existing but has length -1, the same length a missing file reports.
    const Case cases[] = {
        {"", true, -1, ""},
        {temp.path + "/missing", false, -1, ""},
        {temp.path + "/hello.txt", true, 5, "hello"},
        {temp.path + "/zero.bin", true, 5, "ab"},
        {temp.path + "/empty", true, 0, ""},
        {temp.path, true, -2, ""},
        {temp.path + "/hello.txt/below", false, -1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(V3D::fileExists(c.name), c.exists) << c.name;
        if (c.length != -2) {
            EXPECT_EQ(V3D::fileLength(c.name), c.length) << c.name;
        }
        EXPECT_EQ(V3D::readWholeFile(c.name), c.contents) << c.name;
    }
}

TEST(FileUtil, ReadsLargeFilesWhole) {
    TempFolder temp;
    std::string text(200000, 'x');
    // A marker letter every 1000 bytes makes lost or misplaced blocks show up; at 1000 it is 'a' +
    // 12, 'm'.
    for (std::size_t i = 0; i < text.size(); i += 1000)
        text[i] = char('a' + i % 26);
    writeFile(temp.path + "/large", text);
    EXPECT_EQ(V3D::fileLength(temp.path + "/large"), 200000);
    EXPECT_EQ(V3D::readWholeFile(temp.path + "/large"), text);
}

class WorkingFolder {
public:
    // The old folder is saved in the initialiser, before the body changes it.
    explicit WorkingFolder(const std::string& path) : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~WorkingFolder() { std::filesystem::current_path(previous); }

private:
    std::filesystem::path previous;
};

TEST(FileUtil, CreatesFoldersWithTheirParents) {
    TempFolder temp;
    writeFile(temp.path + "/file", "x");
    struct Case {
        std::string name;  // made below the temporary folder
        std::string made;  // the folder that must exist afterwards
        bool result;
    };
    // The cases share one folder and run in order: the second relies on the first having made
    // /a/b/c.
    const Case cases[] = {
        {"/a/b/c", "/a/b/c", true},
        {"/a/b/c/", "/a/b/c", true},     // already there
        {"/a/b2", "/a/b2", true},        // beside an existing folder
        {"/x\\y\\z\\", "/x/y/z", true},  // the other separator
        {"/release.2/sub", "/release.2/sub", true},
        {"//double//sep", "/double/sep", true},
        {"/file/sub", "", false},  // a file is in the way
    };
    for (const Case& c : cases) {
        EXPECT_EQ(V3D::createDirectory(temp.path + c.name), c.result) << c.name;
        if (!c.made.empty()) {
            EXPECT_TRUE(std::filesystem::is_directory(temp.path + c.made)) << c.name;
        }
    }
    EXPECT_TRUE(V3D::createDirectory(""));

    // Declared after temp and so destroyed before it, which moves the process out of the folder
    // first.
    WorkingFolder here(temp.path);
    EXPECT_TRUE(V3D::createDirectory("relative/one"));
    EXPECT_TRUE(std::filesystem::is_directory(temp.path + "/relative/one"));
}

}  // namespace
