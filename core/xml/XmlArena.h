// The memory of one parsed document: elements, attributes and texts are
// carved out of large blocks one after another and the blocks are freed
// together with the document's root, instead of one heap block per node.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace VNT {

class XmlArena {
public:
    XmlArena();
    ~XmlArena();
    XmlArena(const XmlArena&) = delete;
    XmlArena& operator=(const XmlArena&) = delete;

    // Room for bytes, aligned for any object; lives as long as the arena.
    void* allocate(std::size_t bytes) {
        bytes = bytes == 0 ? alignment : (bytes + alignment - 1) & ~(alignment - 1);
        if (static_cast<std::size_t>(end - next) >= bytes) {
            void* at = next;
            next += bytes;
            return at;
        }
        return allocateInNewBlock(bytes);
    }

private:
    static constexpr std::size_t alignment = alignof(std::max_align_t);
    // allocate when the current block is full; bytes is already rounded.
    void* allocateInNewBlock(std::size_t bytes);

    // Below the size from which the C library maps every block freshly
    // from the kernel, so that a process that parses again and again
    // re-uses memory it already has.
    static constexpr std::size_t blockSize = 64 * 1024;

    std::vector<std::unique_ptr<char[]>> blocks;
    char* next = nullptr;
    char* end = nullptr;
};

}  // namespace VNT
