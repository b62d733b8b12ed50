/*
 * Finds a joint's world through its stage and reports changes of the joint's ends to that world.
 */
#include "physics/Joint.h"

#include "physics/IStage.h"
#include "physics/World.h"

namespace VNT {

World* Joint::findWorld() const {
    IStage* s = stage;
    if (!s)
        return nullptr;
    // The kernel is not treated as a world stage, so the stage above it is asked.
    if (s->getStageType() == IStage::KERNEL_STAGE)
        s = s->getUpstream();
    return static_cast<IWorldStage*>(s)->getWorld();
}

void Joint::setPrimitive(std::int32_t i, Primitive* p) {
    Primitive*& end = i == 0 ? primitive0 : primitive1;
    if (end == p)
        return;
    // The world hears of the removal while the old end is still in place, and of the change once
    // the new one is.
    World* world = findWorld();
    if (world && end)
        world->onJointPrimitiveRemoving(this);
    end = p;
    if (world && p)
        world->onJointPrimitiveChanged(this);
}

}  // namespace VNT
