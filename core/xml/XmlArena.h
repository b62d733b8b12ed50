// The memory of one parsed document: elements, attributes and texts are
// carved out of large blocks one after another and the blocks are freed
// together with the document's root, instead of one heap block per node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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
    // object); lives as long as the arena.
    void* allocate(std::size_t bytes, std::size_t alignment = alignof(std::max_align_t)) {
        char* at = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(next) + alignment - 1) &
                                           ~static_cast<std::uintptr_t>(alignment - 1));
        if (next && static_cast<std::size_t>(end - at) >= bytes) {
            next = at + bytes;
            return at;
        }
        return allocateInNewBlock(bytes == 0 ? 1 : bytes);
    }
    // A copy of the text with a zero byte after it.
    const char* copyText(const char* text, std::size_t length) {
        char* copy = static_cast<char*>(allocate(length + 1, 1));
        if (length > 0)
            std::memcpy(copy, text, length);
        copy[length] = '\0';
        return copy;
    }

private:
    // allocate when the current block has no room (a fresh block's start
    // is aligned for any object).
    void* allocateInNewBlock(std::size_t bytes);

    static constexpr std::size_t blockSize = 64 * 1024;

    std::vector<std::unique_ptr<char[]>> blocks;
    char* next = nullptr;
    char* end = nullptr;
};

}  // namespace VNT
