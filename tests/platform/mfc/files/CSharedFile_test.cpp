#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/files/CFileException.h"
#include "platform/mfc/files/CSharedFile.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace win;

TEST(CSharedFile, HandsItsBytesOverInAGlobalBlock) {
    CSharedFile out(GMEM_MOVEABLE, 16);
    {
        CArchive ar(&out, CArchive::store);
        ar << CString("a clipboard text that grows the block");
    }
    const std::uint64_t written = out.GetLength();
    HGLOBAL block = out.Detach();
    ASSERT_NE(block, nullptr);
    EXPECT_GE(GlobalSize(block), written);
    EXPECT_EQ(out.GetLength(), 0u);

    CSharedFile in;
    in.SetHandle(block, FALSE);
    CString back;
    {
        CArchive ar(&in, CArchive::load);
        ar >> back;
    }
    EXPECT_EQ(back, "a clipboard text that grows the block");
    in.Close();
    // The block given with SetHandle stays its owner's.
    EXPECT_NE(GlobalLock(block), nullptr);
    GlobalUnlock(block);
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalFree(block), block) << "a freed handle is refused";
    EXPECT_EQ(GlobalLock(block), nullptr);
}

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
        e->Delete();
    }
}
