#include "physics/kernel/BodyPool.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace VNT {

namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t kClasses = BodyPool::kMaxSize / kAlign;
constexpr std::size_t kPerSlab = 256;

// One free list and one open slab per block size (a multiple of kAlign).
struct SizeClass {
    void* freeList = nullptr;
    char* open = nullptr;
    std::size_t left = 0;
};

struct Pools {
    std::mutex mutex;
    SizeClass classes[kClasses];
    std::vector<std::unique_ptr<char[]>> slabs;
};

Pools& pools() {
    // Never destroyed: bodies of static worlds may go after it would.
    static Pools* p = new Pools;
    return *p;
}

std::size_t classOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kAlign; }

}  // namespace

void* BodyPool::allocate(std::size_t size) {
    if (size > kMaxSize)
        return ::operator new(size);
    const std::size_t k = classOf(size);
    const std::size_t block = (k + 1) * kAlign;
    Pools& p = pools();
    std::lock_guard<std::mutex> lock(p.mutex);
    SizeClass& c = p.classes[k];
    if (c.freeList) {
        void* out = c.freeList;
        c.freeList = *static_cast<void**>(out);
        return out;
    }
    if (c.left == 0) {
        // operator new[] of char aligns to the largest fundamental alignment.
        p.slabs.emplace_back(new char[block * kPerSlab]);
        c.open = p.slabs.back().get();
        c.left = kPerSlab;
    }
    void* out = c.open;
    c.open += block;
    --c.left;
    return out;
}

void BodyPool::release(void* block, std::size_t size) {
    if (!block)
        return;
    if (size > kMaxSize) {
        ::operator delete(block);
        return;
    }
    Pools& p = pools();
    std::lock_guard<std::mutex> lock(p.mutex);
    SizeClass& c = p.classes[classOf(size)];
    *static_cast<void**>(block) = c.freeList;
    c.freeList = block;
}

}  // namespace VNT
