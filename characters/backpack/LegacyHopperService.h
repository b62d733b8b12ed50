// The service "Hopper" of old worlds: the container the starter items were
// kept in before the StarterPack. Placed into a game, it hands every child,
// in order, to the StarterPack (made when the game has none, so that no
// item is lost at the next save) and leaves the game.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Service.h"

namespace VNT {

extern const char sLegacyHopper[];

class LegacyHopperService : public DescribedCreatable<LegacyHopperService, Instance, sLegacyHopper>, public Service {
public:
    static void registerClass();

    LegacyHopperService();

    bool askAddChild(const Instance* child) const override { return true; }
    bool askSetParent(const Instance* parent) const override { return true; }
    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;

private:
    // Moves the children, first child first, from a copy of the list.
    void handOver(Instance* pack);
};

}  // namespace VNT
