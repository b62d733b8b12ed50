/*
 * Hands out numbers in place of pointers: adding fills a free slot or appends one, lookups decode
 * a handle back to its slot, and removal empties the slot and changes its generation so old
 * handles stop matching. The mutex is taken by the calls that touch the slots, while decode relies
 * on its caller holding it. A pointer from a lookup is used after the lock is gone, so it is good
 * only until the object is removed.
 */
#include "platform/gdi/objects/HandleTable.h"

namespace win {

HandleTable& HandleTable::instance() {
    // Never destroyed: code that runs at exit (atexit handlers, the
    // destructors of other statics) may still delete drawing objects, and
    // must find the table whichever static was made first.
    static HandleTable* const table = new HandleTable;
    return *table;
}

void* HandleTable::add(std::unique_ptr<GdiObject> object) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = slots_.size();
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.object = std::move(object);
    // The index plus one keeps the low half nonzero: slot 0 in generation 1 gives 0x100000001, and
    // after one removal its next handle is 0x200000001.
    const std::uint64_t value = (std::uint64_t(slot.generation) << 32) | std::uint64_t(index + 1);
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(value));
}

bool HandleTable::decode(const void* handle, std::size_t& index) const {
    const std::uint64_t value = reinterpret_cast<std::uintptr_t>(handle);
    const std::uint64_t low = value & 0xffffffffu;
    if (low == 0 || low > slots_.size())
        return false;
    index = std::size_t(low - 1);
    return slots_[index].object && slots_[index].generation == std::uint32_t(value >> 32);
}

GdiObject* HandleTable::get(const void* handle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t index;
    return decode(handle, index) ? slots_[index].object.get() : nullptr;
}

bool HandleTable::remove(const void* handle) {
    std::unique_ptr<GdiObject> doomed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::size_t index;
        if (!decode(handle, index))
            return false;
        doomed = std::move(slots_[index].object);
        ++slots_[index].generation;
        // Generation 0 is skipped on wrap-around, so a bare small number, whose high half is 0,
        // never matches a slot.
        if (slots_[index].generation == 0)
            slots_[index].generation = 1;
        free_.push_back(index);
    }
    return true;  // the object is destroyed outside the lock
}

std::size_t HandleTable::liveCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return slots_.size() - free_.size();
}

}  // namespace win
