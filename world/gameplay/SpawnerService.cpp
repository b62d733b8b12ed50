/*
 * Chooses a place for a character and moves it there. Spawn locations sit in a list of plain
 * pointers; SpawnPlayer narrows that list by team, then by whether another character stands there,
 * and draws one at random. The pointers are followed without a check, so a location has to be
 * unregistered before it is destroyed.
 */
#include "world/gameplay/SpawnerService.h"

#include "core/Creatable.h"
#include "core/ServiceProvider.h"
#include "platform/win/CRuntime.h"
#include "world/gameplay/CharacterLookup.h"
#include "world/gameplay/DebrisService.h"
#include "world/gameplay/SpawnLocation.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace VNT {

const char sSpawnerService[] = "SpawnerService";

void SpawnerService::registerClass() {
    classDescriptor();
    creator();
}

SpawnerService::SpawnerService() {
    setName("SpawnerService");
    setArchivable(false);
}

namespace {

// Whether a part of another character than `self` stands on or just above
// the spawn location.
bool occupied(const SpawnLocation& location, Workspace& workspace, const ModelInstance* self) {
    const V3D::Vector3 centre = location.getCoordinateFrame().translation;
    const V3D::Vector3 size = location.getSize();
    // Half the longer horizontal side plus 2: a 12 x 1 x 6 location gives a reach of 8. It is a
    // circle, so the location's rotation does not matter.
    const float reach = std::max(size.x, size.z) * 0.5f + 2.0f;
    auto children = workspace.getChildren();
    if (!children)
        return false;
    for (const auto& child : *children) {
        // The character being placed is skipped, so where it stands now cannot block a location.
        if (child.get() == self || !CharacterLookup::humanoidOfCharacter(child.get()))
            continue;
        auto parts = child->getChildren();
        if (!parts)
            continue;
        for (const auto& item : *parts)
            if (auto* part = dynamic_cast<PartInstance*>(item.get())) {
                // Measured between centres, and only for parts directly under the character.
                const V3D::Vector3 d = part->getPosition() - centre;
                if (std::sqrt(d.x * d.x + d.z * d.z) < reach && d.y > -2.0f && d.y < 12.0f)
                    return true;
            }
    }
    return false;
}

}  // namespace

void SpawnerService::registerSpawnLocation(SpawnLocation* location) {
    // A location listed twice would be drawn twice as often, so a repeat is ignored.
    if (std::find(spawnLocations.begin(), spawnLocations.end(), location) == spawnLocations.end())
        spawnLocations.push_back(location);
}

void SpawnerService::unregisterSpawnLocation(SpawnLocation* location) { spawnLocations.remove(location); }

void SpawnerService::SpawnPlayer(const std::shared_ptr<ModelInstance>& character, Instance* player) {
    ServiceProvider* provider = ServiceProvider::findServiceProvider(this);
    // Tested before anything changes, so a throw leaves the character where it was.
    if (!provider || !provider->find<Workspace>())
        throw std::runtime_error("SpawnPlayer couldn't get the workspace");
    const bool playerNeutral = CharacterLookup::isNeutral(player);
    const BrickColor playerColor = CharacterLookup::teamColorOf(player);

    std::vector<SpawnLocation*> candidates;
    // A neutral location suits everyone; a team's location needs a player who is not neutral and
    // has the same colour.
    for (SpawnLocation* location : spawnLocations)
        if (location->getNeutral() || (!playerNeutral && location->getTeamColor() == playerColor))
            candidates.push_back(location);
    // With no suitable location the character goes 100 above the world's origin, without a force
    // field.
    if (candidates.empty()) {
        character->moveTo(V3D::Vector3(0.0f, 100.0f, 0.0f));
        return;
    }
    // Characters already standing on a spawn location leave it to the
    // others while a free one suits.
    std::vector<SpawnLocation*> free;
    for (SpawnLocation* location : candidates)
        if (!occupied(*location, *provider->find<Workspace>(), character.get()))
            free.push_back(location);
    // When every suitable location is occupied the full list stays, so the character shares one.
    if (!free.empty())
        candidates.swap(free);
    // The list cannot be empty here, so the remainder is defined: 41 with 3 candidates picks index
    // 2.
    SpawnLocation* chosen = candidates[static_cast<std::size_t>(win::crt_rand()) % candidates.size()];
    const V3D::Vector3 target = chosen->getCoordinateFrame().translation + V3D::Vector3(0.0f, 7.0f, 0.0f);
    if (chosen->getDuration() > 0) {
        static const Name& forceFieldName = Name::declare("ForceField");
        if (std::shared_ptr<Instance> field = Creatable<Instance>::create(&forceFieldName)) {
            field->setParent(character.get());
            // The location's duration becomes the field's lifetime, so nothing here has to remove
            // it.
            provider->create<DebrisService>()->addItem(field, static_cast<double>(chosen->getDuration()));
        }
    }
    character->moveTo(target);
}

}  // namespace VNT
