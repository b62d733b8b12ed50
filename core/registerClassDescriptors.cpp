#include "core/registerClassDescriptors.h"

#include "core/Instance.h"
#include "core/ObjectValue.h"

namespace VNT {

void registerClassDescriptors() {
    Instance::classDescriptor();
    ObjectValue::classDescriptor();
}

}  // namespace VNT
