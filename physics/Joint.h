// Base of the kernel joints: the joint queries that the stages and the
// world ask, and attaching primitives through the world.
#pragma once

#include "physics/Edge.h"

namespace VNT {

class World;

class Joint : public Edge {
public:
    enum JointType {
        NO_JOINT = 0,
        ROTATE_JOINT = 1,
        ROTATE_P_JOINT = 2,
        ROTATE_V_JOINT = 3,
        GLUE_JOINT = 4,
        ANCHOR_JOINT = 5,
        WELD_JOINT = 6,
        SNAP_JOINT = 7,
        MOTOR_JOINT = 8,
        FREE_JOINT = 9
    };

    Joint(Primitive* primitive0 = nullptr, Primitive* primitive1 = nullptr) : Edge(primitive0, primitive1) {}

    bool isContact() const override { return false; }
    void setPrimitive(std::int32_t i, Primitive* p) override;

    virtual JointType getJointType() const { return NO_JOINT; }
    virtual bool isBreakable() const { return false; }
    virtual bool isBroken() const { return false; }
    virtual bool isAssemblyStepped() const { return false; }
    virtual bool isUiStepped() const { return false; }
    virtual void assemblyStep() {}
    virtual void uiStep(std::int32_t envStepId) {}

    // The world of the stage the joint sits in, or null.
    World* findWorld() const;

    bool inSpanningTree = false;
};

// The ground joint of an anchored primitive.
class AnchorJoint : public Joint {
public:
    explicit AnchorJoint(Primitive* p) : Joint(p, nullptr) {}
    JointType getJointType() const override { return ANCHOR_JOINT; }
};

// The ground joint of a free primitive.
class FreeJoint : public Joint {
public:
    explicit FreeJoint(Primitive* p) : Joint(p, nullptr) {}
    JointType getJointType() const override { return FREE_JOINT; }
};

}  // namespace VNT
