/*
 * Checks a CMemFile laid over a caller's array: writes land in the array itself, a read at the end
 * returns 0, and a write past the end throws and leaves the length unchanged.
 */
#include "platform/mfc/base/CException.h"
#include "platform/mfc/files/CMemFile.h"

#include <gtest/gtest.h>

using namespace win;

TEST(CMemFile, AFixedBufferDoesNotGrow) {
    BYTE buffer[4] = {1, 2, 3, 4};
    CMemFile file(buffer, sizeof buffer);
    EXPECT_EQ(file.GetLength(), 4u);
    file.Seek(2, CFile::begin);
    BYTE two[2];
    EXPECT_EQ(file.Read(two, 2), 2u);
    EXPECT_EQ(file.Read(two, 2), 0u);
    file.SeekToBegin();
    file.Write("ab", 2);
    EXPECT_EQ(buffer[0], 'a');
    file.SeekToEnd();
    try {
        file.Write("c", 1);
        FAIL() << "no exception";
    } catch (CMemoryException* e) {
        e->Delete();
    }
    EXPECT_EQ(file.GetLength(), 4u);
}
