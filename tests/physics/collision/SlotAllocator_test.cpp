#include "physics/collision/SlotAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

using namespace VNT;

namespace {

// A polymorphic object, as the slots hold: its first word is its table pointer.
struct Item {
    explicit Item(int v) : value(v) {}
    virtual ~Item() = default;
    int value;
};

}  // namespace

// Slots are reused most recently released first, new slabs come as the
// slots run out, and the visit finds exactly the slots in use, whatever the
// order of releases.
TEST(SlotAllocator, ReusesReleasedSlotsAndVisitsTheOnesInUse) {
    SlotAllocator slots(sizeof(Item), 4);
    EXPECT_EQ(slots.getSlotSize() % sizeof(std::uintptr_t), 0u);
    std::vector<Item*> items;
    for (int i = 0; i < 10; ++i)
        items.push_back(new (slots.allocate()) Item(i));
    EXPECT_EQ(std::set<Item*>(items.begin(), items.end()).size(), 10u);
    for (int i : {7, 2, 9}) {
        items[i]->~Item();
        slots.release(items[i]);
    }
    // The last released comes back first.
    EXPECT_EQ(slots.allocate(), static_cast<void*>(items[9]));
    new (items[9]) Item(90);
    std::multiset<int> seen;
    slots.forEachInUse([&](void* slot) { seen.insert(static_cast<Item*>(slot)->value); });
    EXPECT_EQ(seen, (std::multiset<int>{0, 1, 3, 4, 5, 6, 8, 90}));
    slots.forEachInUse([](void* slot) { static_cast<Item*>(slot)->~Item(); });
}
