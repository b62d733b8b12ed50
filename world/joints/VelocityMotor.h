// A motor joint between a motor feature (its parent, side 0) and a hole
// (side 1): it binds each side to the feature's part and frame and follows
// both features through the tree.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Notifier.h"
#include "physics/joints/MotorJoint.h"
#include "world/joints/Hole.h"
#include "world/joints/JointInstance.h"

#include <memory>

namespace VNT {

extern const char sVelocityMotor[];

class VelocityMotor : public DescribedCreatable<VelocityMotor, JointInstance, sVelocityMotor>,
                      public Listener<Instance, AncestorChanged> {
public:
    static void registerClass();

    VelocityMotor();
    ~VelocityMotor() override;

    Hole* getHole() const { return hole.get(); }
    void setHole(Hole* h);
    float getMaxVelocity() const { return motorJoint()->maxVelocity; }
    void setMaxVelocity(float value);
    float getDesiredAngle() const { return motorJoint()->desiredAngle; }
    void setDesiredAngle(float value);
    float getCurrentAngle() const { return motorJoint()->getCurrentAngle(); }
    void setCurrentAngle(float value);

    // Side i to the feature's part and frame (null: unbound); nothing when
    // that part is already bound, so the frame is not refreshed.
    void bindFeature(int i, Feature* feature);

    bool askSetParent(const Instance* parent) const override { return true; }
    // The hole moved in the tree.
    void onEvent(Instance* source, const AncestorChanged& event) override;

protected:
    void onAncestorChanged(const AncestorChanged& event) override;

private:
    MotorJoint* motorJoint() const { return static_cast<MotorJoint*>(joint.get()); }

    std::shared_ptr<Hole> hole;
};

// Joins a hole and a motor feature (either order) with a new velocity motor
// under the motor feature; anything else does nothing.
void joinFeatures(Instance* a, Instance* b);

}  // namespace VNT
