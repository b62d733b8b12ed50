/*
 * Builds each core class descriptor by calling its getter, then runs the getters that static
 * initialisers queued in the list held here.
 */
#include "core/registerClassDescriptors.h"

#include "core/Instance.h"
#include "core/ObjectValue.h"
#include "core/settings/DebugSettings.h"
#include "core/settings/GlobalSettings.h"
#include "core/stats/ProfilingItem.h"
#include "core/stats/StatsItem.h"
#include "core/stats/StatsService.h"

#include <vector>

namespace VNT {

namespace {

// A function-local static is made on first use, so a registration from another source file's
// static initialiser finds a constructed list whatever order those initialisers run in.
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
