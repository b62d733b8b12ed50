// The memory of one parsed document: elements, attributes and texts are
// carved out of large blocks one after another and the blocks are freed
// together with the document's root, instead of one heap block per node.
// Each block counts the allocations made in it that are still in use: once
// every one of them is given back, the block's memory goes back to the
// system at once (a loader gives back the items it has read, so that a
// large document does not stay whole while what it describes is built).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace VNT {

class XmlArena {
public:
    XmlArena();
    ~XmlArena();
    XmlArena(const XmlArena&) = delete;
    XmlArena& operator=(const XmlArena&) = delete;

    // Room for bytes at the alignment (a power of two, at most that of any
    // object); lives until it is released or the arena goes.
    void* allocate(std::size_t bytes, std::size_t alignment = alignof(std::max_align_t)) {
        char* at = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(next) + alignment - 1) &
                                           ~static_cast<std::uintptr_t>(alignment - 1));
        if (next && static_cast<std::size_t>(end - at) >= bytes) {
            next = at + bytes;
            ++current->live;
            return at;
        }
        return allocateInNewBlock(bytes == 0 ? 1 : bytes);
    }
    // The allocation at p is no longer used (given once per allocation).
    void release(const void* p);
    // Blocks whose memory is still held.
    std::size_t heldBlocks() const { return byAddress.size(); }

private:
    struct Block {
        std::unique_ptr<char[]> memory;
        std::size_t size = 0;
        std::size_t live = 0;
    };

    // allocate when the current block has no room (a fresh block's start
    // is aligned for any object).
    void* allocateInNewBlock(std::size_t bytes);
    Block* addBlock(std::size_t size);

    // Below the size from which the C library maps every block freshly
    // from the kernel, so that a process that parses again and again
    // re-uses memory it already has.
    static constexpr std::size_t blockSize = 64 * 1024;

    std::vector<std::unique_ptr<Block>> blocks;
    // The blocks that still hold memory, by the address of their memory.
    std::map<const char*, Block*> byAddress;
    Block* current = nullptr;
    char* next = nullptr;
    char* end = nullptr;
};

}  // namespace VNT
