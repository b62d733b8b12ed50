#include "physics/kernel/BodyPool.h"

#include "physics/kernel/Body.h"
#include "physics/kernel/SimBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace VNT;

// Blocks asked for one after another lie one block apart (so a pile's
// bodies are side by side), and a released block is the next one handed
// out. (A size no body has, so that no other test's blocks wait in its list.)
TEST(BodyPool, BlocksMadeTogetherLieSideBySide) {
    constexpr std::size_t kSize = 470, kBlock = 480;
    std::vector<void*> blocks;
    for (int i = 0; i < 300; ++i)
        blocks.push_back(BodyPool::allocate(kSize));
    int adjacent = 0;
    for (int i = 1; i < 300; ++i)
        adjacent +=
            static_cast<char*>(blocks[i]) - static_cast<char*>(blocks[i - 1]) == static_cast<std::ptrdiff_t>(kBlock)
                ? 1
                : 0;
    // A slab holds 256 blocks: one break in 300.
    EXPECT_GE(adjacent, 298);
    BodyPool::release(blocks[100], kSize);
    EXPECT_EQ(BodyPool::allocate(kSize), blocks[100]);
    for (void* b : blocks)
        BodyPool::release(b, kSize);
    // Bodies and their simulation halves come from the pool and go back to it.
    std::vector<std::unique_ptr<Body>> bodies;
    for (int i = 0; i < 20; ++i)
        bodies.push_back(std::make_unique<Body>());
    for (const std::unique_ptr<Body>& b : bodies)
        EXPECT_EQ(b->getSimBody()->body, b.get());
}

// A slab whose blocks all go back returns to the heap, except the size's
// last one, in whatever order they are released; the blocks left in use
// keep their slabs. (A size no other test uses.)
TEST(BodyPool, EmptySlabsGoBackToTheHeap) {
    constexpr std::size_t kSize = 456;
    const std::size_t before = BodyPool::slabBytes();
    std::vector<void*> blocks;
    for (int i = 0; i < 4 * 256; ++i)
        blocks.push_back(BodyPool::allocate(kSize));
    const std::size_t slab = 256 * 464;
    EXPECT_EQ(BodyPool::slabBytes(), before + 4 * slab);
    // Every other block of the first two slabs, then the rest of the first.
    for (int i = 0; i < 512; i += 2)
        BodyPool::release(blocks[static_cast<std::size_t>(i)], kSize);
    EXPECT_EQ(BodyPool::slabBytes(), before + 4 * slab);
    for (int i = 1; i < 256; i += 2)
        BodyPool::release(blocks[static_cast<std::size_t>(i)], kSize);
    EXPECT_EQ(BodyPool::slabBytes(), before + 3 * slab);
    // The room of the half-empty slab is handed out again before a new slab.
    std::vector<void*> again;
    for (int i = 0; i < 128; ++i)
        again.push_back(BodyPool::allocate(kSize));
    EXPECT_EQ(BodyPool::slabBytes(), before + 3 * slab);
    for (void* b : again)
        BodyPool::release(b, kSize);
    for (int i = 257; i < 512; i += 2)
        BodyPool::release(blocks[static_cast<std::size_t>(i)], kSize);
    for (int i = 512; i < 4 * 256; ++i)
        BodyPool::release(blocks[static_cast<std::size_t>(i)], kSize);
    EXPECT_EQ(BodyPool::slabBytes(), before + slab) << "the size keeps its last slab";
}

// Blocks of each size class are aligned and distinct; blocks above the
// largest class come from the heap; threads allocating and releasing at
// once never get the same block.
TEST(BodyPool, BlocksAreDistinctAcrossSizesAndThreads) {
    struct Case {
        std::size_t size;
    } cases[] = {{1}, {16}, {17}, {216}, {264}, {BodyPool::kMaxSize}, {BodyPool::kMaxSize + 1}, {4096}};
    for (const Case& c : cases) {
        std::vector<void*> blocks;
        for (int i = 0; i < 40; ++i) {
            void* b = BodyPool::allocate(c.size);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % alignof(std::max_align_t), 0u) << c.size;
            std::memset(b, 0xA5, c.size);
            blocks.push_back(b);
        }
        EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size()) << c.size;
        for (void* b : blocks)
            BodyPool::release(b, c.size);
    }
    constexpr int kThreads = 4, kRounds = 2000;
    std::vector<std::vector<void*>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &kept] {
            for (int i = 0; i < kRounds; ++i) {
                void* b = BodyPool::allocate(200);
                *static_cast<int*>(b) = t;
                if (i % 3 == 0)
                    kept[static_cast<std::size_t>(t)].push_back(b);
                else
                    BodyPool::release(b, 200);
            }
        });
    for (std::thread& th : threads)
        th.join();
    std::set<void*> all;
    for (int t = 0; t < kThreads; ++t)
        for (void* b : kept[static_cast<std::size_t>(t)]) {
            EXPECT_EQ(*static_cast<int*>(b), t);
            all.insert(b);
        }
    std::size_t total = 0;
    for (const std::vector<void*>& k : kept)
        total += k.size();
    EXPECT_EQ(all.size(), total);
    for (const std::vector<void*>& k : kept)
        for (void* b : k)
            BodyPool::release(b, 200);
}
