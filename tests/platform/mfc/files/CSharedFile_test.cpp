/*
 * Stores a string through an archive into a CSharedFile, detaches its global block and reads the
 * string back through a second file set on that block.
 */
#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/files/CSharedFile.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace win;

TEST(CSharedFile, HandsItsBytesOverInAGlobalBlock) {
    CSharedFile out(GMEM_MOVEABLE, 16);
    {
        // The 37 characters do not fit the initial 16 bytes, so the block must grow. The archive's
        // scope closes before GetLength, so its buffered bytes have reached the file.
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
