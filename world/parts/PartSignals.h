// The reflected signals of a part, typed, for native code to connect to
// without looking them up by name. PartInstance::registerClass() makes
// them; using one before throws.
#pragma once

#include "core/reflection/SignalDescriptor.h"
#include "world/parts/PartInstance.h"

#include <memory>

namespace VNT {
namespace PartSignals {

// "Touched", with the other part.
const Reflection::SignalDesc<PartInstance, void(std::shared_ptr<Instance>)>& touched();
const Reflection::SignalDesc<PartInstance, void()>& outfitChanged();

}  // namespace PartSignals
}  // namespace VNT
