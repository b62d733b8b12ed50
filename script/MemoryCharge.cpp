#include "script/MemoryCharge.h"

#include "core/CallBudget.h"
#include "core/Instance.h"
#include "script/LuaApi.h"
#include "script/ScriptContext.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace VNT {
namespace Lua {

namespace {

// The native bytes charged between two steps of a state's collector.
constexpr std::size_t kStepBytes = 4u << 10;
// The growth after a collection, as a factor of what is held at its end,
// that the steps wait for: the collector's own pause (200 %).
constexpr std::int64_t kRestFactor = 2;

// The charge of an instance made for a script, kept with the instance.
struct InstanceCharge {
    MemoryCharge charge;
};

}  // namespace

MemoryCharge::MemoryCharge(MemoryCharge&& other) noexcept
    : ledger(std::move(other.ledger)), bytes(std::exchange(other.bytes, 0)) {}

MemoryCharge& MemoryCharge::operator=(MemoryCharge&& other) noexcept {
    if (this != &other) {
        if (ledger)
            *ledger -= bytes;
        ledger = std::move(other.ledger);
        bytes = std::exchange(other.bytes, 0);
    }
    return *this;
}

MemoryCharge::~MemoryCharge() {
    if (ledger)
        *ledger -= bytes;
}

namespace {

// Whether the state of those counters may grow by the bytes, after
// collecting its garbage when it may not at first.
bool roomAfterCollecting(lua_State* L, const ScriptAllocator::Counters* counters, std::size_t bytes) {
    if (ScriptContext::hasRoomFor(counters, bytes))
        return true;
    lua_gc(L, LUA_GCCOLLECT, 0);
    return ScriptContext::hasRoomFor(counters, bytes);
}

// The collector paces itself by the Lua memory alone: the charges step it
// for the native bytes, as for Lua's own (every few kibibytes, as a step
// has a cost of its own), so that dead values free the objects they held
// at the pace those cost. What counts is the growth of what the engine
// holds since the last step: charges that are given back before it grows
// (a connection made and dropped at once) leave nothing to collect, and
// step nothing. Like the collector after its own collections, the steps
// rest after one that ends a collection until the Lua and engine bytes
// together have doubled.
void stepForGrowth(lua_State* L, ScriptAllocator::Counters& counters) {
    const std::int64_t held = counters.engineBytes->load(std::memory_order_relaxed);
    if (held < counters.engineBytesStepped)
        counters.engineBytesStepped = held;
    const std::int64_t growth = held - counters.engineBytesStepped;
    if (growth < static_cast<std::int64_t>(kStepBytes))
        return;
    counters.engineBytesStepped = held;
    if (held + counters.heldBytes < counters.stepsResumeAt)
        return;
    counters.stepsResumeAt = 0;
    if (!lua_gc(L, LUA_GCSTEP, static_cast<int>(growth >> 10)))
        return;
    const std::int64_t kept = counters.engineBytes->load(std::memory_order_relaxed) + counters.heldBytes;
    std::int64_t resumeAt = kRestFactor * kept;
    // Under a limit, the rest ends halfway to it: a Lua allocation past the
    // limit fails without a collection first.
    if (counters.limit > 0)
        resumeAt = std::min(resumeAt, kept + (counters.limit - kept) / 2);
    counters.stepsResumeAt = resumeAt;
}

}  // namespace

bool MemoryCharge::makeRoom(lua_State* L, std::size_t bytes) {
    const ScriptContext* context = ScriptContext::getContext(L);
    return roomAfterCollecting(L, context ? context->getAllocCounters() : nullptr, bytes);
}

bool MemoryCharge::tryTake(lua_State* L, ScriptContext* context, std::size_t bytes, MemoryCharge& into) {
    ScriptAllocator::Counters* counters = context ? context->getAllocCounters() : nullptr;
    if (!counters)
        return true;
    if (!roomAfterCollecting(L, counters, bytes))
        return false;
    if (into.ledger)
        *into.ledger -= into.bytes;
    into.ledger = counters->engineBytes;
    into.bytes = static_cast<std::int64_t>(bytes);
    *into.ledger += into.bytes;
    stepForGrowth(L, *counters);
    return true;
}

namespace {

[[noreturn]] void refuse(const std::string& what, std::size_t bytes) {
    throw std::runtime_error("Not enough memory for " + what + " (" + std::to_string(bytes) + " bytes)");
}

}  // namespace

MemoryCharge MemoryCharge::take(lua_State* L, ScriptContext* context, std::size_t bytes, const char* what) {
    MemoryCharge made;
    if (!tryTake(L, context, bytes, made))
        refuse(what, bytes);
    return made;
}

namespace {

// Charges the instance, unless it was charged before.
void chargeInstance(lua_State* L, ScriptContext* context, Instance* instance) {
    if (instance->findAssociation<InstanceCharge>())
        return;
    MemoryCharge charge;
    if (!MemoryCharge::tryTake(L, context, CallBudget::kInstanceBytes, charge))
        refuse("a new " + instance->getClassName().toString(), CallBudget::kInstanceBytes);
    instance->association<InstanceCharge>().charge = std::move(charge);
}

}  // namespace

void MemoryCharge::chargeInstances(lua_State* L, Instance* root) {
    ScriptContext* context = ScriptContext::getContext(L);
    chargeInstance(L, context, root);
    // A new instance has no children: only a copy has a tree to walk.
    if (!root->getChildren())
        return;
    std::vector<Instance*> pending{root};
    while (!pending.empty()) {
        Instance* instance = pending.back();
        pending.pop_back();
        chargeInstance(L, context, instance);
        if (auto children = instance->getChildren())
            for (const auto& child : *children)
                pending.push_back(child.get());
    }
}

}  // namespace Lua
}  // namespace VNT
