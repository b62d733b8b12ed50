// The memory of the factory's products. A place loads tens of thousands of
// instances of a few classes at a time, each a block of over a kilobyte:
// blocks that size are the slowest the C library's allocator hands out
// (kept in sorted lists, split and merged on every call), and after a large
// place is closed they come back as one run of scattered chunks. The pool
// keeps one list per size (rounded up to 16 bytes, up to 4 KiB): each size
// carves its blocks out of 64 KiB slabs, a block given back goes onto its
// slab's list and is handed out again first, and a slab whose every block
// has come back returns to the C library unless it is its size's only empty
// one, so that the memory of a closed place is not kept for its classes.
// Larger products come from malloc. Any thread may allocate and give back.
//
// In a build with the address sanitizer every product comes from malloc
// instead: a pooled block would hide its misuse and its leaks from it.
#pragma once

#include <cstddef>
#include <memory>

namespace VNT {

class ProductPool {
public:
    static constexpr std::size_t slabBytes = 64 * 1024;
    static constexpr std::size_t granule = 16;
    // Blocks above this size come from malloc.
    static constexpr std::size_t largestPooled = 4096;

    ProductPool();
    // Every block must have been given back.
    ~ProductPool();
    ProductPool(const ProductPool&) = delete;
    ProductPool& operator=(const ProductPool&) = delete;

    // Room for size bytes, aligned for any object; throws std::bad_alloc.
    void* allocate(std::size_t size);
    // Gives back a block allocate made for the same size.
    void release(void* memory, std::size_t size) noexcept;
    // Slabs held for the size's blocks (0 for sizes above largestPooled).
    std::size_t heldSlabs(std::size_t size) const;

    // The memory every factory product lives in: the process's pool, or
    // malloc in a sanitized build.
    static void* allocateProduct(std::size_t size);
    static void releaseProduct(void* memory, std::size_t size) noexcept;

private:
    struct Slab;
    struct SizeClass;
    SizeClass& classOf(std::size_t size) const;

    std::unique_ptr<SizeClass[]> classes;
};

}  // namespace VNT
