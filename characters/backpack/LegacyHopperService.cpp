#include "characters/backpack/LegacyHopperService.h"

#include "core/Name.h"
#include "core/ServiceProvider.h"

#include <vector>

namespace VNT {

const char sLegacyHopper[] = "Hopper";

void LegacyHopperService::registerClass() {
    classDescriptor();
    creator();
}

LegacyHopperService::LegacyHopperService() { setName("Hopper"); }

void LegacyHopperService::onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) {
    Instance::onServiceProviderChanged(oldProvider, newProvider);
    if (!newProvider)
        return;
    Instance* pack = ServiceProvider::findOrCreateService(this, Name::declare("StarterPack"));
    if (!pack)
        return;
    // A provider keeps its services once made: one that was taken out of
    // the game goes back in, so that the items stay in the game.
    if (pack->getParent() != newProvider)
        pack->setParent(newProvider);
    handOver(pack);
    setParent(nullptr);
}

void LegacyHopperService::handOver(Instance* pack) {
    const auto list = getChildren();
    if (!list)
        return;
    const std::vector<std::shared_ptr<Instance>> items(list->begin(), list->end());
    for (const auto& item : items)
        if (item->getParent() == this)
            item->setParent(pack);
}

}  // namespace VNT
