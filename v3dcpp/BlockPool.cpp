/*
 * Serves small requests from a preallocated heap of fixed-size tiny blocks and the rest from the
 * system, caching freed blocks up to a size limit in two pools. A block from the system carries
 * its size just before the address handed out, while a tiny block has no header and is recognised
 * by its address alone. Allocation tries the tiny stack, then the pool for that size, then the
 * system. One critical section guards the stack and both pools.
 */
#include "V3D/BlockPool.h"

#include "V3D/System.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

namespace V3D {

namespace {

std::size_t& storedSize(void* block) {
    return *reinterpret_cast<std::size_t*>(static_cast<char*>(block) - sizeof(std::size_t));
}

void* headerOf(void* block) { return static_cast<char*>(block) - BlockPool::headerSize; }

}  // namespace

BlockPool::BlockPool(SystemAlloc alloc, SystemFree release) : systemAlloc(alloc), systemFree(release) {
    tinyHeap = static_cast<char*>(systemAlloc(tinyBlockSize * tinyBlockCount));
    // Without a tiny heap every small request is served like a medium one.
    if (tinyHeap != nullptr) {
        for (int i = 0; i < tinyBlockCount; ++i)
            tinyStack[i] = tinyHeap + std::size_t(i) * tinyBlockSize;
        tinyCount = tinyBlockCount;
    }
    win::InitializeCriticalSection(&lock);
}

BlockPool::~BlockPool() {
    // Must run before the critical section is deleted, because flushPools enters it.
    flushPools();
    systemFree(tinyHeap);
    win::DeleteCriticalSection(&lock);
}

BlockPool& BlockPool::process() {
    // Built in static storage and never destroyed: blocks may still be
    // freed by other objects while the process exits.
    alignas(BlockPool) static unsigned char storage[sizeof(BlockPool)];
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static BlockPool* const pool = new (storage) BlockPool();
    return *pool;
}

bool BlockPool::inTinyHeap(const void* block) const {
    if (tinyHeap == nullptr)
        return false;
    // std::less gives a total order over unrelated pointers, which the built-in < does not
    // promise.
    const std::less<const void*> lt;
    return !lt(block, tinyHeap) && lt(block, tinyHeap + tinyBlockSize * tinyBlockCount);
}

std::size_t BlockPool::capacity(const void* block) const {
    if (inTinyHeap(block))
        return tinyBlockSize;
    return storedSize(const_cast<void*>(block));
}

// The caller must hold the lock. The scan starts at the newest entry and takes the first that
// fits, not the tightest; the last entry fills the gap. The block keeps its stored size, so
// capacity may exceed the request.
void* BlockPool::takeFrom(Pool& pool, std::size_t bytes) {
    for (int i = pool.count - 1; i >= 0; --i) {
        if (pool.entries[i].size >= bytes) {
            void* block = pool.entries[i].block;
            pool.entries[i] = pool.entries[pool.count - 1];
            --pool.count;
            return block;
        }
    }
    return nullptr;
}

void* BlockPool::obtain(std::size_t bytes) {
    // Without this test the sum could wrap round and yield a block far too small.
    if (bytes > std::numeric_limits<std::size_t>::max() - headerSize)
        return nullptr;
    return systemAlloc(bytes + headerSize);
}

void BlockPool::flushPools() {
    win::CriticalSectionLock hold(&lock);
    for (Pool* pool : {&mediumPool, &largePool}) {
        for (int i = 0; i < pool->count; ++i)
            systemFree(headerOf(pool->entries[i].block));
        pool->count = 0;
    }
}

void* BlockPool::malloc(std::size_t bytes) {
    {
        win::CriticalSectionLock hold(&lock);
        if (bytes <= tinyBlockSize && tinyCount > 0)
            return tinyStack[--tinyCount];
        if (bytes <= mediumLimit) {
            if (void* block = takeFrom(mediumPool, bytes))
                return block;
        } else if (bytes <= largeLimit) {
            if (void* block = takeFrom(largePool, bytes))
                return block;
        }
    }
    void* header = obtain(bytes);
    if (header == nullptr) {
        // Cached blocks go back to the system before the single retry. The lock is free here, and
        // flushPools takes it itself.
        flushPools();
        header = obtain(bytes);
        if (header == nullptr)
            return nullptr;
    }
    void* block = static_cast<char*>(header) + headerSize;
    storedSize(block) = bytes;
    return block;
}

void BlockPool::free(void* block) {
    if (block == nullptr)
        return;
    if (inTinyHeap(block)) {
        win::CriticalSectionLock hold(&lock);
        tinyStack[tinyCount++] = block;
        return;
    }
    const std::size_t size = storedSize(block);
    {
        win::CriticalSectionLock hold(&lock);
        Pool* pool = nullptr;
        if (size <= mediumLimit)
            pool = &mediumPool;
        else if (size <= largeLimit)
            pool = &largePool;
        // A full pool, or a size above largeLimit, sends the block back to the system, outside the
        // lock.
        if (pool != nullptr && pool->count < poolSlots) {
            pool->entries[pool->count++] = Entry{block, size};
            return;
        }
    }
    systemFree(headerOf(block));
}

// Blocks never shrink or move while the request fits, and zero bytes does not free. If growing
// fails, the old block stays valid and still belongs to the caller.
void* BlockPool::realloc(void* block, std::size_t bytes) {
    if (block == nullptr)
        return malloc(bytes);
    if (inTinyHeap(block)) {
        if (bytes <= tinyBlockSize)
            return block;
        void* grown = malloc(bytes);
        if (grown == nullptr)
            return nullptr;
        // The requested size of a tiny block is not recorded, so the whole block is copied.
        System::memcpy(grown, block, tinyBlockSize);
        free(block);
        return grown;
    }
    const std::size_t size = storedSize(block);
    if (size >= bytes)
        return block;
    void* grown = malloc(bytes);
    if (grown == nullptr)
        return nullptr;
    System::memcpy(grown, block, size);
    free(block);
    return grown;
}

}  // namespace V3D
