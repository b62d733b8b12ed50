#include "core/xml/XmlArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace VNT;

// A block goes back once every allocation made in it is released, unless
// new allocations still go to it; a large allocation has a block of its own.
TEST(XmlArena, BlocksGoBackWhenAllTheirAllocationsAre) {
    XmlArena arena;
    std::vector<void*> first;
    while (first.empty() || arena.heldBlocks() == 1)
        first.push_back(arena.allocate(1000, 8));
    // The last allocation opened the second block.
    void* opener = first.back();
    first.pop_back();
    ASSERT_EQ(2u, arena.heldBlocks());
    for (void* p : first)
        EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(p) % 8);
    for (void* p : first)
        arena.release(p);
    EXPECT_EQ(1u, arena.heldBlocks());
    // The block in use stays while new allocations go to it.
    arena.release(opener);
    EXPECT_EQ(1u, arena.heldBlocks());
    void* large = arena.allocate(1 << 20);
    EXPECT_EQ(2u, arena.heldBlocks());
    arena.release(large);
    EXPECT_EQ(1u, arena.heldBlocks());
    // Addresses of no allocation, and a second release, change nothing.
    int outside = 0;
    arena.release(&outside);
    arena.release(large);
    EXPECT_EQ(1u, arena.heldBlocks());
}
