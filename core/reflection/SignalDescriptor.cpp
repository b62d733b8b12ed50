#include "core/reflection/SignalDescriptor.h"

namespace VNT {
namespace Reflection {

SignalDescriptor::SignalDescriptor(const ClassDescriptor& owner, const char* name)
    : MemberDescriptor(owner, name, "Signals") {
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
    std::shared_ptr<SignalInstance>& instance = (*source->signalMap)[this];
    if (!instance)
        instance = newSignalInstance(*source);
    return *instance;
}

}  // namespace Reflection
}  // namespace VNT
