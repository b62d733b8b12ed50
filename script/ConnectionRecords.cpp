/*
 * Keeps link records on a free list over a deque, so a retired record is reused before a new one
 * is made; reserve must run before take, which does not check the charge.
 */
#include "script/ConnectionRecords.h"

namespace VNT {
namespace Lua {

void ConnectionRecords::reserve(lua_State* L, ScriptContext* context) {
    if (held < blocks.size() * CHARGE_BLOCK)
        return;
    MemoryCharge block = MemoryCharge::take(L, context, CHARGE_BLOCK * MemoryCharge::kConnectionBytes, "a connection");
    blocks.push_back(std::move(block));
}

ConnectionRecords::Name ConnectionRecords::take() {
    Record* record = firstFree;
    if (record) {
        firstFree = record->nextFree;
        record->nextFree = nullptr;
    } else {
        // A deque keeps the addresses of its elements as it grows.
        records.emplace_back();
        record = &records.back();
    }
    ++held;
    return Name{record, record->generation};
}

void ConnectionRecords::retire(Record* record) {
    --held;
    // With three blocks, one goes back when held falls to 8; a lone block is kept, since 0 + 16
    // exceeds 8.
    if (held + 2 * CHARGE_BLOCK <= blocks.size() * CHARGE_BLOCK)
        blocks.pop_back();
    ++record->generation;
    record->link = Reflection::Connection();
    record->nextFree = firstFree;
    firstFree = record;
}

}  // namespace Lua
}  // namespace VNT
