/*
 * Keeps a joint's two frames and two primitives in step with the world it sits in. Changes to
 * either go through findWorld, so a joint in no stage is simply edited, while one in a world also
 * has the world told or is taken out and inserted again.
 */
#include "physics/joints/Joint.h"

#include "physics/Primitive.h"
#include "physics/stages/IStage.h"
#include "physics/World.h"
#include "V3D/Math.h"

namespace VNT {

const V3D::CoordinateFrame Joint::kIdentity;

Joint::Joint(Primitive* primitive0, Primitive* primitive1, const V3D::CoordinateFrame& frame0,
             const V3D::CoordinateFrame& frame1)
    : Edge(primitive0, primitive1), frames(new V3D::CoordinateFrame[2]) {
    frames[0] = Math::snapToGrid(frame0, 0.1f);
    frames[1] = Math::snapToGrid(frame1, 0.1f);
}

// An equal frame returns early, which spares the world a needless removal and insertion. The pair
// of frames is allocated at the first differing frame.
void Joint::setCoordinateFrame(int i, const V3D::CoordinateFrame& frame) {
    if (!(getCoordinateFrame(i) != frame))
        return;
    if (!frames)
        frames.reset(new V3D::CoordinateFrame[2]);
    frames[i == 0 ? 0 : 1] = frame;
    if (World* world = findWorld()) {
        world->removeJoint(this);
        world->insertJoint(this);
    }
}

// Solves parent * cp = child * cc for the child: with unturned frames at heights 1 in the parent
// and -1 in the child, the child sits 2 higher.
V3D::CoordinateFrame Joint::childFrameInParent(const Primitive* parent, const Primitive* child) const {
    const V3D::CoordinateFrame& cp = getCoordinateFrame(parent == primitive0 ? 0 : 1);
    const V3D::CoordinateFrame& cc = getCoordinateFrame(child == primitive0 ? 0 : 1);
    return cp * cc.inverse();
}

V3D::CoordinateFrame Joint::worldFrame(int i) const {
    Primitive* p = i == 0 ? primitive0 : primitive1;
    return p->getCoordinateFrame() * getCoordinateFrame(i);
}

World* Joint::findWorld() const {
    IStage* s = stage;
    if (!s)
        return nullptr;
    // The kernel stage is not an IWorldStage, so the cast needs the stage upstream of it.
    if (s->getStageType() == IStage::KERNEL_STAGE)
        s = s->getUpstream();
    return static_cast<IWorldStage*>(s)->getWorld();
}

void Joint::setPrimitive(std::int32_t i, Primitive* p) {
    Primitive*& end = i == 0 ? primitive0 : primitive1;
    if (end == p)
        return;
    World* world = findWorld();
    // The world hears of the removal while the old primitive is still attached, and of the change
    // once the new one is.
    if (world && end)
        world->onJointPrimitiveRemoving(this);
    end = p;
    if (world && p)
        world->onJointPrimitiveChanged(this);
}

}  // namespace VNT
