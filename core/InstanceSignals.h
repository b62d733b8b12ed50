// The reflected signals of every instance, typed, for native code to
// connect to or fire without looking them up by name: a renamed or
// retyped signal breaks the build instead of a lookup at run time.
// Instance::registerClass() makes them; using one before throws.
#pragma once

#include "core/Instance.h"
#include "core/reflection/SignalDescriptor.h"

#include <memory>

namespace VNT {
namespace InstanceSignals {

typedef Reflection::SignalDesc<Instance, void(std::shared_ptr<Instance>)> TreeSignal;

const TreeSignal& childAdded();
const TreeSignal& childRemoved();
const TreeSignal& descendantAdded();
const TreeSignal& descendantRemoving();
const TreeSignal& ancestryChanged();
const Reflection::SignalDesc<Instance, void(const Reflection::PropertyDescriptor*)>& changed();
// Declared on every instance; the data model fires it on itself for a
// change of a property anywhere in its tree.
const Reflection::SignalDesc<Instance, void(std::shared_ptr<Instance>, const Reflection::PropertyDescriptor*)>&
itemChanged();

}  // namespace InstanceSignals
}  // namespace VNT
