/*
 * Tests the block pool through a replaceable runtime that counts allocations and frees and can be
 * told to fail. Small requests come from a fixed tiny heap; others reuse blocks from a medium or a
 * large pool before going to the runtime. Freed blocks return to the tiny heap, enter one of the
 * pools, or go back to the runtime, depending on origin, size and free slots. The tests follow
 * blocks by address and read the counters, which the fixture resets once the pool has made its
 * tiny heap.
 */
#include "V3D/BlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The C runtime as the pool sees it, counting calls and failing on demand.
struct RuntimeCounter {
    int allocations = 0;
    int frees = 0;
    // The number of coming allocations that return null; each failure lowers it by one and is not
    // counted as an allocation.
    int failNext = 0;
};
RuntimeCounter runtime;

void* countingAlloc(std::size_t bytes) {
    if (runtime.failNext > 0) {
        --runtime.failNext;
        return nullptr;
    }
    ++runtime.allocations;
    return std::malloc(bytes);
}

void countingFree(void* block) {
    // Freeing null is allowed and does nothing, so it is left out of the count.
    if (block != nullptr)
        ++runtime.frees;
    std::free(block);
}

class BlockPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This first reset clears a failure request left by an earlier test, which would otherwise
        // hit the construction of the pool. When a test calls SetUp again, the second reset also
        // drops the frees made by destroying the old pool.
        runtime = RuntimeCounter();
        pool = std::make_unique<V3D::BlockPool>(countingAlloc, countingFree);
        runtime = RuntimeCounter();  // the tiny heap is not counted
    }

    std::unique_ptr<V3D::BlockPool> pool;
};

}  // namespace

TEST_F(BlockPoolTest, TinyHeapServesTheFirst64000SmallRequests) {
    std::vector<void*> blocks;
    for (int i = 0; i < V3D::BlockPool::tinyBlockCount; ++i) {
        // The sizes run through 1 to 128, and each takes a whole tiny block whatever its size.
        const std::size_t bytes = 1 + std::size_t(i) % 128;
        void* block = pool->malloc(bytes);
        ASSERT_TRUE(pool->inTinyHeap(block)) << "request " << i;
        blocks.push_back(block);
    }
    // The stack hands out the highest address first, then downwards.
    EXPECT_TRUE(std::greater<void*>()(blocks[0], blocks[1]));
    EXPECT_EQ(static_cast<char*>(blocks[0]) - static_cast<char*>(blocks[1]), 128);
    EXPECT_EQ(pool->tinyFreeCount(), 0);
    EXPECT_EQ(runtime.allocations, 0);

    // With the tiny heap used up, even 16 bytes come from the runtime, and the block has exactly
    // the requested capacity instead of 128.
    void* extra = pool->malloc(16);
    EXPECT_FALSE(pool->inTinyHeap(extra));
    EXPECT_EQ(runtime.allocations, 1);
    EXPECT_EQ(pool->capacity(extra), 16u);
    pool->free(extra);
    EXPECT_EQ(pool->mediumCount(), 1) << "a freed small block goes to the medium pool";

    for (void* block : blocks)
        pool->free(block);
    EXPECT_EQ(pool->tinyFreeCount(), V3D::BlockPool::tinyBlockCount);
}

TEST_F(BlockPoolTest, FreedBlockIsReusedWithItsFirstCapacity) {
    void* block = pool->malloc(300);
    std::memset(block, 7, 300);
    pool->free(block);
    // The request for 200 gets the pooled block of 300, which keeps its full capacity. Later
    // growth up to 300 therefore needs no move.
    void* again = pool->malloc(200);
    EXPECT_EQ(again, block);
    EXPECT_EQ(pool->capacity(again), 300u);
    EXPECT_EQ(pool->realloc(again, 290), again) << "a block never shrinks";
    EXPECT_EQ(pool->realloc(again, 300), again);
    pool->free(again);
}

TEST_F(BlockPoolTest, SizeDecidesThePool) {
    struct Case {
        std::size_t freed;
        int medium, large, runtimeFrees;
    };
    // The cases sit on the limits: up to 1024 bytes go to the medium pool, up to 4096 to the large
    // pool, and bigger blocks straight back to the runtime.
    const Case cases[] = {
        {1, 1, 0, 0},    {129, 1, 0, 0},  {1024, 1, 0, 0}, {1025, 0, 1, 0},
        {4096, 0, 1, 0}, {4097, 0, 0, 1}, {5000, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh pool with zero counters, since blocks pooled by the case before
        // would change both.
        SetUp();
        // Blocks above 128 bytes, or from a full tiny heap, carry a header.
        void* block = c.freed <= 128 ? nullptr : pool->malloc(c.freed);
        if (block == nullptr) {
            // A block of 1 byte would return to the tiny heap when freed. Emptying that heap first
            // forces the request to the runtime, so that its block can enter the medium pool.
            while (pool->tinyFreeCount() > 0)
                pool->malloc(1);  // the tiny heap is the pool's own; no leak
            block = pool->malloc(c.freed);
        }
        pool->free(block);
        EXPECT_EQ(pool->mediumCount(), c.medium) << c.freed;
        EXPECT_EQ(pool->largeCount(), c.large) << c.freed;
        EXPECT_EQ(runtime.frees, c.runtimeFrees) << c.freed;
    }
}

TEST_F(BlockPoolTest, RequestsSearchOnlyTheirOwnPool) {
    void* medium = pool->malloc(1024);
    void* large = pool->malloc(1025);
    pool->free(medium);
    pool->free(large);

    void* fromLarge = pool->malloc(1025);
    EXPECT_EQ(fromLarge, large);
    // The large pool is empty again, and the pooled medium block is one byte too small for this
    // request.
    void* notFromMedium = pool->malloc(1025);
    EXPECT_NE(notFromMedium, medium) << "1,025 bytes come only from the large pool";
    void* fromMedium = pool->malloc(1024);
    EXPECT_EQ(fromMedium, medium);
    // A large block is never handed out for a medium request.
    pool->free(fromLarge);
    // The large pool holds a block of 1025 bytes that would fit, but a request for 500 looks in
    // the medium pool, which is empty.
    void* small = pool->malloc(500);
    EXPECT_NE(small, fromLarge);
    for (void* b : {notFromMedium, fromMedium, small})
        pool->free(b);
}

TEST_F(BlockPoolTest, ReuseTakesTheFirstFitFromTheEnd) {
    // All four sizes exceed 128, so the blocks bypass the tiny heap and enter the medium pool in
    // the order they are freed.
    void* a = pool->malloc(300);
    void* b = pool->malloc(150);
    void* c = pool->malloc(200);
    void* d = pool->malloc(160);
    for (void* block : {a, b, c, d})
        pool->free(block);
    // Entries [a 300, b 150, c 200, d 160]: 180 fits c first from the end; the
    // last entry d moves into c's slot.
    EXPECT_EQ(pool->malloc(180), c);
    // Entries [a, b, d]: 155 fits d.
    EXPECT_EQ(pool->malloc(155), d);
    // Entries [a, b]: 140 fits b.
    EXPECT_EQ(pool->malloc(140), b);
    // Only a is left, and its 300 bytes are handed out for 140: a fit needs enough room, not a
    // close match.
    EXPECT_EQ(pool->malloc(140), a);
    EXPECT_EQ(pool->mediumCount(), 0);
    for (void* block : {a, b, c, d})
        pool->free(block);
}

TEST_F(BlockPoolTest, FullMediumPoolReturnsBlocksToTheRuntime) {
    std::vector<void*> blocks;
    // All blocks are taken before the first is freed, since alternating the two would reuse one
    // block and never fill the pool. The one block beyond the slots goes back to the runtime.
    for (int i = 0; i < V3D::BlockPool::poolSlots + 1; ++i)
        blocks.push_back(pool->malloc(512));
    for (void* block : blocks)
        pool->free(block);
    EXPECT_EQ(pool->mediumCount(), V3D::BlockPool::poolSlots);
    EXPECT_EQ(runtime.frees, 1);
}

TEST_F(BlockPoolTest, GrowingATinyBlock) {
    char* tiny = static_cast<char*>(pool->malloc(64));
    ASSERT_TRUE(pool->inTinyHeap(tiny));
    EXPECT_EQ(pool->capacity(tiny), 128u);
    // Writing all 128 bytes, not just the 64 requested, lets the copy below show that growing
    // moves the whole capacity.
    for (int i = 0; i < 128; ++i)
        tiny[i] = static_cast<char>(i);
    EXPECT_EQ(pool->realloc(tiny, 100), tiny);
    const int freeBefore = pool->tinyFreeCount();

    char* grown = static_cast<char*>(pool->realloc(tiny, 200));
    ASSERT_NE(grown, tiny);
    EXPECT_FALSE(pool->inTinyHeap(grown));
    EXPECT_EQ(pool->capacity(grown), 200u);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(grown[i], static_cast<char>(i)) << i;
    EXPECT_EQ(pool->tinyFreeCount(), freeBefore + 1) << "the tiny block went back";
    pool->free(grown);
}

TEST_F(BlockPoolTest, GrowingALargerBlockCopiesItsWholeCapacity) {
    EXPECT_NE(pool->realloc(nullptr, 10), nullptr) << "null grows like malloc";
    char* block = static_cast<char*>(pool->malloc(3000));
    for (int i = 0; i < 3000; ++i)
        block[i] = static_cast<char>(i * 7);
    // At 3000 bytes the old block is within the large pool's limit, so it is kept there after the
    // copy instead of being freed.
    char* grown = static_cast<char*>(pool->realloc(block, 9000));
    ASSERT_NE(grown, block);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(grown[i], static_cast<char>(i * 7)) << i;
    EXPECT_EQ(pool->largeCount(), 1) << "the old block is pooled";
    pool->free(grown);
}

TEST_F(BlockPoolTest, RuntimeFailureFlushesThePoolsAndRetriesOnce) {
    void* medium = pool->malloc(600);
    void* large = pool->malloc(3000);
    pool->free(medium);
    pool->free(large);
    ASSERT_EQ(pool->mediumCount() + pool->largeCount(), 2);

    // The first attempt fails, the two pooled blocks are released to the runtime, and the second
    // attempt succeeds.
    runtime.failNext = 1;
    void* block = pool->malloc(10000);
    ASSERT_NE(block, nullptr) << "the retry succeeds";
    EXPECT_EQ(pool->mediumCount(), 0);
    EXPECT_EQ(pool->largeCount(), 0);
    EXPECT_EQ(runtime.frees, 2);
    pool->free(block);

    // Two failures use up both the attempt and its retry, so the caller gets null.
    runtime.failNext = 2;
    EXPECT_EQ(pool->malloc(10000), nullptr);
    runtime.failNext = 2;
    // The inner request is served by the tiny heap and leaves the failure count alone, so both
    // failures fall on the growth to 500.
    EXPECT_EQ(pool->realloc(pool->malloc(10), 500), nullptr) << "growing fails cleanly";
}

TEST_F(BlockPoolTest, BlocksAreAlignedLikeTheRuntimesOwn) {
    // The sizes cover tiny blocks, whose spacing must keep the alignment, and blocks with a
    // header, which must not shift the data off a multiple of 16.
    for (std::size_t bytes : {1u, 128u, 129u, 1000u, 5000u}) {
        void* block = pool->malloc(bytes);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u) << bytes;
        pool->free(block);
    }
}
