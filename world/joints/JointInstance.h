// The reflected side of a kernel joint: names the two parts it joins,
// exposes the joint frames, owns the kernel joint and puts it into the world
// of the workspace it belongs to.
#pragma once

#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/Notifier.h"
#include "physics/joints/IJointOwner.h"
#include "physics/joints/Joint.h"
#include "world/parts/PartInstance.h"

#include <memory>

namespace VNT {

class World;

extern const char sJointInstance[];

class JointInstance : public DescribedNonCreatable<JointInstance, Instance, sJointInstance>,
                      public IJointOwner,
                      public Listener<PartInstance, PartDestroying> {
public:
    // Declares the class and its reflected members; called by the
    // library's registration.
    static void registerClass();

    ~JointInstance() override;

    // The instance that owns the kernel joint, or null.
    static JointInstance* fromJoint(const Joint* joint);

    PartInstance* getPart0() const { return part[0].lock().get(); }
    PartInstance* getPart1() const { return part[1].lock().get(); }
    void setPart0(PartInstance* p);
    void setPart1(PartInstance* p);
    const V3D::CoordinateFrame& getC0() const { return joint->getCoordinateFrame(0); }
    const V3D::CoordinateFrame& getC1() const { return joint->getCoordinateFrame(1); }
    void setC0(const V3D::CoordinateFrame& frame);
    void setC1(const V3D::CoordinateFrame& frame);

    Joint* getJoint() const { return joint.get(); }

    // Only a part (exactly) or an instance without a class description of
    // its own, such as the joints service.
    bool askSetParent(const Instance* parent) const override;

    // A destroyed part's primitive leaves the kernel joint before it goes.
    void onEvent(PartInstance* source, const PartDestroying& event) override;

protected:
    // Adopts the kernel joint; the parts are those owning its primitives.
    explicit JointInstance(Joint* joint);

    void onAncestorChanged(const AncestorChanged& event) override;
    void setPart(int i, PartInstance* p);
    // The world the kernel joint should be in by the instance's place.
    World* targetWorld() const;

    std::unique_ptr<Joint> joint;

private:
    // Listens to p for its destruction, or stops; both sides may name the
    // same part.
    void watch(int i, PartInstance* p, bool on);

    std::weak_ptr<PartInstance> part[2];
    // The parts listened to, by side; a part is forgotten when destroyed
    // (its weak reference has expired by then).
    PartInstance* watched[2] = {nullptr, nullptr};
};

}  // namespace VNT
