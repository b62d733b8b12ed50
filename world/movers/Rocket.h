// The rocket: once fired, flies its part's assembly toward a target point
// with a mass-scaled spring-and-damper thrust that overrides the other forces
// of the substep, caps the speed, turns the part's front toward a blend of the
// thrust and the target direction, and raises "ReachedTarget" once when the
// part comes within the target radius.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/reflection/SignalDescriptor.h"
#include "world/movers/BodyMover.h"

#include "V3D/Vector3.h"

#include <memory>

namespace VNT {

extern const char sRocket[];

class Rocket : public DescribedCreatable<Rocket, BodyMover, sRocket> {
public:
    // Declares the class, its reflected members and its creator; called by
    // the library's registration.
    static void registerClass();
    // "ReachedTarget", for native code to connect to with its type.
    static const Reflection::SignalDesc<Rocket, void()>& reachedTargetSignal();

    Rocket();
    ~Rocket() override;

    // Throws unless the rocket is in a game's workspace on a side without a
    // network client.
    void fire();
    void abort();
    bool isFired() const { return fired; }
    bool hasReachedTarget() const { return reachedTarget; }

    PartInstance* getTarget() const { return target.get(); }
    void setTarget(PartInstance* part);
    // The target part's frame applied to the offset, or the offset itself
    // when there is no target part.
    V3D::Vector3 targetPoint() const;

    void applyForce(const BodyState& state, float dt) override;
    // The wake, then the reached test.
    void onEvent(RunService* source, const Stepped& event) override;

private:
    void clearReached(const Reflection::PropertyDescriptor&) { reachedTarget = false; }

    bool fired = false;
    std::shared_ptr<PartInstance> target;
    V3D::Vector3 targetOffset;
    float targetRadius = 4.0f;
    bool reachedTarget = false;
    float maxThrust = 4000.0f;
    float thrustP = 5.0f;
    float thrustD = 0.001f;
    float maxSpeed = 30.0f;
    float turnP = 3000.0f;
    float turnD = 500.0f;
    V3D::Vector3 maxTorque = V3D::Vector3(400000.0f, 400000.0f, 0.0f);
    float cartoonFactor = 0.7f;
};

}  // namespace VNT
