#include "core/xml/XmlArena.h"

namespace VNT {

XmlArena::XmlArena() = default;

XmlArena::~XmlArena() = default;

XmlArena::Block* XmlArena::addBlock(std::size_t size) {
    blocks.push_back(std::make_unique<Block>());
    Block* block = blocks.back().get();
    block->memory.reset(new char[size]);
    block->size = size;
    byAddress.emplace(block->memory.get(), block);
    return block;
}

void* XmlArena::allocateInNewBlock(std::size_t bytes) {
    // An object larger than a block gets a block of its own; the current
    // block stays open for the small ones that follow.
    if (bytes > blockSize / 4) {
        Block* own = addBlock(bytes);
        own->live = 1;
        return own->memory.get();
    }
    // A current block nothing uses any more goes now.
    if (current && current->live == 0) {
        byAddress.erase(current->memory.get());
        current->memory.reset();
    }
    current = addBlock(blockSize);
    next = current->memory.get() + bytes;
    end = current->memory.get() + blockSize;
    current->live = 1;
    return current->memory.get();
}

void XmlArena::release(const void* p) {
    const char* at = static_cast<const char*>(p);
    auto it = byAddress.upper_bound(at);
    if (it == byAddress.begin())
        return;
    --it;
    Block* block = it->second;
    if (at >= it->first + block->size || block->live == 0)
        return;
    if (--block->live > 0 || block == current)
        return;
    byAddress.erase(it);
    block->memory.reset();
}

}  // namespace VNT
