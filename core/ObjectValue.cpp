#include "core/ObjectValue.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"

namespace VNT {

const char sObjectValue[] = "ObjectValue";

namespace {

using namespace Reflection;

const ObjectValue::Creator objectValueCreator;

RefPropDescriptor<ObjectValue, Instance> propValue("Value", "Data", &ObjectValue::getValue, &ObjectValue::setValue,
                                                   PropertyFlags::Standard);
// Stands before the inherited "Changed" in the class's signal list.
SignalDesc<ObjectValue, void(std::shared_ptr<Instance>)> eventChanged("Changed", {"value"});

}  // namespace

ObjectValue::ObjectValue() { setName("Value"); }

ObjectValue::~ObjectValue() { value.reset(); }

void ObjectValue::setValue(Instance* newValue) {
    if (newValue == value.get())
        return;
    value = shared_from(newValue);
    raisePropertyChanged(&propValue);
    eventChanged.raise(this, value);
}

}  // namespace VNT
