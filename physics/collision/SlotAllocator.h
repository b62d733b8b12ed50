// Equal slots for many small objects of a few related kinds: slabs of slots
// handed out from a free list that runs through the unused ones. An object
// costs its slot and nothing more (no allocator header per object), and
// objects made together sit together. A slot in use must start with a word
// whose lowest bit is clear (a polymorphic object's table pointer does): the
// free list marks its slots with that bit, so the owner can visit every
// object still in use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace VNT {

class SlotAllocator {
public:
    // slotSize is rounded up to a whole number of words.
    SlotAllocator(std::size_t slotSize, std::size_t slotsPerSlab);
    ~SlotAllocator();
    SlotAllocator(const SlotAllocator&) = delete;
    SlotAllocator& operator=(const SlotAllocator&) = delete;

    std::size_t getSlotSize() const { return slotSize; }
    // An unused slot (the most recently released first).
    void* allocate();
    void release(void* slot);
    // Calls visit(slot) for every slot in use, slab by slab.
    template <class Visit>
    void forEachInUse(Visit visit) const {
        for (const std::unique_ptr<std::uintptr_t[]>& slab : slabs)
            for (std::size_t i = 0; i < perSlab; ++i) {
                std::uintptr_t* slot = slab.get() + i * wordsPerSlot;
                if (!(*slot & 1u))
                    visit(static_cast<void*>(slot));
            }
    }

private:
    std::size_t slotSize;
    std::size_t wordsPerSlot;
    std::size_t perSlab;
    std::vector<std::unique_ptr<std::uintptr_t[]>> slabs;
    // The first free slot; each free slot holds the next one's address with
    // the lowest bit set (zero at the end).
    std::uintptr_t* freeList = nullptr;
};

}  // namespace VNT
