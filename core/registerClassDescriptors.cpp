#include "core/registerClassDescriptors.h"

#include "core/Instance.h"
#include "core/ObjectValue.h"
#include "core/reflection/ProfilingItem.h"
#include "core/reflection/StatsItem.h"
#include "core/reflection/StatsService.h"

namespace VNT {

void registerClassDescriptors() {
    Instance::classDescriptor();
    ObjectValue::classDescriptor();
    Stats::StatsService::classDescriptor();
    Stats::Item::classDescriptor();
    Stats::ProfilingItem::classDescriptor();
}

}  // namespace VNT
