#include "characters/states/MovingNoPhysicsBase.h"

#include "characters/humanoid/Humanoid.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/SimBody.h"
#include "physics/Primitive.h"
#include "world/camera/Camera.h"
#include "world/parts/PartInstance.h"

#include <algorithm>
#include <cmath>

namespace VNT {
namespace HUMAN {

MovingNoPhysicsBase::MovingNoPhysicsBase(Humanoid* humanoid) : HumanoidState(humanoid) {
    if (PartInstance* found = humanoid->findTorsoNow()) {
        torso = std::static_pointer_cast<PartInstance>(shared_from(found));
        moverFrame = torso->getCoordinateFrame();
        // The kernel treats the torso's assembly as anchored while it lasts.
        torso->getPrimitive()->setCharacterAnchor(true);
        torso->Notifier<Instance, AncestorChanged>::addListener(this);
    }
    humanoid->fireRunning(0.0f);
}

MovingNoPhysicsBase::~MovingNoPhysicsBase() { releaseTorso(); }

void MovingNoPhysicsBase::releaseTorso() {
    if (!torso)
        return;
    torso->getPrimitive()->setCharacterAnchor(false);
    torso->Notifier<Instance, AncestorChanged>::removeListener(this);
    torso.reset();
}

void MovingNoPhysicsBase::onEvent(Instance* source, const AncestorChanged& event) {
    if (humanoid->findTorsoNow() != torso.get())
        releaseTorso();
}

void MovingNoPhysicsBase::step(float dt, Controller* controller) {
    if (!torso)
        return;
    Primitive* primitive = torso->getPrimitive();
    const V3D::Vector3 g = getFloorVelocity().linear;
    const V3D::Vector3 v = getDesiredVelocity();
    const float h = getDesiredTorsoHeight();
    V3D::Vector3 d = g + v;
    // Ease the torso to 0.1 below its standing height at 1 stud/s.
    const float err = h - 0.1f - moverFrame.translation.y;
    if (std::fabs(err) > 0.025f)
        d.y += err > 0.0f ? 1.0f : -1.0f;
    moverFrame.translation = moverFrame.translation + d * dt;

    float angle = 0.0f;
    if (humanoid->getStrafe())
        angle = humanoid->getWalkRotationalVelocity() * 16.0f * dt;
    else if (v.x != 0.0f || v.z != 0.0f)
        angle = 8.0f * dt * Camera::wrapAngle(std::atan2(-v.x, -v.z) - humanoid->getTorsoYaw());
    if (angle != 0.0f) {
        const V3D::Vector3 l = moverFrame.lookVector();
        const V3D::Vector3 turned = l + V3D::Vector3(l.z, l.y, -l.x) * angle;
        moverFrame.lookAt(moverFrame.translation + turned, V3D::Vector3::unitY());
    }
    primitive->setCoordinateFrame(moverFrame);
    if (v != V3D::Vector3::zero())
        primitive->setVelocity(v, V3D::Vector3::zero());
    if (speedChangedMuch())
        humanoid->fireRunning(v.length());

    // The character's weight on the floor.
    Body* floor = floorRootBody();
    if (floorPart && floor && floor->getSimBody()) {
        Body* own = primitive->getBody() ? primitive->getBody()->getRoot() : nullptr;
        const float m = own ? std::min(own->getMass(), floor->getMass()) : floor->getMass();
        floor->getSimBody()->accumulateImpulseAtPoint(V3D::Vector3(0.0f, -9.81f * m * dt * 0.5f, 0.0f), floorPoint);
    }
}

}  // namespace HUMAN
}  // namespace VNT
