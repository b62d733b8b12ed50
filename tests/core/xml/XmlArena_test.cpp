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

// Rewinding to a mark gives back everything allocated after it: allocations
// that fit in the mark's block reuse the same memory, blocks opened since
// the mark go but for the newest, and what stood before the mark is kept.
TEST(XmlArena, RewindGivesBackWhatFollowedTheMark) {
    const struct {
        std::size_t smallBefore;  // 1000-byte allocations before the mark
        std::size_t smallAfter;   // and after it, each round
        bool large;               // one allocation with a block of its own after them
    } cases[] = {
        {0, 3, false}, {3, 3, true}, {3, 200, false}, {3, 200, true}, {0, 200, true},
    };
    for (const auto& c : cases) {
        XmlArena arena;
        std::vector<char*> before;
        for (std::size_t i = 0; i < c.smallBefore; ++i) {
            before.push_back(static_cast<char*>(arena.allocate(1000, 8)));
            before.back()[0] = static_cast<char>(i + 1);
        }
        const std::size_t heldAtMark = arena.heldBlocks();
        char* first = nullptr;
        for (int round = 0; round < 4; ++round) {
            const XmlArena::Mark mark = arena.mark();
            char* at = static_cast<char*>(arena.allocate(1000, 8));
            at[0] = 'x';
            for (std::size_t i = 1; i < c.smallAfter; ++i)
                static_cast<char*>(arena.allocate(1000, 8))[0] = 'y';
            if (c.large)
                static_cast<char*>(arena.allocate(1 << 20))[0] = 'z';
            arena.rewind(mark);
            EXPECT_LE(arena.heldBlocks(), heldAtMark + 1) << c.smallAfter;
            const bool fits = c.smallBefore + c.smallAfter < 60;
            if (round == 0) {
                first = at;
            } else if (fits) {
                EXPECT_EQ(first, at) << "the memory after the mark is used again";
            }
        }
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(static_cast<char>(i + 1), before[i][0]);
        // What stood before the mark is released as before.
        for (char* p : before)
            arena.release(p);
        EXPECT_LE(arena.heldBlocks(), 1u);
    }
}
