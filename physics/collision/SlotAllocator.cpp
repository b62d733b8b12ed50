/*
 * Carves slabs into word-aligned slots on demand and recycles them through a tagged free list; the
 * slabs themselves are freed only with the allocator.
 */
#include "physics/collision/SlotAllocator.h"

namespace VNT {

SlotAllocator::SlotAllocator(std::size_t size, std::size_t slotsPerSlab)
    : wordsPerSlot((size + sizeof(std::uintptr_t) - 1) / sizeof(std::uintptr_t)),
      perSlab(slotsPerSlab > 0 ? slotsPerSlab : 1) {
    // A size of zero still gets one word, since a free slot must hold its link.
    if (wordsPerSlot == 0)
        wordsPerSlot = 1;
    slotSize = wordsPerSlot * sizeof(std::uintptr_t);
}

SlotAllocator::~SlotAllocator() = default;

void* SlotAllocator::allocate() {
    if (!freeList) {
        slabs.emplace_back(new std::uintptr_t[perSlab * wordsPerSlot]);
        std::uintptr_t* slab = slabs.back().get();
        // Linked so that the slab's first slot goes first.
        for (std::size_t i = perSlab; i-- > 0;) {
            std::uintptr_t* slot = slab + i * wordsPerSlot;
            *slot = reinterpret_cast<std::uintptr_t>(freeList) | 1u;
            freeList = slot;
        }
    }
    std::uintptr_t* slot = freeList;
    // Clearing the tag bit yields the next slot's address, or null at the end of the list, which
    // makes the next call add a slab.
    freeList = reinterpret_cast<std::uintptr_t*>(*slot & ~std::uintptr_t(1));
    return slot;
}

void SlotAllocator::release(void* p) {
    std::uintptr_t* slot = static_cast<std::uintptr_t*>(p);
    *slot = reinterpret_cast<std::uintptr_t>(freeList) | 1u;
    freeList = slot;
}

}  // namespace VNT
