// The container of a player's items: the copies of the starter pack that
// the player carries.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "world/interfaces/IScriptOwner.h"

namespace VNT {

extern const char sBackpack[];

// As a script owner it speaks for the Workspace: the scripts it accepts run
// as the Workspace runs its own.
class Backpack : public DescribedCreatable<Backpack, Instance, sBackpack>, public IScriptOwner {
public:
    static void registerClass();

    Backpack();

    bool askAddChild(const Instance* child) const override { return true; }
    bool askSetParent(const Instance* parent) const override { return true; }

    // The Workspace (when the game has one) for a LocalScript while this
    // backpack belongs to the local player, for a Script under a HopperBin
    // while it belongs to the local player, and for any Script when the game
    // does back-end processing; otherwise null.
    IScriptOwner* owns(Instance* script) override;
    // The Workspace runs and releases the scripts: nothing to do here.
    void runScript(Instance* script, IScriptContext* context) override {}
    void removeScript(Instance* script) override {}
};

}  // namespace VNT
