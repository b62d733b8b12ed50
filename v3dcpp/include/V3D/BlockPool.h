// The pooled allocator behind System::malloc: a tiny heap of 128-byte
// blocks handed out from a stack, and two pools of freed blocks (up to 1,024
// bytes and up to 4,096 bytes) kept for reuse instead of returning them to the
// C runtime. Every other block carries a header with the size it was first
// requested with; that size stays its capacity for life.
#pragma once

#include "platform/win/CriticalSection.h"

#include <cstddef>
#include <cstdlib>

namespace V3D {

class BlockPool {
public:
    using SystemAlloc = void* (*)(std::size_t);
    using SystemFree = void (*)(void*);

    static constexpr std::size_t tinyBlockSize = 128;
    static constexpr int tinyBlockCount = 64000;
    static constexpr std::size_t mediumLimit = 1024;
    static constexpr std::size_t largeLimit = 4096;
    static constexpr int poolSlots = 1024;
    // Room in front of a non-tiny block for its capacity; 16 keeps every
    // block as aligned as the C runtime's own blocks.
    static constexpr std::size_t headerSize = 16;

    // `alloc` and `release` are the C runtime's allocator (replaceable so that
    // its failure can be exercised).
    explicit BlockPool(SystemAlloc alloc = std::malloc, SystemFree release = std::free);
    // The process's pool is never destroyed; a pool that is returns the tiny
    // heap and every pooled block to the C runtime.
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // The process's pool, made on first use.
    static BlockPool& process();

    void* malloc(std::size_t bytes);
    void free(void* block);
    // Grows a block (see System::realloc); null when the larger block cannot
    // be obtained, the old block staying valid.
    void* realloc(void* block, std::size_t bytes);

    bool inTinyHeap(const void* block) const;
    // The bytes a block holds: 128 for a tiny block, otherwise the size it
    // was first requested with.
    std::size_t capacity(const void* block) const;

    int tinyFreeCount() const { return tinyCount; }
    int mediumCount() const { return mediumPool.count; }
    int largeCount() const { return largePool.count; }

private:
    struct Entry {
        void* block;
        std::size_t size;
    };
    struct Pool {
        Entry entries[poolSlots];
        int count = 0;
    };

    // Takes the first block from the end of the pool that holds `bytes`;
    // null when none does. Called under the lock.
    static void* takeFrom(Pool& pool, std::size_t bytes);
    void* obtain(std::size_t bytes);
    void flushPools();

    SystemAlloc systemAlloc;
    SystemFree systemFree;
    char* tinyHeap = nullptr;
    void* tinyStack[tinyBlockCount];
    int tinyCount = 0;
    Pool mediumPool;
    Pool largePool;
    mutable win::CRITICAL_SECTION lock;
};

}  // namespace V3D
