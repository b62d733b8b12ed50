/*
 * Keeps non-owning pointers to the stands of one data model and answers which stand holds a flag
 * or could take it. Stands add and remove themselves as they enter and leave, so a pointer is
 * valid only while that pairing is kept. Occupancy is asked of the stands at each query and not
 * cached.
 */
#include "world/gameplay/FlagStandService.h"

#include "core/ServiceProvider.h"
#include "platform/win/CRuntime.h"
#include "world/gameplay/FlagStand.h"

#include <algorithm>
#include <vector>

namespace VNT {

const char sFlagStandService[] = "FlagStandService";

void FlagStandService::registerClass() {
    classDescriptor();
    creator();
}

FlagStandService::FlagStandService() {
    setName("FlagStandService");
    setArchivable(false);
}

void FlagStandService::registerStand(FlagStand* stand) {
    // A second entry for the same stand would double its chance in findFreeStand.
    if (std::find(flagStands.begin(), flagStands.end(), stand) == flagStands.end())
        flagStands.push_back(stand);
}

void FlagStandService::unregisterStand(FlagStand* stand) { flagStands.remove(stand); }

FlagStand* FlagStandService::findStandHolding(Instance* flag) const {
    for (FlagStand* stand : flagStands)
        if (stand->getFlag() == flag)
            return stand;
    return nullptr;
}

FlagStand* FlagStandService::findFreeStand(Instance* flag) const {
    const BrickColor color = FlagStand::flagTeamColor(flag);
    std::vector<FlagStand*> free;
    for (FlagStand* stand : flagStands)
        if (stand->getTeamColor() == color && !stand->getFlag())
            free.push_back(stand);
    // Also keeps the remainder below from dividing by zero.
    if (free.empty())
        return nullptr;
    // The remainder turns the random number into an index: with 3 free stands, 7 picks index 1.
    return free[static_cast<std::size_t>(win::crt_rand()) % free.size()];
}

FlagStandService* FlagStandService::findOrCreateFor(const Instance* instance) {
    return ServiceProvider::create<FlagStandService>(instance);
}

}  // namespace VNT
