#include "physics/kernel/BodyPool.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace VNT {

namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t kClasses = BodyPool::kMaxSize / kAlign;
constexpr std::size_t kPerSlab = 256;

// A slab of kPerSlab blocks of one size: handed out in address order at
// first, then from the blocks released into it.
struct Slab {
    std::unique_ptr<char[]> bytes;
    void* freeList = nullptr;
    std::size_t fresh = 0;  // blocks never handed out, at the slab's end
    std::size_t used = 0;
    bool listedWithRoom = false;
};

// One size's slabs, ordered by address (a released block finds its slab by
// a binary search), and those with room, the most recently listed last.
struct SizeClass {
    std::vector<Slab*> slabs;
    std::vector<Slab*> withRoom;
};

struct Pools {
    std::mutex mutex;
    SizeClass classes[kClasses];
    std::size_t slabBytes = 0;
};

Pools& pools() {
    // Never destroyed: bodies of static worlds may go after it would.
    static Pools* p = new Pools;
    return *p;
}

std::size_t classOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kAlign; }

// The slab holding the block.
std::vector<Slab*>::iterator slabOf(SizeClass& c, const void* block) {
    const char* b = static_cast<const char*>(block);
    auto after = std::upper_bound(c.slabs.begin(), c.slabs.end(), b, [](const char* p, const Slab* s) {
        return std::less<const char*>()(p, s->bytes.get());
    });
    return after - 1;
}

void listWithRoom(SizeClass& c, Slab* s) {
    if (!s->listedWithRoom) {
        s->listedWithRoom = true;
        c.withRoom.push_back(s);
    }
}

void unlistWithRoom(SizeClass& c, Slab* s) {
    s->listedWithRoom = false;
    c.withRoom.erase(std::find(c.withRoom.begin(), c.withRoom.end(), s));
}

}  // namespace

void* BodyPool::allocate(std::size_t size) {
    if (size > kMaxSize)
        return ::operator new(size);
    const std::size_t k = classOf(size);
    const std::size_t block = (k + 1) * kAlign;
    Pools& p = pools();
    std::lock_guard<std::mutex> lock(p.mutex);
    SizeClass& c = p.classes[k];
    if (c.withRoom.empty()) {
        std::unique_ptr<Slab> made(new Slab);
        // operator new[] of char aligns to the largest fundamental alignment.
        made->bytes.reset(new char[block * kPerSlab]);
        made->fresh = kPerSlab;
        Slab* s = made.release();
        c.slabs.insert(std::upper_bound(c.slabs.begin(), c.slabs.end(), s,
                                        [](const Slab* a, const Slab* b) {
                                            return std::less<const char*>()(a->bytes.get(), b->bytes.get());
                                        }),
                       s);
        listWithRoom(c, s);
        p.slabBytes += block * kPerSlab;
    }
    Slab* s = c.withRoom.back();
    void* out;
    if (s->freeList) {
        out = s->freeList;
        s->freeList = *static_cast<void**>(out);
    } else {
        out = s->bytes.get() + (kPerSlab - s->fresh) * block;
        --s->fresh;
    }
    if (++s->used == kPerSlab)
        unlistWithRoom(c, s);
    return out;
}

void BodyPool::release(void* block, std::size_t size) {
    if (!block)
        return;
    if (size > kMaxSize) {
        ::operator delete(block);
        return;
    }
    const std::size_t k = classOf(size);
    Pools& p = pools();
    std::lock_guard<std::mutex> lock(p.mutex);
    SizeClass& c = p.classes[k];
    const auto at = slabOf(c, block);
    Slab* s = *at;
    *static_cast<void**>(block) = s->freeList;
    s->freeList = block;
    --s->used;
    // The next block comes from the slab of the last one released.
    if (s->listedWithRoom)
        unlistWithRoom(c, s);
    listWithRoom(c, s);
    // An empty slab goes back to the heap unless it is the size's last
    // one: a pile that falls asleep gives back its connectors' room, and
    // one contact that touches and parts again does not make and free a
    // slab each time.
    if (s->used == 0 && c.slabs.size() > 1) {
        unlistWithRoom(c, s);
        c.slabs.erase(at);
        p.slabBytes -= (k + 1) * kAlign * kPerSlab;
        delete s;
    }
}

std::size_t BodyPool::slabBytes() {
    Pools& p = pools();
    std::lock_guard<std::mutex> lock(p.mutex);
    return p.slabBytes;
}

}  // namespace VNT
