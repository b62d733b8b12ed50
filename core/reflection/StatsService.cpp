/*
 * A service whose askAddChild accepts only children that are Item objects; a null child fails the
 * cast and gives false.
 */
#include "core/reflection/StatsService.h"

#include "core/reflection/StatsItem.h"

namespace VNT {
namespace Stats {

const char sStats[] = "Stats";

StatsService::StatsService() : DescribedNonCreatable<StatsService, Instance, sStats>("Stats") {}

bool StatsService::askAddChild(const Instance* child) const { return dynamic_cast<const Item*>(child) != nullptr; }

}  // namespace Stats
}  // namespace VNT
