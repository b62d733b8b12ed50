// The service "StarterPack" of a game: the items every player's backpack is
// refilled with when the player gets a character.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Service.h"

namespace VNT {

extern const char sStarterPack[];

class StarterPackService : public DescribedCreatable<StarterPackService, Instance, sStarterPack>, public Service {
public:
    static void registerClass();

    StarterPackService();

    bool askAddChild(const Instance* child) const override { return true; }
};

}  // namespace VNT
