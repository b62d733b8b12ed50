/*
 * Checks that content written under modeCreate replaces the old file on Close but not after Abort,
 * and that opening a missing file for reading throws a CFileException whose cause is fileNotFound.
 */
#include "platform/mfc/files/CFile.h"
#include "platform/mfc/files/CFileException.h"

#include <gtest/gtest.h>

#include <string>

using namespace win;

TEST(CFile, ReplacesTheFileWholeOnClose) {
    const std::string path = ::testing::TempDir() + "cfile_replace.bin";
    {
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        f.Write("old", 3);
        f.Close();
    }
    {
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        f.Write("new!", 4);
        f.Abort();
    }
    CFile f(path.c_str(), CFile::modeRead);
    char bytes[8] = {};
    EXPECT_EQ(f.Read(bytes, sizeof bytes), 3u) << "an aborted replacement leaves the old file";
    EXPECT_STREQ(bytes, "old");
    f.Close();
    try {
        CFile missing((path + ".missing").c_str(), CFile::modeRead);
        FAIL() << "no exception";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        // MFC exceptions are caught by pointer, and the handler that ends one frees it with
        // Delete.
        e->Delete();
    }
}
