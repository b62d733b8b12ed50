// The list of a data model's spawn locations, and the placing of a player's
// new character: a random spawn location that suits the player's team, just
// above it, with a temporary force field when the spawn location asks for
// one.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Service.h"
#include "world/interfaces/ISpawnLocations.h"

#include <list>
#include <memory>

namespace VNT {

class ModelInstance;
class SpawnLocation;

extern const char sSpawnerService[];

class SpawnerService : public DescribedCreatable<SpawnerService, Instance, sSpawnerService>,
                       public Service,
                       public ISpawnLocations {
public:
    // Declares the class and its creator; called by the library's
    // registration.
    static void registerClass();

    SpawnerService();

    // Places the character of the player (read through its reflected
    // "TeamColor" and "Neutral"). Throws std::runtime_error when the data
    // model has no workspace.
    void SpawnPlayer(const std::shared_ptr<ModelInstance>& character, Instance* player);

    // Kept by the spawn locations themselves while they are in this data
    // model.
    void registerSpawnLocation(SpawnLocation* location);
    void unregisterSpawnLocation(SpawnLocation* location);
    const std::list<SpawnLocation*>& getSpawnLocations() const { return spawnLocations; }

    void clearSpawnLocations() override { spawnLocations.clear(); }

private:
    std::list<SpawnLocation*> spawnLocations;  // not owning, in registration order
};

}  // namespace VNT
