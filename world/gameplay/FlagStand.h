// A part with a team colour where flags rest. A player who carries an enemy
// flag and touches a stand of the player's own colour captures it: the
// stand raises "FlagCaptured" and the flag goes back to a free stand of its
// own colour. A flag rests on a stand when one of its parts is joined to
// the stand. Flags are tools of the character layer; the stand knows them
// by their class name "Flag" and their reflected "TeamColor".
#pragma once

#include "core/BrickColor.h"
#include "core/DescribedCreatable.h"
#include "core/reflection/Connection.h"
#include "core/reflection/SignalDescriptor.h"
#include "world/parts/PartInstance.h"

#include <memory>

namespace VNT {

extern const char sFlagStand[];

class FlagStand : public DescribedCreatable<FlagStand, PartInstance, sFlagStand> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();
    // "FlagCaptured", with the player, for native code to connect to with
    // its type.
    static const Reflection::SignalDesc<FlagStand, void(std::shared_ptr<Instance>)>& flagCapturedSignal();

    FlagStand();

    BrickColor getTeamColor() const { return teamColor; }
    // Stores the colour and announces the change, even for the same colour.
    void setTeamColor(BrickColor value);

    // The flag joined to this stand, or null.
    Instance* getFlag();
    // Puts the flag on the stand when the stand is free: the flag moves to
    // the stand's parent and its handle is placed on top of the stand and
    // joined to it.
    void placeFlag(Instance* flag);

    // Whether the instance is a flag, and its team colour (194 without one).
    static bool isFlag(const Instance* instance);
    static BrickColor flagTeamColor(Instance* flag);

    // Registers in the flag stand service of the data model it enters and
    // leaves the list of the one it leaves, also when it moves directly
    // from one data model to another.
    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;

private:
    void onTouched(const std::shared_ptr<Instance>& other);

    Reflection::Connection touchedConnection;
    BrickColor teamColor;
};

}  // namespace VNT
