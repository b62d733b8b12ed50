// Base of the kernel joints: the joint queries that the stages and the
// world ask, and attaching primitives through the world.
#pragma once

#include "physics/stages/Edge.h"
#include "V3D/CoordinateFrame.h"

#include <memory>

namespace VNT {

class IJointOwner;
class Link;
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
    // The joint frames are snapped to a grid of 0.1 with axis-aligned rotations.
    Joint(Primitive* primitive0, Primitive* primitive1, const V3D::CoordinateFrame& frame0,
          const V3D::CoordinateFrame& frame1);

    bool isContact() const override { return false; }
    void setPrimitive(std::int32_t i, Primitive* p) override;

    virtual JointType getJointType() const { return NO_JOINT; }
    virtual bool isBreakable() const { return false; }
    virtual bool isBroken() const { return false; }
    virtual bool reservedQuery(int, int) const { return false; }
    // Whether the joint frames meet in the world as the joint requires.
    virtual bool isAligned() { return true; }
    // The world frame p must have for the joint to hold, given other's.
    virtual V3D::CoordinateFrame alignedFrame(Primitive* p, Primitive* other) { return V3D::CoordinateFrame(); }
    virtual bool isAssemblyStepped() const { return false; }
    virtual bool isUiStepped() const { return false; }
    virtual void assemblyStep() {}
    virtual void uiStep(std::int32_t envStepId) {}

    // The body link a motor-kind joint hands to the clump builder, prepared
    // for the current parent body; null for every other kind.
    virtual Link* getLink() { return nullptr; }

    // The world of the stage the joint sits in, or null.
    World* findWorld() const;

    // Joint frame i (0: in primitive0's coordinates, 1: primitive1's). The
    // joint is satisfied when frame(p0) x c0 = frame(p1) x c1.
    const V3D::CoordinateFrame& getCoordinateFrame(int i) const { return frames ? frames[i == 0 ? 0 : 1] : kIdentity; }
    // Stores the frame unchanged; a joint in a world re-enters it so that
    // every stage rebuilds what depends on the frame.
    void setCoordinateFrame(int i, const V3D::CoordinateFrame& frame);
    // The child's frame relative to the parent implied by the joint.
    V3D::CoordinateFrame childFrameInParent(const Primitive* parent, const Primitive* child) const;

    // The joint instance that owns the joint, or null.
    IJointOwner* getOwner() const { return owner; }
    void setOwner(IJointOwner* o) { owner = o; }

    bool inSpanningTree = false;

protected:
    // Both primitives' world frames times their joint frames.
    V3D::CoordinateFrame worldFrame(int i) const;

private:
    static const V3D::CoordinateFrame kIdentity;

    IJointOwner* owner = nullptr;
    // The two joint frames; none while both are the identity, as for the
    // ground joint every primitive in a world has.
    std::unique_ptr<V3D::CoordinateFrame[]> frames;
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
