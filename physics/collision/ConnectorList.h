// The state a contact keeps only while its shapes touch or just touched: the
// contact connectors it owns and the step of its last touch, in one block
// taken from BodyPool (a header, the room and the pointers). A pile's
// touching block contacts hold four connectors each; a list then takes 48
// bytes. No block while the list is empty and no touch is remembered: a
// broadphase pair whose shapes rest apart costs one word here.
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
    bool empty() const { return size() == 0; }
    ContactConnector* operator[](int i) const { return items()[i]; }
    ContactConnector* back() const { return items()[block->count - 1]; }

    // The step of the last touch, -1 for none.
    std::int32_t touchStep() const { return block ? block->touchStep : -1; }
    // Remembers the step of the last touch (-1: none).
    void setTouchStep(std::int32_t step) {
        if (step == -1) {
            if (block) {
                block->touchStep = -1;
                if (block->count == 0)
                    release();
            }
            return;
        }
        if (!block)
            resize(0);
        block->touchStep = step;
    }

    // Takes the connector at the end; an empty list first makes room for
    // firstRoom (the most its contact kind usually holds).
    void pushBack(std::unique_ptr<ContactConnector> c, std::uint32_t firstRoom = 4) {
        if (!block || block->count == block->room)
            resize(block && block->room ? 2 * block->room : firstRoom);
        items()[block->count++] = c.release();
    }
    // Hands back the connector at i; the last one takes its place. The
    // block goes with the last connector unless it remembers a touch.
    std::unique_ptr<ContactConnector> takeAt(int i) {
        std::unique_ptr<ContactConnector> out(items()[i]);
        items()[i] = items()[--block->count];
        if (block->count == 0)
            shrinkEmpty();
        return out;
    }
    // Hands back the connector at the end.
    std::unique_ptr<ContactConnector> takeBack() { return takeAt(size() - 1); }
    // Empties the list once the caller has taken every connector out by its
    // place (in list order, which takeAt would change).
    void forget() {
        if (block) {
            block->count = 0;
            shrinkEmpty();
        }
    }
    // Deletes every connector and the block.
    void clear() {
        while (size() > 0)
            takeBack();
        if (block)
            release();
    }

private:
    // The pointers follow the block's header.
    struct Block {
        std::uint32_t count;
        std::uint32_t room;
        std::int32_t touchStep;
        std::uint32_t unused;
    };
    static_assert(sizeof(Block) % alignof(ContactConnector*) == 0, "the pointers follow the header");
    static std::size_t bytesFor(std::uint32_t room) { return sizeof(Block) + room * sizeof(ContactConnector*); }
    ContactConnector** items() const { return reinterpret_cast<ContactConnector**>(block + 1); }
    // A block of the given room with the list's connectors and touch.
    void resize(std::uint32_t room) {
        Block* other = static_cast<Block*>(BodyPool::allocate(bytesFor(room)));
        other->count = 0;
        other->room = room;
        other->touchStep = -1;
        other->unused = 0;
        if (block) {
            ContactConnector** to = reinterpret_cast<ContactConnector**>(other + 1);
            for (std::uint32_t i = 0; i < block->count; ++i)
                to[i] = items()[i];
            other->count = block->count;
            other->touchStep = block->touchStep;
            release();
        }
        block = other;
    }
    // An emptied list: no block, or only the header while a touch is
    // remembered (a pile that falls asleep keeps its touches, not the room
    // of its connectors).
    void shrinkEmpty() {
        if (block->touchStep == -1)
            release();
        else if (block->room != 0)
            resize(0);
    }
    void release() {
        BodyPool::release(block, bytesFor(block->room));
        block = nullptr;
    }

    Block* block = nullptr;
};

}  // namespace VNT
