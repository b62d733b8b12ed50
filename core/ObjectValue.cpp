#include "core/ObjectValue.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"

namespace VNT {

const char sObjectValue[] = "ObjectValue";

namespace {

using namespace Reflection;

const PropertyDescriptor* propValue = nullptr;
const SignalDesc<ObjectValue, void(std::shared_ptr<Instance>)>* eventChanged = nullptr;

}  // namespace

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

ObjectValue::~ObjectValue() { value.reset(); }

void ObjectValue::setValue(Instance* newValue) {
    if (newValue == value.get())
        return;
    value = shared_from(newValue);
    raisePropertyChanged(propValue);
    eventChanged->raise(this, value);
}

}  // namespace VNT
