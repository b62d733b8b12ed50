// The links that the connection handles of a state name. A handle that held
// a copy of its link would need a finalizer to let go of it, and a
// finalizer costs every handle a call from the collector and one more
// collection before its memory comes back. A handle names a record
// instead: by its address and by the record's generation when the link was
// made. The record holds the link while the link's script slot lives; when
// the slot goes, the generation moves on, so that every handle of the old
// link reads as disconnected, and the record serves a later link.
//
// The records are freed with the collection, which the state and every
// slot share: a handle never names freed memory, and a slot that outlives
// its state still retires its record. The collection keeps as many records
// as the state has had links at once. Like every connection and firing,
// taking and retiring happen under the data-model lock.
//
// The collection also holds the memory charge of the links, in blocks of
// CHARGE_BLOCK links: every link held is charged, a block is taken when the
// links outgrow the blocks and one is given back when two are spare, so
// that a link made and dropped at once charges nothing anew.
// Like LuaApi.h, for the library's sources only.
#pragma once

#include "core/reflection/Connection.h"
#include "script/MemoryCharge.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

struct lua_State;

namespace VNT {

class ScriptContext;

namespace Lua {

class ConnectionRecords {
public:
    struct Record {
        Reflection::Connection link;
        std::uint64_t generation = 0;
        Record* nextFree = nullptr;
    };

    // What a handle holds: the record and its generation when the link was
    // made.
    struct Name {
        Record* record;
        std::uint64_t generation;

        // The record still holds the named link (which may have been
        // disconnected since: its slot lives on while a firing calls it).
        bool current() const { return record->generation == generation; }
    };

    ConnectionRecords() = default;
    ConnectionRecords(const ConnectionRecords&) = delete;
    ConnectionRecords& operator=(const ConnectionRecords&) = delete;

    // Links charged per block.
    static constexpr std::size_t CHARGE_BLOCK = 8;

    // Makes sure the charge covers one link more than are held, taking a
    // block from the state of L when it does not; throws MemoryCharge's
    // error, charging nothing, when the block would pass the limit.
    void reserve(lua_State* L, ScriptContext* context);
    // A record for a link, and its name: its link is empty, for the caller
    // to make.
    Name take();
    // The link's slot goes: its handles read as disconnected from now on,
    // and the record is free for another link.
    void retire(Record* record);

private:
    std::deque<Record> records;
    Record* firstFree = nullptr;
    std::size_t held = 0;
    std::vector<MemoryCharge> blocks;
};

}  // namespace Lua
}  // namespace VNT
