/*
 * Moves text byte counts between an instance's attached record and the counter of the script state
 * that set the text. charge finds the record, asks MemoryCharge for room, and only then replaces
 * the old amount with the new one; chargeTree feeds it a whole subtree. What a record still holds
 * when it is destroyed goes back to the counters it came from.
 */
#include "script/TextCharges.h"

#include "core/Instance.h"
#include "core/reflection/PropertyDescriptor.h"
#include "script/MemoryCharge.h"
#include "script/ScriptContext.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace VNT {
namespace Lua {

namespace {

// Shared, so an entry can still pay back after the state has let go of its counter.
typedef std::shared_ptr<std::atomic<std::int64_t>> Ledger;

// What one instance was charged, per property and state.
struct Charges {
    struct Entry {
        const Reflection::PropertyDescriptor* property;
        Ledger ledger;
        std::int64_t bytes;
    };
    std::vector<Entry> entries;

    Charges() = default;
    // A copy would give the same bytes back twice.
    Charges(const Charges&) = delete;
    Charges& operator=(const Charges&) = delete;
    ~Charges() {
        for (const Entry& entry : entries)
            *entry.ledger -= entry.bytes;
    }
};

}  // namespace

void TextCharges::charge(lua_State* L, Instance* instance, const Reflection::PropertyDescriptor& property,
                         std::size_t bytes) {
    ScriptContext* context = ScriptContext::getContext(L);
    const ScriptAllocator::Counters* counters = context ? context->getAllocCounters() : nullptr;
    if (!counters || !instance)
        return;
    const Ledger& ledger = counters->engineBytes;
    const auto size = static_cast<std::int64_t>(bytes);
    Charges* charges = instance->findAssociation<Charges>();
    Charges::Entry* previous = nullptr;
    if (charges)
        for (Charges::Entry& entry : charges->entries)
            if (entry.property == &property)
                previous = &entry;
    // Only growth needs room: from 100 to 130 bytes under the same ledger asks for 30, but under
    // another state's ledger for all 130.
    const std::int64_t given = previous && previous->ledger == ledger ? previous->bytes : 0;
    if (size > given && !MemoryCharge::makeRoom(L, static_cast<std::size_t>(size - given)))
        throw std::runtime_error("Not enough memory for the " + property.name.toString() + " of " +
                                 instance->getName() + " (" + std::to_string(bytes) + " bytes)");
    if (!charges) {
        // Empty text on an instance without a record creates none.
        if (size == 0)
            return;
        charges = &instance->association<Charges>();
    }
    // The old bytes leave the ledger they were put on, perhaps another state's.
    if (previous) {
        *previous->ledger -= previous->bytes;
        previous->ledger = ledger;
        previous->bytes = size;
    } else {
        charges->entries.push_back(Charges::Entry{&property, ledger, size});
    }
    *ledger += size;
}

void TextCharges::chargeTree(lua_State* L, Instance* root) {
    std::vector<Instance*> pending{root};
    while (!pending.empty()) {
        Instance* instance = pending.back();
        pending.pop_back();
        // A throw midway leaves earlier instances charged until their records go.
        for (const Reflection::PropertyDescriptor* property : instance->getDescriptor().properties)
            if (property->getKind() == Reflection::ValueKind::String)
                charge(L, instance, *property, property->typed<std::string>().getValue(instance).size());
        if (auto children = instance->getChildren())
            for (const auto& child : *children)
                pending.push_back(child.get());
    }
}

}  // namespace Lua
}  // namespace VNT
