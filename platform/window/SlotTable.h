// Objects behind generation-checked handles (windows, menus, memory
// blocks): a handle value is the slot's index in its low 16 bits and the
// slot's generation in the next 16, so the handle of a freed object, or a
// made-up value, finds nothing and is never dereferenced. Not locked: its
// owner guards it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace win {

template <class T>
class SlotTable {
public:
    SlotTable() : slots_(1) {}  // index 0 is never used: 0 is no handle

    // The new object's handle value; 0 when every slot is taken.
    std::uintptr_t add(std::unique_ptr<T> object) {
        std::size_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            if (slots_.size() > 0xFFFF)
                return 0;
            index = slots_.size();
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.generation = static_cast<std::uint16_t>(slot.generation == 0xFFFF ? 1 : slot.generation + 1);
        slot.object = std::move(object);
        return (static_cast<std::uintptr_t>(slot.generation) << 16) | index;
    }

    T* find(std::uintptr_t value) const {
        if (value == 0 || value > 0xFFFFFFFFu)
            return nullptr;
        const std::size_t index = value & 0xFFFF;
        if (index == 0 || index >= slots_.size())
            return nullptr;
        const Slot& slot = slots_[index];
        return slot.generation == static_cast<std::uint16_t>(value >> 16) ? slot.object.get() : nullptr;
    }

    // Destroys the object; false for a handle that finds nothing.
    bool remove(std::uintptr_t value) {
        if (!find(value))
            return false;
        const std::size_t index = value & 0xFFFF;
        slots_[index].object.reset();
        free_.push_back(static_cast<std::uint16_t>(index));
        return true;
    }

    // Calls f(T*) for each live object until it answers true; answers that
    // object or null.
    template <class F>
    T* findIf(F&& f) const {
        for (const Slot& slot : slots_)
            if (slot.object && f(slot.object.get()))
                return slot.object.get();
        return nullptr;
    }

private:
    struct Slot {
        std::uint16_t generation = 0;
        std::unique_ptr<T> object;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint16_t> free_;
};

}  // namespace win
