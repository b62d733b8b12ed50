/*
 * Gathers the torso positions of the workspace's other characters, walks a square grid outward
 * from the new character's torso, and shifts the whole model by the first clear offset. The search
 * works on plain positions and touches no instance. A model without a humanoid or torso stays
 * where it is.
 */
#include "network/players/SpawnClearance.h"

#include "characters/humanoid/Humanoid.h"
#include "world/model/Workspace.h"
#include "world/parts/ModelInstance.h"
#include "world/parts/PartInstance.h"

#include <cstdlib>

namespace VNT {

namespace {

// Torsos nearer than this stand in each other: a character is four studs
// wide across its arms.
constexpr float characterWidth = 4.5f;
// The search grid's spacing and its outermost ring (a 400-stud square).
constexpr float gridStep = 5.0f;
constexpr int lastRing = 40;

bool clearAt(const V3D::Vector3& p, const std::vector<V3D::Vector3>& others) {
    for (const V3D::Vector3& o : others) {
        const float dx = o.x - p.x;
        const float dz = o.z - p.z;
        if (dx * dx + dz * dz < characterWidth * characterWidth)
            return false;
    }
    return true;
}

}  // namespace

V3D::Vector3 clearSpawnOffset(const V3D::Vector3& at, const std::vector<V3D::Vector3>& others) {
    for (int ring = 0; ring <= lastRing; ++ring)
        for (int z = -ring; z <= ring; ++z)
            for (int x = -ring; x <= ring; ++x) {
                // Smaller rings already tried the inner cells. With one other exactly at the
                // start, ring 0 fails and ring 1 first tries (-5, 0, -5): 50 is not below 20.25,
                // so that offset is returned.
                if (std::abs(x) != ring && std::abs(z) != ring)
                    continue;
                const V3D::Vector3 offset(float(x) * gridStep, 0.0f, float(z) * gridStep);
                if (clearAt(at + offset, others))
                    return offset;
            }
    // No place is clear: the same zero as for a clear start, so the caller leaves the character in
    // place.
    return V3D::Vector3(0.0f, 0.0f, 0.0f);
}

void standClearOfCharacters(Workspace& workspace, ModelInstance& character) {
    Humanoid* self = Humanoid::modelIsCharacter(&character);
    PartInstance* torso = self ? self->getTorso() : nullptr;
    if (!torso)
        return;
    std::vector<V3D::Vector3> others;
    if (auto children = workspace.getChildren())
        for (const auto& child : *children) {
            // The character's own torso must stay out of the list, or it would block ring 0 by
            // itself.
            Humanoid* other = child.get() == &character ? nullptr : Humanoid::modelIsCharacter(child.get());
            if (PartInstance* otherTorso = other ? other->getTorso() : nullptr)
                others.push_back(otherTorso->getPosition());
        }
    const V3D::Vector3 offset = clearSpawnOffset(torso->getPosition(), others);
    if (offset.x != 0.0f || offset.z != 0.0f)
        workspace.moveModelTo(&character, character.getLocation().translation + offset);
}

}  // namespace VNT
