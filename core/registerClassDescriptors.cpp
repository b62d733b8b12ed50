#include "core/registerClassDescriptors.h"

#include "core/Instance.h"
#include "core/ObjectValue.h"
#include "core/reflection/ProfilingItem.h"
#include "core/reflection/StatsItem.h"
#include "core/reflection/StatsService.h"
#include "core/settings/DebugSettings.h"
#include "core/settings/GlobalSettings.h"

#include <vector>

namespace VNT {

namespace {

std::vector<ClassDescriptorRegistration::Getter>& registrations() {
    static std::vector<ClassDescriptorRegistration::Getter> getters;
    return getters;
}

}  // namespace

ClassDescriptorRegistration::ClassDescriptorRegistration(Getter getter) { registrations().push_back(getter); }

void registerClassDescriptors() {
    Instance::classDescriptor();
    ObjectValue::classDescriptor();
    Stats::StatsService::classDescriptor();
    Stats::Item::classDescriptor();
    Stats::ProfilingItem::classDescriptor();
    GlobalSettings::classDescriptor();
    DebugSettings::classDescriptor();
    for (ClassDescriptorRegistration::Getter getter : registrations())
        getter();
}

}  // namespace VNT
