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

public:
    // Where the next allocation goes: rewind gives back everything
    // allocated after it at once.
    struct Mark {
        Block* block = nullptr;
        char* next = nullptr;
        std::size_t live = 0;
        std::size_t blocks = 0;
    };
    Mark mark() const { return Mark{current, next, current ? current->live : 0, blocks.size()}; }
    // Gives back every allocation made since the mark, whose objects are
    // gone already and of which none was released: the memory is used again
    // by the allocations that follow, so that a reader that keeps only a
    // little of a document at a time works in memory the cache holds.
    // Blocks added since the mark go, but for the current one, which is
    // kept empty for what follows.
    void rewind(const Mark& m);

private:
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
