#include "core/xml/XmlArena.h"

namespace VNT {

namespace {

constexpr std::size_t alignment = alignof(std::max_align_t);

std::size_t roundUp(std::size_t bytes) { return (bytes + alignment - 1) & ~(alignment - 1); }

}  // namespace

XmlArena::XmlArena() = default;

XmlArena::~XmlArena() = default;

void* XmlArena::allocate(std::size_t bytes) {
    bytes = roundUp(bytes == 0 ? 1 : bytes);
    if (static_cast<std::size_t>(end - next) < bytes) {
        // An object larger than a block gets a block of its own; the
        // current block stays open for the small ones that follow.
        if (bytes > blockSize / 4) {
            blocks.emplace_back(new char[bytes]);
            return blocks.back().get();
        }
        blocks.emplace_back(new char[blockSize]);
        next = blocks.back().get();
        end = next + blockSize;
    }
    void* at = next;
    next += bytes;
    return at;
}

}  // namespace VNT
