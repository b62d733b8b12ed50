#include "script/ScriptAllocator.h"

#include <boost/pool/singleton_pool.hpp>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace VNT {

namespace {

struct SmallChunks {};
struct MediumChunks {};

// Each pool takes its own lock around every take and give-back; a pool that
// runs dry takes 32 chunks from the heap, then twice as many each time.
typedef boost::singleton_pool<SmallChunks, 16> SmallPool;
typedef boost::singleton_pool<MediumChunks, 32> MediumPool;

// Pooled blocks handed out and not given back, over every user.
std::atomic<std::int64_t> pooledInUse{0};

enum SizeClass { NONE, SMALL, MEDIUM, WIDE, LARGE };

SizeClass classOf(std::size_t size) {
    if (size == 0)
        return NONE;
    if (size <= 16)
        return SMALL;
    if (size <= 32)
        return MEDIUM;
    if (size <= ScriptAllocator::Counters::WIDE_CHUNK)
        return WIDE;
    return LARGE;
}

// A freed wide chunk holds the link to the next one.
struct FreeChunk {
    FreeChunk* next;
};

// Sanitized builds take each wide chunk from the heap, so that the address
// checker sees every block's bounds.
#if defined(__SANITIZE_ADDRESS__)
#define VANTOR_WIDE_CHUNKS_FROM_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTOR_WIDE_CHUNKS_FROM_MALLOC 1
#endif
#endif

typedef ScriptAllocator::Counters Counters;

// A new wide chunk when none is spare: the first of a new slab, whose other
// chunks but the last become spare (the last links the slabs); null when
// the heap has no room.
void* newWideChunk(Counters& counters) {
#ifdef VANTOR_WIDE_CHUNKS_FROM_MALLOC
    return std::malloc(Counters::WIDE_CHUNK);
#else
    auto* slab =
        static_cast<char*>(std::aligned_alloc(Counters::WIDE_CHUNK, Counters::WIDE_CHUNK * Counters::WIDE_SLAB));
    if (!slab)
        return nullptr;
    char* link = slab + Counters::WIDE_CHUNK * (Counters::WIDE_SLAB - 1);
    static_cast<FreeChunk*>(static_cast<void*>(link))->next = static_cast<FreeChunk*>(counters.wideSlabs);
    counters.wideSlabs = link;
    // Spare in address order, so that a run of new values fills the slab
    // from its start.
    for (std::size_t i = Counters::WIDE_SLAB - 2; i >= 1; --i) {
        auto* chunk = static_cast<FreeChunk*>(static_cast<void*>(slab + i * Counters::WIDE_CHUNK));
        chunk->next = static_cast<FreeChunk*>(counters.spareWide);
        counters.spareWide = chunk;
    }
    return slab;
#endif
}

void* take(ScriptAllocator::Counters& counters, SizeClass c, std::size_t size) {
    switch (c) {
    case SMALL:
    case MEDIUM: {
        void* block = c == SMALL ? SmallPool::malloc() : MediumPool::malloc();
        if (block)
            pooledInUse.fetch_add(1, std::memory_order_relaxed);
        return block;
    }
    case WIDE:
        if (void* chunk = counters.spareWide) {
            counters.spareWide = static_cast<FreeChunk*>(chunk)->next;
            return chunk;
        }
        return newWideChunk(counters);
    case LARGE: return std::malloc(size);
    default: return nullptr;
    }
}

void giveBack(ScriptAllocator::Counters& counters, SizeClass c, void* block) {
    switch (c) {
    case SMALL:
        SmallPool::free(block);
        pooledInUse.fetch_sub(1, std::memory_order_relaxed);
        break;
    case MEDIUM:
        MediumPool::free(block);
        pooledInUse.fetch_sub(1, std::memory_order_relaxed);
        break;
    case WIDE:
        static_cast<FreeChunk*>(block)->next = static_cast<FreeChunk*>(counters.spareWide);
        counters.spareWide = block;
        break;
    case LARGE: std::free(block); break;
    default: break;
    }
}

// The new block for a request, or null (old block untouched) when it cannot
// be had. A move within a class keeps the block; a change of class copies
// the smaller of the two sizes.
void* move(ScriptAllocator::Counters& counters, void* block, std::size_t oldSize, std::size_t newSize) {
    const SizeClass from = block ? classOf(oldSize) : NONE;
    const SizeClass to = classOf(newSize);
    if (to == NONE) {
        giveBack(counters, from, block);
        return nullptr;
    }
    if (from == to && from != LARGE)
        return block;
    if (from == LARGE && to == LARGE)
        return std::realloc(block, newSize);
    void* fresh = take(counters, to, newSize);
    if (!fresh)
        return nullptr;
    if (from != NONE) {
        std::memcpy(fresh, block, std::min(oldSize, newSize));
        giveBack(counters, from, block);
    }
    return fresh;
}

// Counts a request that was granted.
inline void account(ScriptAllocator::Counters& counters, std::size_t oldSize, std::size_t newSize) {
    const std::int64_t growth = static_cast<std::int64_t>(newSize) - static_cast<std::int64_t>(oldSize);
    counters.heldBytes += growth;
    counters.bytes += static_cast<std::int32_t>(growth);
    if (oldSize == 0)
        ++counters.blocks;
    if (newSize == 0)
        --counters.blocks;
    // The peaks can only move when the counts grow.
    if (growth > 0)
        counters.peakBytes = std::max(counters.peakBytes, counters.bytes);
    if (oldSize == 0)
        counters.peakBlocks = std::max(counters.peakBlocks, counters.blocks);
}

// Growing by the bytes would pass the limit of an armed state.
inline bool pastLimit(const ScriptAllocator::Counters& counters, std::size_t oldSize, std::size_t newSize) {
    return counters.armed && counters.limit > 0 && newSize > oldSize &&
           counters.heldBytes + counters.engineBytes->load(std::memory_order_relaxed) +
                   static_cast<std::int64_t>(newSize - oldSize) >
               counters.limit;
}

// Every request but the two commonest ones; kept out of line so that those
// stay short.
[[gnu::noinline]] void* allocateAny(ScriptAllocator::Counters& counters, void* block, std::size_t oldSize,
                                    std::size_t newSize) {
    if (pastLimit(counters, oldSize, newSize))
        return nullptr;
    if (counters.armed && newSize > oldSize && newSize >= ScriptAllocator::Counters::STOP_CHECK_BYTES &&
        counters.refusesLarge && counters.refusesLarge(counters.owner)) {
        counters.refusedLarge = true;
        return nullptr;
    }
    void* result = move(counters, block, oldSize, newSize);
    // A failed request leaves the old block, so the counters stay as they
    // were: they count only memory actually given.
    if (!result && newSize != 0)
        return nullptr;
    account(counters, oldSize, newSize);
    return result;
}

}  // namespace

ScriptAllocator::Counters::~Counters() {
#ifdef VANTOR_WIDE_CHUNKS_FROM_MALLOC
    while (spareWide) {
        void* chunk = spareWide;
        spareWide = static_cast<FreeChunk*>(chunk)->next;
        std::free(chunk);
    }
#endif
    while (wideSlabs) {
        char* link = static_cast<char*>(wideSlabs);
        wideSlabs = static_cast<FreeChunk*>(wideSlabs)->next;
        std::free(link - WIDE_CHUNK * (WIDE_SLAB - 1));
    }
}

void* ScriptAllocator::allocate(void* userData, void* block, std::size_t oldSize, std::size_t newSize) {
    Counters& counters = *static_cast<Counters*>(userData);
    if (!block)
        oldSize = 0;
    // The requests that value-type userdata make all the time, first: a new
    // chunk from the state's spare ones, and a chunk given back.
    if (oldSize == 0) {
        void* chunk = counters.spareWide;
        if (chunk && newSize > 32 && newSize <= Counters::WIDE_CHUNK && !pastLimit(counters, 0, newSize)) {
            FreeChunk* next = static_cast<FreeChunk*>(chunk)->next;
            counters.spareWide = next;
            // The collector frees chunks in bulk and in no order of address:
            // fetch the one the next request will take (and write) ahead.
            __builtin_prefetch(next, 1);
            account(counters, 0, newSize);
            return chunk;
        }
    } else if (newSize == 0 && oldSize > 32 && oldSize <= Counters::WIDE_CHUNK) {
        static_cast<FreeChunk*>(block)->next = static_cast<FreeChunk*>(counters.spareWide);
        counters.spareWide = block;
        account(counters, oldSize, 0);
        return nullptr;
    }
    return allocateAny(counters, block, oldSize, newSize);
}

void ScriptAllocator::releasePools() {
    if (pooledInUse.load() != 0)
        return;
    SmallPool::purge_memory();
    MediumPool::purge_memory();
}

}  // namespace VNT
