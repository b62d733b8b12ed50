/*
 * Keeps, for each source object, a map from descriptor to signal object, and routes connections
 * and firings through it. Connecting goes through findSignal, which creates what is absent;
 * queries and firings only look up, so they leave an unused source unchanged. A ValueSlot turns
 * the raw argument pointers into values through its descriptor at each call.
 */
#include "core/reflection/SignalDescriptor.h"

namespace VNT {
namespace Reflection {

SignalDescriptor::SignalDescriptor(const ClassDescriptor& owner, const char* name)
    : MemberDescriptor(owner, name, "Signals") {
    // Runs before a derived constructor's body, so the signature has no arguments yet when the
    // owner's list receives this.
    const_cast<ClassDescriptor&>(owner).signals.declare(this);
}

SignalInstance* SignalDescriptor::findSignalInstance(const SignalSource* source) const {
    if (!source || !source->signalMap)
        return nullptr;
    auto it = source->signalMap->find(this);
    return it == source->signalMap->end() ? nullptr : it->second.get();
}

SignalInstance& SignalDescriptor::findSignal(SignalSource* source) const {
    if (!source->signalMap)
        source->signalMap.reset(new std::map<const SignalDescriptor*, std::shared_ptr<SignalInstance>>());
    // A new key starts as a null pointer; the reference lets the assignment below fill the map
    // entry itself.
    std::shared_ptr<SignalInstance>& instance = (*source->signalMap)[this];
    if (!instance)
        instance = std::make_shared<SignalInstance>(*source, *this);
    return *instance;
}

bool SignalDescriptor::hasHandlers(const SignalSource* source) const {
    const SignalInstance* instance = findSignalInstance(source);
    // The signal object stays after its last handler disconnects, so finding one is not enough.
    return instance && !instance->slots.empty();
}

void ValueSlot::call(void* const* arguments) { execute(signal->argumentValues(arguments)); }

Connection SignalDescriptor::connectValues(SignalSource* source, std::unique_ptr<ValueSlot> slot) const {
    if (!source)
        return Connection();
    // call() dereferences this, so it is set before the slot can be fired.
    slot->signal = this;
    return connectSlot(*source, std::move(slot));
}

Connection SignalDescriptor::connectSlot(SignalSource& source, std::unique_ptr<Slot> slot) const {
    return findSignal(&source).slots.connect(std::move(slot));
}

void SignalDescriptor::fire(const SignalSource* source, void* const* arguments) const {
    // The signal object stays while its handlers run, even if one of them
    // ends the source.
    if (!source || !source->signalMap)
        return;
    auto it = source->signalMap->find(this);
    if (it == source->signalMap->end())
        return;
    const std::shared_ptr<SignalInstance> instance = it->second;
    instance->slots.fire(arguments);
}

}  // namespace Reflection
}  // namespace VNT
