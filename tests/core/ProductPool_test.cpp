#include "core/ProductPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

using VNT::ProductPool;

namespace {

bool aligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t) == 0; }

// How many blocks of the size one slab holds.
std::size_t perSlab(std::size_t size) {
    std::size_t count = 0;
    ProductPool pool;
    std::vector<void*> blocks;
    while (pool.heldSlabs(size) <= 1) {
        blocks.push_back(pool.allocate(size));
        ++count;
    }
    for (void* b : blocks)
        pool.release(b, size);
    return count - 1;
}

}  // namespace

TEST(ProductPool, BlocksAreDistinctAlignedAndKeepTheirBytes) {
    ProductPool pool;
    // Sizes at and around the granule, a part's size, the largest pooled
    // and the first from malloc.
    const std::size_t sizes[] = {0, 1, 16, 17, 240, 1144, 4095, 4096, 4097, 100000};
    for (std::size_t size : sizes) {
        std::vector<unsigned char*> blocks;
        for (int i = 0; i < 200; ++i) {
            auto* b = static_cast<unsigned char*>(pool.allocate(size));
            ASSERT_TRUE(aligned(b)) << size;
            std::memset(b, i & 0xFF, size);
            blocks.push_back(b);
        }
        // No two overlap: each still holds its own fill.
        for (std::size_t i = 0; i < blocks.size(); ++i)
            for (std::size_t k = 0; k < size; k += std::max<std::size_t>(1, size / 7))
                ASSERT_EQ(blocks[i][k], i & 0xFF) << "size " << size << " block " << i << " byte " << k;
        std::set<unsigned char*> unique(blocks.begin(), blocks.end());
        EXPECT_EQ(unique.size(), blocks.size()) << size;
        for (unsigned char* b : blocks)
            pool.release(b, size);
    }
}

TEST(ProductPool, AGivenBackBlockIsHandedOutAgainFirst) {
    ProductPool pool;
    void* a = pool.allocate(1144);
    void* b = pool.allocate(1144);
    pool.release(a, 1144);
    EXPECT_EQ(pool.allocate(1144), a);
    // Sizes that round to the same 16 bytes share blocks; others do not.
    pool.release(a, 1144);
    EXPECT_EQ(pool.allocate(1137), a);
    pool.release(a, 1137);
    void* other = pool.allocate(1160);
    EXPECT_NE(other, a);
    pool.release(other, 1160);
    pool.release(b, 1144);
}

TEST(ProductPool, EmptySlabsGoBackButOne) {
    ProductPool pool;
    const std::size_t size = 1144;
    const std::size_t n = perSlab(size);
    ASSERT_GT(n, 10u);
    EXPECT_EQ(pool.heldSlabs(size), 0u);
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < 5 * n; ++i)
        blocks.push_back(pool.allocate(size));
    EXPECT_EQ(pool.heldSlabs(size), 5u);
    EXPECT_EQ(pool.heldSlabs(size + 16), 0u);
    // Freeing one block of every slab keeps them all.
    for (std::size_t s = 0; s < 5; ++s)
        pool.release(blocks[s * n], size);
    EXPECT_EQ(pool.heldSlabs(size), 5u);
    // Emptying four of them leaves one empty slab and the partly used one.
    for (std::size_t i = 0; i < 4 * n; ++i)
        if (i % n != 0)
            pool.release(blocks[i], size);
    EXPECT_EQ(pool.heldSlabs(size), 2u);
    for (std::size_t i = 4 * n + 1; i < 5 * n; ++i)
        pool.release(blocks[i], size);
    EXPECT_EQ(pool.heldSlabs(size), 1u);
    // The kept slab serves the next blocks.
    void* again = pool.allocate(size);
    EXPECT_EQ(pool.heldSlabs(size), 1u);
    pool.release(again, size);
    EXPECT_EQ(pool.heldSlabs(100000), 0u);
}

TEST(ProductPool, ThreadsAllocateAndGiveBackTogether) {
    ProductPool pool;
    // Each thread frees blocks another thread made.
    std::vector<std::vector<void*>> made(4);
    for (auto& list : made)
        for (int i = 0; i < 3000; ++i)
            list.push_back(pool.allocate(1144));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&pool, &made, t] {
            for (void* b : made[(t + 1) % 4])
                pool.release(b, 1144);
            std::vector<void*> mine;
            for (int i = 0; i < 3000; ++i) {
                mine.push_back(pool.allocate(1144 - 16 * (i % 3)));
                std::memset(mine.back(), t, 64);
            }
            for (std::size_t i = 0; i < mine.size(); ++i) {
                EXPECT_EQ(*static_cast<unsigned char*>(mine[i]), t);
                pool.release(mine[i], 1144 - 16 * (i % 3));
            }
        });
    for (auto& thread : threads)
        thread.join();
    for (std::size_t size : {1144u, 1128u, 1112u})
        EXPECT_EQ(pool.heldSlabs(size), 1u) << size;
}
