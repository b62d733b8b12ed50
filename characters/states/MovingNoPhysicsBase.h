// The base of the kinematic walks: while nothing touches the character its
// torso is anchored for the kernel and moved once per Stepped event instead
// of being integrated in every substep. The torso is released when the
// state ends or the Model's "Torso" is no longer the held part.
#pragma once

#include "characters/states/HumanoidState.h"
#include "core/Instance.h"
#include "core/Notifier.h"
#include "V3D/CoordinateFrame.h"

#include <memory>

namespace VNT {
namespace HUMAN {

class MovingNoPhysicsBase : public HumanoidState, public Listener<Instance, AncestorChanged> {
public:
    ~MovingNoPhysicsBase() override;
    void step(float dt, Controller* controller) override;
    bool armsCollide() const override { return false; }
    bool legsCollide() const override { return false; }
    bool torsoCollides() const override { return false; }

    void onEvent(Instance* source, const AncestorChanged& event) override;
    PartInstance* getHeldTorso() const { return torso.get(); }

protected:
    explicit MovingNoPhysicsBase(Humanoid* humanoid);

private:
    void releaseTorso();

    std::shared_ptr<PartInstance> torso;
    V3D::CoordinateFrame moverFrame;
};

}  // namespace HUMAN
}  // namespace VNT
