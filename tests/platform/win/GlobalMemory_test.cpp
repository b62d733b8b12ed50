/*
 * Takes one memory block through allocation, nested locks and release, and then checks how the
 * freed handle is answered.
 */
#include "platform/win/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace win;

TEST(GlobalMemory, BlocksLockUnlockAndFreeOnce) {
    HGLOBAL block = GlobalAlloc(GHND, 8);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 8u);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[7], 0) << "GMEM_ZEROINIT";
    // Four bytes, so that the closing zero is copied too.
    std::memcpy(bytes, "abc", 4);
    EXPECT_EQ(GlobalLock(block), bytes) << "the memory stays where it is";
    EXPECT_TRUE(GlobalUnlock(block)) << "still locked once";
    // The result tells whether the block is still locked, not whether the call worked: after two
    // locks the first unlock leaves one and the second none.
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block)) << "not locked at all";
    EXPECT_EQ(GlobalFree(block), nullptr);
    // Null means that the block was freed; getting the handle back means that it was not.
    EXPECT_EQ(GlobalFree(block), block);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalLock(block), nullptr);
}
