// A part that shows where characters appear. Inside a data model it is
// listed in the game's spawner service; a spawn location that allows it
// moves a player who touches it into its team.
#pragma once

#include "core/BrickColor.h"
#include "core/DescribedCreatable.h"
#include "core/reflection/Connection.h"
#include "world/parts/PartInstance.h"

#include <cstdint>
#include <memory>

namespace VNT {

extern const char sSpawnLocation[];

class SpawnLocation : public DescribedCreatable<SpawnLocation, PartInstance, sSpawnLocation> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();

    SpawnLocation();

    BrickColor getTeamColor() const { return teamColor; }
    // Stores the colour and announces the change, even for the same colour.
    void setTeamColor(BrickColor value);
    bool getNeutral() const { return neutral; }
    void setNeutral(bool value);
    bool getAllowTeamChangeOnTouch() const { return allowTeamChangeOnTouch; }
    void setAllowTeamChangeOnTouch(bool value);
    std::int32_t getDuration() const { return forcefieldDuration; }
    void setDuration(std::int32_t value);

    // Registers in the spawner service of the data model it enters and
    // leaves the list of the one it leaves, also when it moves directly
    // from one data model to another.
    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override;

private:
    void onTouched(const std::shared_ptr<Instance>& other);

    BrickColor teamColor;
    Reflection::Connection touchedConnection;
    bool neutral = true;
    bool allowTeamChangeOnTouch = false;
    std::int32_t forcefieldDuration = 10;
};

}  // namespace VNT
