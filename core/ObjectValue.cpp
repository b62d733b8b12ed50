#include "core/ObjectValue.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"

namespace VNT {

const char sObjectValue[] = "ObjectValue";

namespace {

using namespace Reflection;

const ObjectValue::Creator objectValueCreator;

RefPropDescriptor<ObjectValue, Instance> propValue("Value", "Data", &ObjectValue::getValue, &ObjectValue::setValue,
                                                   PropertyDescriptor::PUBLIC | PropertyDescriptor::STREAMING);
// Stands before the inherited "Changed" in the class's signal list.
SignalDesc<ObjectValue, void(std::shared_ptr<Instance>)> eventChanged("Changed", {"value"});

}  // namespace

ObjectValue::ObjectValue() { setName("Value"); }

ObjectValue::~ObjectValue() { held.reset(); }

Instance* ObjectValue::getValue() const {
    if (held)
        return held.get();
    // Alive only while someone else holds it, so the plain pointer stays
    // valid after the lock is dropped.
    return value.lock().get();
}

void ObjectValue::setValue(Instance* newValue) {
    if (newValue == getValue())
        return;
    std::shared_ptr<Instance> target = shared_from(newValue);
    value = target;
    // The previous target may go only after the new one is stored.
    std::shared_ptr<Instance> previous = std::move(held);
    if (holding)
        held = target;
    raisePropertyChanged(&propValue);
    eventChanged.raise(this, target);
}

void ObjectValue::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    Instance::onServiceProviderChanged(oldProvider, newProvider);
    holding = newProvider != nullptr;
    if (holding)
        held = value.lock();
    else
        held.reset();  // may destroy the target (or this value) when nothing else holds it
}

}  // namespace VNT
