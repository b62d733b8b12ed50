#include "core/ObjectValue.h"

#include "core/ServiceProvider.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/RegisteredSignal.h"
#include "core/reflection/SignalDescriptor.h"

namespace VNT {

const char sObjectValue[] = "ObjectValue";

namespace {

using namespace Reflection;

const PropertyDescriptor* propValue = nullptr;
const SignalDesc<ObjectValue, void(std::shared_ptr<Instance>)>* eventChanged = nullptr;

const Instance* rootOf(const Instance* instance) {
    while (instance->getParent())
        instance = instance->getParent();
    return instance;
}

}  // namespace

const SignalDesc<ObjectValue, void(std::shared_ptr<Instance>)>& ObjectValue::changedSignal() {
    return registeredSignal(eventChanged, "Changed");
}

void ObjectValue::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    propValue = &property<ObjectValue>("Value", "Data", &ObjectValue::getValue, &ObjectValue::setValue,
                                       PropertyFlags::Standard);
    // Stands before the inherited "Changed" in the class's signal list.
    eventChanged = &signal<ObjectValue, void(std::shared_ptr<Instance>)>("Changed", {"value"});
}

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
    holdStrongly(target);
    raisePropertyChanged(propValue);
    eventChanged->raise(this, target);
}

void ObjectValue::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    Instance::onServiceProviderChanged(oldProvider, newProvider);
    holding = newProvider != nullptr;
    if (holding)
        holdStrongly(value.lock());
    else
        held.reset();  // may destroy the target (or this value) when nothing else holds it
}

void ObjectValue::onAncestorChanged(const AncestorChanged& event) {
    Instance::onAncestorChanged(event);
    if (!holding)
        return;
    if (!held) {
        // Moved out of its target's tree before being placed: nothing else
        // may keep the target alive now.
        holdStrongly(value.lock());
    } else if (!mayHoldStrongly(held.get()) && held.use_count() > 1) {
        // Moved into its target's tree, which keeps the target alive from
        // now on. When this value is the target's only owner, the target
        // is the root of the tree being changed, and letting go of it here
        // would destroy that tree in the middle of the change.
        held.reset();
    }
}

bool ObjectValue::mayHoldStrongly(const Instance* target) const {
    // A value pointing at itself is alive exactly as long as someone else
    // holds it; holding itself would keep it, and the tree around it, alive
    // for ever (a loaded copy dropped before it reached a data model).
    if (!holding || !target || target == this)
        return false;
    // In a data model's tree every value lets go when it leaves the tree
    // or the data model closes.
    if (ServiceProvider::findServiceProvider(this))
        return true;
    // Not placed yet: its own tree already keeps a target that lies in it.
    return rootOf(target) != rootOf(this);
}

void ObjectValue::holdStrongly(std::shared_ptr<Instance> target) {
    if (mayHoldStrongly(target.get()))
        held = std::move(target);
}

}  // namespace VNT
