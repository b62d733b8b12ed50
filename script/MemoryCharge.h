// Native memory that engine objects hold for a script state (an instance a
// script made, a connection it holds), counted against the state's memory
// limit as the script's own Lua memory is, and given back when the object
// goes. Each charge steps the state's collector as that many bytes of Lua
// memory would, and one that would pass the limit first collects the
// state's garbage (objects that only dead Lua values held keep their
// charges until the collector frees those values), then refuses.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

struct lua_State;

namespace VNT {

class Instance;
class ScriptContext;

namespace Lua {

class MemoryCharge {
public:
    // About what a connection costs natively: its slot, handler reference,
    // record and its place in the signal's list.
    static constexpr std::size_t kConnectionBytes = 512;

    MemoryCharge() = default;
    MemoryCharge(MemoryCharge&& other) noexcept;
    MemoryCharge& operator=(MemoryCharge&& other) noexcept;
    MemoryCharge(const MemoryCharge&) = delete;
    MemoryCharge& operator=(const MemoryCharge&) = delete;
    // Gives the bytes back.
    ~MemoryCharge();

    // Charges the bytes to the state of L, whose script context is given
    // (nothing for null). Throws std::runtime_error "Not enough memory for
    // WHAT (N bytes)", charging nothing, when the limit would be passed.
    static MemoryCharge take(lua_State* L, ScriptContext* context, std::size_t bytes, const char* what);
    // The same without the error: false, with `into` untouched, when the
    // limit would be passed.
    static bool tryTake(lua_State* L, ScriptContext* context, std::size_t bytes, MemoryCharge& into);
    // Whether the state may grow by the bytes, after collecting its
    // garbage when it may not at first.
    static bool makeRoom(lua_State* L, std::size_t bytes);
    // Charges every instance of the tree, as made for a script (a new
    // instance, a copy), until the instance goes; throws as take does.
    static void chargeInstances(lua_State* L, Instance* root);

private:
    std::shared_ptr<std::atomic<std::int64_t>> ledger;
    std::int64_t bytes = 0;
};

}  // namespace Lua
}  // namespace VNT
