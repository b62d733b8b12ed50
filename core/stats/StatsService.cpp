/*
 * Gives the service its fixed name and admits a child by its dynamic type, so a null child is
 * refused as well.
 */
#include "core/stats/StatsService.h"

#include "core/stats/StatsItem.h"

namespace VNT {
namespace Stats {

const char sStats[] = "Stats";

StatsService::StatsService() : DescribedNonCreatable<StatsService, Instance, sStats>("Stats") {}

bool StatsService::askAddChild(const Instance* child) const { return dynamic_cast<const Item*>(child) != nullptr; }

}  // namespace Stats
}  // namespace VNT
