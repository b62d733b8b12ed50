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

void XmlArena::rewind(const Mark& m) {
    // The blocks added since the mark: large single allocations and, when
    // the small ones outgrew the mark's block, the current block.
    Block* const kept = current != m.block ? current : nullptr;
    std::unique_ptr<Block> keptBlock;
    for (std::size_t i = m.blocks; i < blocks.size(); ++i) {
        Block* block = blocks[i].get();
        if (block == kept) {
            keptBlock = std::move(blocks[i]);
            continue;
        }
        if (block->memory) {
            byAddress.erase(block->memory.get());
            block->memory.reset();
        }
    }
    blocks.resize(m.blocks);
    if (!kept) {
        // Still in the mark's block: only its free room grows back.
        if (current) {
            next = m.next;
            current->live = m.live;
        }
        return;
    }
    // The mark's block keeps what it held before the mark; one that holds
    // nothing goes (its memory may be gone already).
    if (m.block) {
        m.block->live = m.live;
        if (m.live == 0 && m.block->memory) {
            byAddress.erase(m.block->memory.get());
            m.block->memory.reset();
        }
    }
    kept->live = 0;
    next = kept->memory.get();
    end = next + kept->size;
    blocks.push_back(std::move(keptBlock));
}

}  // namespace VNT
