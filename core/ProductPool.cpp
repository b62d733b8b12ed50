#include "core/ProductPool.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VANTOR_PRODUCTS_FROM_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTOR_PRODUCTS_FROM_MALLOC 1
#endif
#endif

namespace VNT {

namespace {

constexpr std::size_t classCount = ProductPool::largestPooled / ProductPool::granule;
// The slab's bookkeeping, then its blocks.
constexpr std::size_t headerBytes = 64;

}  // namespace

// A slab starts at a multiple of slabBytes, so a block finds its slab by
// rounding its address down.
struct ProductPool::Slab {
    // In the size's list of slabs with room.
    Slab* previous = nullptr;
    Slab* next = nullptr;
    bool listed = false;
    // Blocks given back, linked through their first bytes.
    void* given = nullptr;
    // The first block never handed out.
    char* fresh = nullptr;
    std::size_t live = 0;

    char* limit() { return reinterpret_cast<char*>(this) + slabBytes; }
};

struct ProductPool::SizeClass {
    std::mutex lock;
    std::size_t blockBytes = 0;
    Slab* withRoom = nullptr;
    std::size_t slabs = 0;
    std::size_t emptySlabs = 0;

    bool hasRoom(Slab& s) const { return s.given || s.fresh + blockBytes <= s.limit(); }
    void list(Slab& s) {
        s.previous = nullptr;
        s.next = withRoom;
        if (withRoom)
            withRoom->previous = &s;
        withRoom = &s;
        s.listed = true;
    }
    void unlist(Slab& s) {
        if (s.previous)
            s.previous->next = s.next;
        else
            withRoom = s.next;
        if (s.next)
            s.next->previous = s.previous;
        s.previous = s.next = nullptr;
        s.listed = false;
    }
};

ProductPool::ProductPool() : classes(new SizeClass[classCount]) {
    static_assert(sizeof(Slab) <= headerBytes, "the slab's bookkeeping fits before its blocks");
    for (std::size_t i = 0; i < classCount; ++i)
        classes[i].blockBytes = (i + 1) * granule;
}

ProductPool::~ProductPool() {
    // Only empty slabs are left once every block has come back, and all
    // of them have room.
    for (std::size_t i = 0; i < classCount; ++i)
        while (Slab* s = classes[i].withRoom) {
            classes[i].unlist(*s);
            s->~Slab();
            std::free(s);
        }
}

ProductPool::SizeClass& ProductPool::classOf(std::size_t size) const {
    return classes[(size == 0 ? 0 : (size - 1) / granule)];
}

void* ProductPool::allocate(std::size_t size) {
    if (size > largestPooled) {
        if (void* memory = std::malloc(size))
            return memory;
        throw std::bad_alloc();
    }
    SizeClass& c = classOf(size);
    std::lock_guard<std::mutex> hold(c.lock);
    Slab* s = c.withRoom;
    if (!s) {
        void* memory = std::aligned_alloc(slabBytes, slabBytes);
        if (!memory)
            throw std::bad_alloc();
        s = new (memory) Slab;
        s->fresh = static_cast<char*>(memory) + headerBytes;
        c.list(*s);
        ++c.slabs;
        ++c.emptySlabs;
    }
    void* block;
    if (s->given) {
        block = s->given;
        s->given = *static_cast<void**>(block);
    } else {
        block = s->fresh;
        s->fresh += c.blockBytes;
    }
    if (s->live++ == 0)
        --c.emptySlabs;
    if (!c.hasRoom(*s))
        c.unlist(*s);
    return block;
}

void ProductPool::release(void* memory, std::size_t size) noexcept {
    if (!memory)
        return;
    if (size > largestPooled) {
        std::free(memory);
        return;
    }
    SizeClass& c = classOf(size);
    Slab* s = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(memory) & ~(std::uintptr_t(slabBytes) - 1));
    std::lock_guard<std::mutex> hold(c.lock);
    *static_cast<void**>(memory) = s->given;
    s->given = memory;
    if (!s->listed)
        c.list(*s);
    if (--s->live != 0)
        return;
    // One empty slab stays for the next blocks of the size; any other goes.
    if (++c.emptySlabs == 1)
        return;
    c.unlist(*s);
    --c.emptySlabs;
    --c.slabs;
    s->~Slab();
    std::free(s);
}

std::size_t ProductPool::heldSlabs(std::size_t size) const {
    if (size > largestPooled)
        return 0;
    SizeClass& c = classOf(size);
    std::lock_guard<std::mutex> hold(c.lock);
    return c.slabs;
}

#if defined(VANTOR_PRODUCTS_FROM_MALLOC)

void* ProductPool::allocateProduct(std::size_t size) {
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void ProductPool::releaseProduct(void* memory, std::size_t) noexcept { std::free(memory); }

#else

namespace {

// Products may be destroyed while the process's statics go: the pool
// never is.
ProductPool& processPool() {
    static ProductPool* const pool = new ProductPool;
    return *pool;
}

}  // namespace

void* ProductPool::allocateProduct(std::size_t size) { return processPool().allocate(size); }

void ProductPool::releaseProduct(void* memory, std::size_t size) noexcept { processPool().release(memory, size); }

#endif

}  // namespace VNT
