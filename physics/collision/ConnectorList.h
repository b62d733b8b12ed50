// The contact connectors one contact owns, in one block: a count, the room
// and the pointers, taken from BodyPool. A pile's touching block contacts
// hold four connectors each; a list then takes 48 bytes where a vector and
// its array took two allocations of 80. No block while the list is empty.
#pragma once

#include "physics/collision/ContactConnector.h"
#include "physics/kernel/BodyPool.h"

#include <cstdint>
#include <memory>

namespace VNT {

class ConnectorList {
public:
    ConnectorList() = default;
    ~ConnectorList() { clear(); }
    ConnectorList(const ConnectorList&) = delete;
    ConnectorList& operator=(const ConnectorList&) = delete;

    int size() const { return block ? static_cast<int>(block->count) : 0; }
    bool empty() const { return !block; }
    ContactConnector* operator[](int i) const { return items()[i]; }
    ContactConnector* back() const { return items()[block->count - 1]; }

    // Takes the connector at the end.
    void pushBack(std::unique_ptr<ContactConnector> c) {
        if (!block || block->count == block->room)
            grow();
        items()[block->count++] = c.release();
    }
    // Hands back the connector at i; the last one takes its place. The
    // block goes with the last connector.
    std::unique_ptr<ContactConnector> takeAt(int i) {
        std::unique_ptr<ContactConnector> out(items()[i]);
        items()[i] = items()[--block->count];
        if (block->count == 0)
            release();
        return out;
    }
    // Hands back the connector at the end.
    std::unique_ptr<ContactConnector> takeBack() { return takeAt(size() - 1); }
    // Drops the block once the caller has taken every connector out by its
    // place (in list order, which takeAt would change).
    void forget() {
        if (block)
            release();
    }
    // Deletes every connector and the block.
    void clear() {
        while (block)
            takeBack();
    }

private:
    // The pointers follow the block's header.
    struct Block {
        std::uint32_t count;
        std::uint32_t room;
    };
    static_assert(sizeof(Block) % alignof(ContactConnector*) == 0, "the pointers follow the header");
    static std::size_t bytesFor(std::uint32_t room) { return sizeof(Block) + room * sizeof(ContactConnector*); }
    ContactConnector** items() const { return reinterpret_cast<ContactConnector**>(block + 1); }
    // Four first (a face on a face), then twice the room.
    void grow() {
        const std::uint32_t room = block ? 2 * block->room : 4;
        Block* bigger = static_cast<Block*>(BodyPool::allocate(bytesFor(room)));
        bigger->count = 0;
        bigger->room = room;
        if (block) {
            ContactConnector** to = reinterpret_cast<ContactConnector**>(bigger + 1);
            for (std::uint32_t i = 0; i < block->count; ++i)
                to[i] = items()[i];
            bigger->count = block->count;
            release();
        }
        block = bigger;
    }
    void release() {
        BodyPool::release(block, bytesFor(block->room));
        block = nullptr;
    }

    Block* block = nullptr;
};

}  // namespace VNT
