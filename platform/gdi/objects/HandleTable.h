// The table behind every drawing handle. A handle is the slot index plus one
// in its low 32 bits and the slot's generation in the high bits, so a handle
// of a deleted object (or a made-up value) is answered with null and never
// dereferenced. One process-wide table, guarded by a mutex; the objects
// themselves are used by one thread at a time, as GDI objects are.
#pragma once

#include "platform/gdi/objects/GdiObject.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace win {

class HandleTable {
public:
    static HandleTable& instance();

    void* add(std::unique_ptr<GdiObject> object);
    GdiObject* get(const void* handle) const;
    // Removes and destroys the object; false for an unknown handle.
    bool remove(const void* handle);
    std::size_t liveCount() const;

    template <class T>
    T* as(const void* handle, DWORD type) const {
        GdiObject* o = get(handle);
        return o && o->type() == type ? static_cast<T*>(o) : nullptr;
    }

private:
    struct Slot {
        std::unique_ptr<GdiObject> object;
        std::uint32_t generation = 1;
    };
    bool decode(const void* handle, std::size_t& index) const;

    mutable std::mutex mutex_;
    std::vector<Slot> slots_;
    std::vector<std::size_t> free_;
};

}  // namespace win
