// The list of a data model's flag stands, and the stand queries of flag
// capture and return.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Service.h"

#include <list>

namespace VNT {

class FlagStand;

extern const char sFlagStandService[];

class FlagStandService : public DescribedCreatable<FlagStandService, Instance, sFlagStandService>, public Service {
public:
    // Declares the class and its creator; called by the library's
    // registration.
    static void registerClass();

    FlagStandService();

    // The first stand that holds the flag, or null.
    FlagStand* findStandHolding(Instance* flag) const;
    // A random free stand of the flag's colour, or null.
    FlagStand* findFreeStand(Instance* flag) const;
    // The service of the first service provider at or above the instance,
    // made when missing; null outside any data model.
    static FlagStandService* findOrCreateFor(const Instance* instance);

    // Kept by the stands themselves while they are in this data model.
    void registerStand(FlagStand* stand);
    void unregisterStand(FlagStand* stand);
    const std::list<FlagStand*>& getFlagStands() const { return flagStands; }

private:
    std::list<FlagStand*> flagStands;  // not owning, in registration order
};

}  // namespace VNT
