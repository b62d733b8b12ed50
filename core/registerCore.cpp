/*
 * Runs the core registrations once per process under std::call_once: a thread arriving during the
 * first call waits for it to finish, and an exception leaves the flag unset, so the next call
 * tries again.
 */
#include "core/registerCore.h"

#include "core/content/ContentProvider.h"
#include "core/Instance.h"
#include "core/Name.h"
#include "core/ObjectValue.h"
#include "core/ServiceProvider.h"
#include "core/settings/DebugSettings.h"
#include "core/settings/GlobalSettings.h"
#include "core/stats/ProfilingItem.h"
#include "core/stats/StatsItem.h"
#include "core/stats/StatsService.h"
#include "core/Visit.h"

#include <mutex>

namespace VNT {

void registerCore() {
    static std::once_flag once;
    std::call_once(once, [] {
        Name::declareWellKnownNames();
        Instance::registerClass();
        ServiceProvider::registerClass();
        ObjectValue::registerClass();
        DebugSettings::registerClass();
        Stats::ProfilingItem::registerClass();
        Stats::Item::registerClass();
        Stats::StatsService::classDescriptor();
        // GlobalSettings derives from DescribedNonCreatable, so only its descriptor is requested
        // here.
        GlobalSettings::classDescriptor();
        ContentProvider::classDescriptor();
        Visit::registerClass();
    });
}

}  // namespace VNT
