// The common base of the character states. Every humanoid in a world has
// exactly one current state. On every Stepped event the state senses the
// world (floor, obstacle ahead, contacts, tilt), then seventeen events are
// tested in a fixed order against a constant transition table; the first
// that leads elsewhere and holds replaces the state. Between Stepped
// events the current state pushes the character in every kernel substep.
#pragma once

#include "physics/collision/HitTestFilter.h"
#include "physics/kernel/PV.h"
#include "V3D/Array.h"
#include "V3D/Vector3.h"

#include <memory>

namespace VNT {

class Body;
class Controller;
class Humanoid;
class PartInstance;
class Primitive;

namespace HUMAN {

enum StateType {
    FallingDown = 0,
    GettingUp = 1,
    Jumping = 2,
    Freefall = 3,
    Flying = 4,
    Landed = 5,
    Running = 6,
    RunningNoPhysics = 7,
    StrafingNoPhysics = 8,
    Climbing = 9,
    Seated = 10,
    Dead = 11,
    NoTransition = 13
};

enum StateEvent {
    EventDied = 0,
    EventJump,
    EventStrafe,
    EventNotStrafe,
    EventSit,
    EventNotSit,
    EventTilted,
    EventUpright,
    EventClimbable,
    EventNotClimbable,
    EventNoFloor,
    EventFloor,
    EventTouching,
    EventNotTouching,
    EventJumpDone,
    EventTimerExpired,
    EventHasBodyMover,
    NumEvents
};

class HumanoidState : public HitTestFilter {
public:
    explicit HumanoidState(Humanoid* humanoid);
    ~HumanoidState() override;
    HumanoidState(const HumanoidState&) = delete;
    HumanoidState& operator=(const HumanoidState&) = delete;

    virtual const char* getName() const = 0;
    virtual void step(float dt, Controller* controller) {}
    virtual StateType getStateType() const = 0;
    virtual bool armsCollide() const { return true; }
    virtual bool legsCollide() const { return true; }
    // Covers the Torso and the Head.
    virtual bool torsoCollides() const { return true; }
    virtual float getTurnRate() const { return 0.0f; }
    // Once per kernel substep, from the humanoid's connector.
    virtual void kernelStep(float dt) {}

    // The state's own probes pass dragged parts, parts that do not collide
    // and the character itself.
    Result filterResult(const Primitive* p) const override;

    // The factory: types 0 to 11; any other value makes Running.
    static std::unique_ptr<HumanoidState> create(int type, Humanoid* humanoid);
    // One Stepped update: sense, transition, step.
    static void stepStateMachine(std::unique_ptr<HumanoidState>& current, float dt, Controller* controller);
    static void checkTransitions(std::unique_ptr<HumanoidState>& current, float dt);
    // The next state of a state type for an event (NoTransition for none).
    static int transition(int stateType, int event);

    void preStep(float dt);
    bool eventHolds(int event);

    // Probes.
    void probeFloor();
    bool obstacleAhead();
    bool climbTest();
    bool isTouching();
    float getUprightness();
    bool modelHasBodyMover();

    // What the states' physics use.
    Primitive* getFloorPrimitive() const;
    Velocity getFloorVelocity();
    V3D::Vector3 getDesiredVelocity();
    float getDesiredTorsoHeight();
    bool speedChangedMuch() const;
    void setPartsCanThrottle(bool value);
    void setArmsCollide(bool value);
    void setLegsCollide(bool value);
    void setTorsoCollides(bool value);

    PartInstance* getFloorPart() const { return floorPart.get(); }
    const V3D::Vector3& getFloorPoint() const { return floorPoint; }
    bool isClimbable() const { return climbable; }
    float getTimer() const { return timer; }
    bool isJumpDone() const { return jumpDone; }

protected:
    // The root body of the floor part's assembly, or null.
    Body* floorRootBody() const;

    Humanoid* humanoid;
    float timer = 0.0f;
    bool jumpDone = false;
    V3D::Array<PartInstance*> obstacleParts;
    bool climbable = false;
    std::shared_ptr<PartInstance> floorPart;
    V3D::Vector3 floorPoint;
    float speed = 0.0f;
    float previousSpeed = 0.0f;
};

}  // namespace HUMAN
}  // namespace VNT
