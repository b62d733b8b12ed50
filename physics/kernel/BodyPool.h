// Where the bodies and the contact connectors of every world live: equal
// blocks for one kind of object, handed out from slabs of the process in the
// order they are asked for. A pile's bodies then lie side by side, so the
// kernel's springs and integration, which read every body in every substep,
// walk a few hundred bytes per body instead of every object of every part in
// between. Released blocks go to the next objects made; a slab whose blocks
// are all released goes back to the heap, unless it is its size's last.
#pragma once

#include <cstddef>

namespace VNT {

class BodyPool {
public:
    // A block of `size` bytes (at most kMaxSize), aligned for any object;
    // any thread.
    static void* allocate(std::size_t size);
    static void release(void* block, std::size_t size);
    static constexpr std::size_t kMaxSize = 512;
    // The bytes of every slab the pool holds (test and memory aid).
    static std::size_t slabBytes();
};

}  // namespace VNT
