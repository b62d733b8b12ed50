// The base of the kinematic walks: while nothing touches the character its
// torso is anchored for the kernel and moved once per Stepped event instead
// of being integrated in every substep. The state stands in for the physics
// of the torso's assembly: it is that assembly's simulation job in the
// world's sim-job stage and its entry in the game's physics service, so
// that the assembly is still reported and sent as moving. The torso is
// released when the state ends, when the Model's "Torso" is no longer the
// held part, or when the torso leaves the world it was taken in.
#pragma once

#include "characters/states/HumanoidState.h"
#include "core/Instance.h"
#include "core/Notifier.h"
#include "physics/assembly/SimJob.h"
#include "V3D/CoordinateFrame.h"

#include <memory>

namespace VNT {

class PhysicsService;
class World;

namespace HUMAN {

class MovingNoPhysicsBase : public HumanoidState, public SimJob, public Listener<Instance, AncestorChanged> {
public:
    ~MovingNoPhysicsBase() override;

    // The torso's assembly while the torso is held.
    Clump* getClump() const override;
    Clump* getAssembly() const override { return getClump(); }

    void step(float dt, Controller* controller) override;
    bool armsCollide() const override { return false; }
    bool legsCollide() const override { return false; }
    bool torsoCollides() const override { return false; }

    void onEvent(Instance* source, const AncestorChanged& event) override;
    PartInstance* getHeldTorso() const { return torso.get(); }

protected:
    explicit MovingNoPhysicsBase(Humanoid* humanoid);

private:
    // Takes the place of the anchored assembly's own job and service entry.
    void joinSimulation(World* world);
    void leaveSimulation();
    void releaseTorso();

    std::shared_ptr<PartInstance> torso;
    // The world whose sim-job stage holds this job, and the service told of
    // the assembly.
    World* jobWorld = nullptr;
    std::weak_ptr<PhysicsService> physicsService;
    V3D::CoordinateFrame moverFrame;
};

}  // namespace HUMAN
}  // namespace VNT
