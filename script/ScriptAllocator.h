// The allocation function of every Lua state of a script context. Lua makes
// very many tiny blocks, so blocks of up to 16 bytes and of 17 to 32 bytes
// come from two process-wide pools of fixed-size chunks, and blocks of 33 to
// 64 bytes (value-type userdata, tables, closures: what scripts make and drop
// most) from chunks that each state keeps for reuse once freed; larger
// blocks come from the C heap. Each state counts what it holds in a Counters
// record, which Lua hands back to the allocator as its user data.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace VNT {

class ScriptAllocator {
public:
    class Counters {
    public:
        Counters() = default;
        // Releases the kept chunks; the state has been closed.
        ~Counters();
        Counters(const Counters&) = delete;
        Counters& operator=(const Counters&) = delete;

        std::int32_t bytes = 0;
        std::int32_t blocks = 0;
        std::int32_t peakBytes = 0;
        std::int32_t peakBlocks = 0;
        // The bytes held, in full, and the most the state may hold while
        // script code runs (0: no limit). Past it, growth fails and Lua
        // raises "not enough memory". Only while armed: elsewhere (the
        // engine's own calls on threads that are not running) a Lua error
        // could not be caught.
        std::int64_t heldBytes = 0;
        std::int64_t limit = 0;
        bool armed = false;
        // The bytes of text that engine objects hold for the state's scripts
        // (TextCharges), counted against the same limit; shared with the
        // charges, which may outlive the state.
        std::shared_ptr<std::atomic<std::int64_t>> engineBytes = std::make_shared<std::atomic<std::int64_t>>(0);
        // The engine bytes when the charges last stepped the collector, or
        // the least they have been since: the charges step it for what the
        // engine holds more than that (MemoryCharge).
        std::int64_t engineBytesStepped = 0;
        // Once a step of the charges has ended a collection, the Lua and
        // engine bytes that the next one waits for (0: none is waited for).
        std::int64_t stepsResumeAt = 0;

        // Asked before an armed state grows by a block of STOP_CHECK_BYTES
        // or more: true refuses the block (Lua raises its memory error) and
        // sets refusedLarge. The script context stops large copies (a
        // concatenation, a table's growth) of a thread the timeout has
        // struck this way, which the instruction hook would reach only
        // after many of them.
        static constexpr std::size_t STOP_CHECK_BYTES = 16 << 10;
        bool (*refusesLarge)(void* owner) = nullptr;
        void* owner = nullptr;
        bool refusedLarge = false;

        // The size of the chunks that the state keeps, and the list of those
        // freed (only the state's own thread of the moment allocates from
        // it, so it needs no lock). Chunks come from slabs of WIDE_SLAB
        // chunks aligned to their size, so that a value-type userdata (40
        // bytes of Lua header and its payload) fills one cache line instead
        // of straddling two; the slabs go with the counters.
        static constexpr std::size_t WIDE_CHUNK = 64;
        static constexpr std::size_t WIDE_SLAB = 64;
        void* spareWide = nullptr;
        // The slabs, linked through their last chunk, which is never handed
        // out.
        void* wideSlabs = nullptr;

        void clear() {
            bytes = blocks = peakBytes = peakBlocks = 0;
            heldBytes = 0;
        }
        void resetPeaks() { peakBytes = peakBlocks = 0; }
        void read(std::int32_t& heldBytes, std::int32_t& heldBlocks) const {
            heldBytes = bytes;
            heldBlocks = blocks;
        }
        void readAll(std::int32_t& heldBytes, std::int32_t& heldBlocks, std::int32_t& peakHeldBytes,
                     std::int32_t& peakHeldBlocks) const {
            read(heldBytes, heldBlocks);
            peakHeldBytes = peakBytes;
            peakHeldBlocks = peakBlocks;
        }
    };

    // Lua's allocation contract: a new size of 0 frees and answers null, an
    // old size of 0 means there is no old block. When the new block cannot
    // be had, answers null and leaves the old block and the counters as they
    // were, so that Lua raises its memory error.
    static void* allocate(void* counters, void* block, std::size_t oldSize, std::size_t newSize);

    // The pools keep what they took from the heap for the next block, so
    // the process would hold the peak of every state it ever ran at once.
    // Gives their memory back when no pooled block is in use; the caller
    // makes sure no state takes a block meanwhile (none is open).
    static void releasePools();
};

}  // namespace VNT
