// The container of a player's items: the copies of the starter pack that
// the player carries.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"

namespace VNT {

extern const char sBackpack[];

class Backpack : public DescribedCreatable<Backpack, Instance, sBackpack> {
public:
    static void registerClass();

    Backpack();

    bool askAddChild(const Instance* child) const override { return true; }
    bool askSetParent(const Instance* parent) const override { return true; }
};

}  // namespace VNT
