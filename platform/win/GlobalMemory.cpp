/*
 * Keeps memory blocks in one process-wide table, keyed by a running number that is handed out
 * disguised as a pointer. Every call looks its handle up under the table's mutex, so an unknown
 * one is detected without being dereferenced. The mutex guards the table and lock counts, not the
 * bytes that callers write through a locked pointer.
 */
#include "platform/win/GlobalMemory.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

namespace win {

namespace {

struct Block {
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t size = 0;
    unsigned locks = 0;
};

// Handles are numbers that are never reused, so a stale one stays unknown.
struct Table {
    std::mutex lock;
    std::unordered_map<std::uintptr_t, Block> blocks;
    std::uintptr_t next = 1;
};

Table& table() {
    static Table t;
    return t;
}

std::uintptr_t idOf(HGLOBAL block) { return reinterpret_cast<std::uintptr_t>(block); }

}  // namespace

HGLOBAL GlobalAlloc(UINT, std::size_t bytes) {
    if (bytes > kLargestGlobalBlock)
        return nullptr;
    Block b;
    // Keep one byte even for an empty block so that its memory has an address.
    b.bytes.reset(new (std::nothrow) unsigned char[bytes ? bytes : 1]);
    if (!b.bytes)
        return nullptr;
    std::memset(b.bytes.get(), 0, bytes ? bytes : 1);
    b.size = bytes;
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    // Numbering starts at 1, so a null handle matches no block and a successful call never returns
    // null.
    const std::uintptr_t id = t.next++;
    t.blocks.emplace(id, std::move(b));
    return reinterpret_cast<HGLOBAL>(id);
}

void* GlobalLock(HGLOBAL block) {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.blocks.find(idOf(block));
    if (it == t.blocks.end())
        return nullptr;
    ++it->second.locks;
    // The bytes have their own heap allocation, so this pointer survives growth of the map and
    // stays valid until GlobalFree.
    return it->second.bytes.get();
}

BOOL GlobalUnlock(HGLOBAL block) {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.blocks.find(idOf(block));
    // The zero test keeps the unsigned count from wrapping.
    if (it == t.blocks.end() || it->second.locks == 0)
        return FALSE;
    // Going from 2 locks to 1 answers TRUE; from 1 to 0 answers FALSE, the same as a bad handle.
    return --it->second.locks ? TRUE : FALSE;
}

std::size_t GlobalSize(HGLOBAL block) {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.blocks.find(idOf(block));
    return it == t.blocks.end() ? 0 : it->second.size;
}

UINT GlobalFlags(HGLOBAL block) {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.blocks.find(idOf(block));
    return it == t.blocks.end() ? GMEM_INVALID_HANDLE : it->second.locks;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    // Erasing releases the bytes whatever the lock count, which ends every pointer GlobalLock gave
    // for this block.
    return t.blocks.erase(idOf(block)) ? nullptr : block;
}

}  // namespace win
