#include "script/ScriptAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

using VNT::ScriptAllocator;

// The failure test asks the heap for more than it has: let every
// sanitizer's allocator answer null, as the C library's does. A sanitizer
// that is not built in never calls its hook.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char* __msan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char* __hwasan_default_options() { return "allocator_may_return_null=1"; }

// Present only where the address sanitizer's runtime is linked in: a build
// whose libraries it checks links it into every program, this one included,
// whether or not this file itself is instrumented.
extern "C" void __asan_init() __attribute__((weak));

namespace {

// Whether the library under test is built with the address sanitizer (the
// allocator then gives each block its own allocation).
const bool ADDRESS_CHECKED = __asan_init != nullptr;

void* call(ScriptAllocator::Counters& c, void* block, std::size_t o, std::size_t n) {
    return ScriptAllocator::allocate(&c, block, o, n);
}

}  // namespace

TEST(ScriptAllocator, CountsBytesBlocksAndPeaks) {
    ScriptAllocator::Counters c;
    void* a = call(c, nullptr, 0, 24);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(c.bytes, 24);
    EXPECT_EQ(c.blocks, 1);
    void* b = call(c, nullptr, 0, 100);
    EXPECT_EQ(c.bytes, 124);
    EXPECT_EQ(c.blocks, 2);
    call(c, b, 100, 0);
    call(c, a, 24, 0);
    EXPECT_EQ(c.bytes, 0);
    EXPECT_EQ(c.blocks, 0);
    EXPECT_EQ(c.peakBytes, 124);
    EXPECT_EQ(c.peakBlocks, 2);
    c.resetPeaks();
    EXPECT_EQ(c.peakBytes, 0);
    EXPECT_EQ(c.peakBlocks, 0);
}

TEST(ScriptAllocator, FreeingNothingChangesNoCounter) {
    ScriptAllocator::Counters c;
    EXPECT_EQ(call(c, nullptr, 0, 0), nullptr);
    EXPECT_EQ(c.bytes, 0);
    EXPECT_EQ(c.blocks, 0);
    EXPECT_EQ(c.peakBytes, 0);
}

// Moves between size classes: a block stays where it is within a class and
// keeps its first bytes across a change of class.
TEST(ScriptAllocator, MovesBlocksOnlyAcrossSizeClasses) {
    struct Case {
        std::size_t from, to;
        bool same;
    } cases[] = {
        {10, 16, true},
        {10, 17, false},
        {100, 20, false},
        {20, 32, true},
        {17, 5, false},
        {33, 64, true},
        {64, 40, true},
        {40, 32, false},
        {20, 33, false},
        {64, 65, false},
        {300, 50, false},
        {33, 500, false},
        {100, 500, false /* heap reallocation may move */},
    };
    for (const Case& k : cases) {
        ScriptAllocator::Counters c;
        auto* block = static_cast<unsigned char*>(call(c, nullptr, 0, k.from));
        ASSERT_NE(block, nullptr);
        for (std::size_t i = 0; i < k.from; ++i)
            block[i] = static_cast<unsigned char>(i + 1);
        auto* moved = static_cast<unsigned char*>(call(c, block, k.from, k.to));
        ASSERT_NE(moved, nullptr);
        if (k.same) {
            EXPECT_EQ(moved, block) << k.from << " -> " << k.to;
        } else if (k.to <= 64 || k.from <= 64) {
            EXPECT_NE(moved, block) << k.from << " -> " << k.to;
        }
        for (std::size_t i = 0; i < std::min(k.from, k.to); ++i)
            ASSERT_EQ(moved[i], static_cast<unsigned char>(i + 1)) << k.from << " -> " << k.to << " byte " << i;
        EXPECT_EQ(c.bytes, static_cast<int>(k.to));
        EXPECT_EQ(c.blocks, 1);
        call(c, moved, k.to, 0);
        EXPECT_EQ(c.bytes, 0);
        EXPECT_EQ(c.blocks, 0);
    }
}

// A request the heap cannot meet answers null, keeps the old block and
// counts nothing that was not given.
TEST(ScriptAllocator, FailedRequestKeepsOldBlockAndCounters) {
    ScriptAllocator::Counters c;
    auto* block = static_cast<char*>(call(c, nullptr, 0, 64));
    ASSERT_NE(block, nullptr);
    std::memset(block, 'x', 64);
    const std::size_t huge = ~std::size_t(0) / 2;
    EXPECT_EQ(call(c, block, 64, huge), nullptr);
    EXPECT_EQ(block[63], 'x');
    EXPECT_EQ(c.bytes, 64);
    EXPECT_EQ(c.blocks, 1);
    EXPECT_EQ(c.peakBytes, 64);
    EXPECT_EQ(call(c, nullptr, 0, huge), nullptr);
    EXPECT_EQ(c.bytes, 64);
    EXPECT_EQ(c.blocks, 1);
    call(c, block, 64, 0);
}

// Chunks of 33 to 64 bytes freed by a state serve its next requests of that
// class; the counters count what was asked for, not the chunk. The kept
// chunks go with the counters (the leak checker sees any left behind).
TEST(ScriptAllocator, WideChunksAreReusedByTheirState) {
    ScriptAllocator::Counters c;
    void* a = call(c, nullptr, 0, 48);
    void* b = call(c, nullptr, 0, 64);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    call(c, a, 48, 0);
    call(c, b, 64, 0);
    EXPECT_EQ(c.bytes, 0);
    EXPECT_EQ(c.blocks, 0);
    void* again = call(c, nullptr, 0, 40);
    EXPECT_TRUE(again == a || again == b);
    EXPECT_EQ(c.bytes, 40);
    EXPECT_EQ(c.blocks, 1);
    ScriptAllocator::Counters other;
    void* elsewhere = call(other, nullptr, 0, 40);
    EXPECT_NE(elsewhere, a);
    EXPECT_NE(elsewhere, b);
    call(other, elsewhere, 40, 0);
    call(c, again, 40, 0);
}

// Many wide chunks at once (more than one slab's worth) are distinct and
// each holds its full size; where chunks come from slabs (builds without the
// address checker) each starts on a multiple of its size, one cache line.
// Freed and asked for again, they are the same chunks.
TEST(ScriptAllocator, WideChunksAreWholeAndAligned) {
    ScriptAllocator::Counters c;
    const std::size_t count = 3 * ScriptAllocator::Counters::WIDE_SLAB + 5;
    std::vector<unsigned char*> chunks;
    for (std::size_t i = 0; i < count; ++i) {
        auto* chunk = static_cast<unsigned char*>(call(c, nullptr, 0, 52));
        ASSERT_NE(chunk, nullptr);
        std::memset(chunk, static_cast<int>(i & 0xff), 64);
        chunks.push_back(chunk);
    }
    EXPECT_EQ(c.blocks, static_cast<std::int32_t>(count));
    EXPECT_EQ(c.bytes, static_cast<std::int32_t>(52 * count));
    std::vector<unsigned char*> sorted = chunks;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 1; i < count; ++i)
        EXPECT_GE(sorted[i] - sorted[i - 1], 64) << "chunks overlap";
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(chunks[i][0], static_cast<unsigned char>(i & 0xff));
        EXPECT_EQ(chunks[i][63], static_cast<unsigned char>(i & 0xff));
        if (!ADDRESS_CHECKED)
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(chunks[i]) % 64, 0u);
    }
    for (unsigned char* chunk : chunks)
        call(c, chunk, 52, 0);
    EXPECT_EQ(c.blocks, 0);
    std::vector<unsigned char*> again;
    for (std::size_t i = 0; i < count; ++i)
        again.push_back(static_cast<unsigned char*>(call(c, nullptr, 0, 40)));
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, sorted);
    for (unsigned char* chunk : again)
        call(c, chunk, 40, 0);
}

// The limit of an armed state refuses a chunk from the kept ones as it does
// one from the heap, and the refused request leaves the kept chunk and the
// counters as they were.
TEST(ScriptAllocator, LimitAppliesToKeptWideChunks) {
    ScriptAllocator::Counters c;
    void* kept = call(c, nullptr, 0, 48);
    ASSERT_NE(kept, nullptr);
    call(c, kept, 48, 0);
    c.limit = 30;
    c.armed = true;
    EXPECT_EQ(call(c, nullptr, 0, 40), nullptr);
    EXPECT_EQ(c.bytes, 0);
    EXPECT_EQ(c.blocks, 0);
    EXPECT_EQ(c.heldBytes, 0);
    void* small = call(c, nullptr, 0, 30);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(c.heldBytes, 30);
    call(c, small, 30, 0);
    c.armed = false;
    void* again = call(c, nullptr, 0, 40);
    EXPECT_EQ(again, kept);
    EXPECT_EQ(c.bytes, 40);
    EXPECT_EQ(c.heldBytes, 40);
    EXPECT_EQ(c.peakBytes, 48);
    EXPECT_EQ(c.peakBlocks, 1);
    call(c, again, 40, 0);
    EXPECT_EQ(c.heldBytes, 0);
}

// An armed state asks before it grows by a large block, and only then: a
// refusal answers null, counts nothing and is remembered.
TEST(ScriptAllocator, LargeBlocksAreRefusedWhenTheOwnerSaysSo) {
    ScriptAllocator::Counters c;
    int asked = 0;
    c.owner = &asked;
    c.refusesLarge = [](void* owner) {
        ++*static_cast<int*>(owner);
        return true;
    };
    const std::size_t large = ScriptAllocator::Counters::STOP_CHECK_BYTES;
    void* before = call(c, nullptr, 0, large);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(asked, 0);
    c.armed = true;
    void* small = call(c, nullptr, 0, large - 1);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(c.refusedLarge);
    EXPECT_EQ(call(c, nullptr, 0, large), nullptr);
    EXPECT_EQ(call(c, small, large - 1, 2 * large), nullptr);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(c.refusedLarge);
    EXPECT_EQ(c.heldBytes, static_cast<std::int64_t>(2 * large - 1));
    EXPECT_EQ(c.blocks, 2);
    // Shrinking and freeing are never refused.
    void* shrunk = call(c, before, large, 100);
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(asked, 2);
    call(c, shrunk, 100, 0);
    call(c, small, large - 1, 0);
    EXPECT_EQ(c.heldBytes, 0);
}
