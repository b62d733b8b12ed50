#include "core/xml/XmlArena.h"

namespace VNT {

XmlArena::XmlArena() = default;

XmlArena::~XmlArena() = default;

void* XmlArena::allocateInNewBlock(std::size_t bytes) {
    // An object larger than a block gets a block of its own; the current
    // block stays open for the small ones that follow.
    if (bytes > blockSize / 4) {
        blocks.emplace_back(new char[bytes]);
        return blocks.back().get();
    }
    blocks.emplace_back(new char[blockSize]);
    next = blocks.back().get();
    end = next + blockSize;
    void* at = next;
    next += bytes;
    return at;
}

}  // namespace VNT
