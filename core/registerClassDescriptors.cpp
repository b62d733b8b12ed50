#include "core/registerClassDescriptors.h"

#include "core/Instance.h"
#include "core/ObjectValue.h"
#include "core/reflection/ProfilingItem.h"
#include "core/reflection/StatsItem.h"
#include "core/reflection/StatsService.h"
#include "core/settings/DebugSettings.h"
#include "core/settings/GlobalSettings.h"

namespace VNT {

void registerClassDescriptors() {
    Instance::classDescriptor();
    ObjectValue::classDescriptor();
    Stats::StatsService::classDescriptor();
    Stats::Item::classDescriptor();
    Stats::ProfilingItem::classDescriptor();
    GlobalSettings::classDescriptor();
    DebugSettings::classDescriptor();
}

}  // namespace VNT
