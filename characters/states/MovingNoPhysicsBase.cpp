#include "characters/states/MovingNoPhysicsBase.h"

#include "characters/humanoid/Humanoid.h"
#include "core/ServiceProvider.h"
#include "physics/assembly/Clump.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/SimBody.h"
#include "physics/Primitive.h"
#include "physics/stages/SimJobStage.h"
#include "physics/World.h"
#include "world/camera/Camera.h"
#include "world/model/Workspace.h"
#include "world/parts/PartInstance.h"
#include "world/services/PhysicsService.h"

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
        if (World* world = torso->getPrimitive()->getWorld())
            joinSimulation(world);
    }
    humanoid->fireRunning(0.0f);
}

MovingNoPhysicsBase::~MovingNoPhysicsBase() { releaseTorso(); }

Clump* MovingNoPhysicsBase::getClump() const { return torso ? torso->getPrimitive()->getClump() : nullptr; }

void MovingNoPhysicsBase::joinSimulation(World* world) {
    // Brought up to date, the stages have taken the anchoring: the assembly
    // has left simulation, its own job is gone and the service has heard it
    // leave, so that neither is left to overwrite what this state puts in
    // their place.
    world->assemble();
    Clump* assembly = getClump();
    // An assembly has one job: when it has one already (another humanoid's
    // state holding the same torso), that job stays and speaks for it.
    if (assembly && assembly->simJob)
        return;
    // Told by the torso, which this state keeps alive until it tells the
    // end.
    if (PhysicsService* service = ServiceProvider::find<PhysicsService>(humanoid)) {
        physicsService = std::static_pointer_cast<PhysicsService>(shared_from(service));
        service->addAssembly(torso->getPrimitive());
    }
    world->getSimJobStage()->insertSimJob(this);
    jobWorld = world;
}

void MovingNoPhysicsBase::leaveSimulation() {
    if (jobWorld && inList)
        jobWorld->getSimJobStage()->removeSimJob(this);
    jobWorld = nullptr;
    if (std::shared_ptr<PhysicsService> service = physicsService.lock())
        service->removeAssembly(torso->getPrimitive());
    physicsService.reset();
}

void MovingNoPhysicsBase::releaseTorso() {
    if (!torso)
        return;
    // Out of the stage and the service before the anchor clears, so that
    // the assembly's return to simulation finds its place free.
    leaveSimulation();
    torso->getPrimitive()->setCharacterAnchor(false);
    torso->Notifier<Instance, AncestorChanged>::removeListener(this);
    torso.reset();
}

void MovingNoPhysicsBase::onEvent(Instance* source, const AncestorChanged& event) {
    // Heard before the torso's primitive follows it out of a world, so the
    // world it was taken in is still there to leave.
    const bool leavesWorld = Workspace::findWorld(torso.get()) != torso->getPrimitive()->getWorld();
    if (leavesWorld || humanoid->findTorsoNow() != torso.get())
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
