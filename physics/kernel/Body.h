// A rigid body of the kernel. Bodies form trees: only a root is integrated
// (through its SimBody); a child's frame follows from its parent's frame and
// a fixed or hinged transform, derived lazily when the root's stamp changes.
#pragma once

#include "physics/kernel/BodyPool.h"
#include "physics/kernel/PV.h"
#include "V3D/Array.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Matrix3.h"
#include "V3D/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace VNT {

class Link;
class MassProperties;
class SimBody;

class Body {
public:
    Body();

    // Every body comes from BodyPool, side by side with the others.
    static void* operator new(std::size_t size) { return BodyPool::allocate(size); }
    static void operator delete(void* block, std::size_t size) { BodyPool::release(block, size); }
    ~Body();
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    // Process-wide state stamps: increments, restarting at 1 after 2147483646.
    static std::int32_t newStamp();
    // Test hook: the value the next newStamp() increments from.
    static void setStampCounter(std::int32_t value);
    // Takes count stamps at once (count >= 1) and answers the first: the
    // stamps newStamp would have given count times in a row, so that the
    // k-th of them (stampAt(first, k), k from 0) can be handed out on any
    // thread.
    static std::int32_t reserveStamps(std::int32_t count);
    static std::int32_t stampAt(std::int32_t first, std::int32_t k) {
        return static_cast<std::int32_t>((static_cast<std::int64_t>(first) - 1 + k) % kStampRange) + 1;
    }
    static constexpr std::int32_t kStampRange = 2147483646;
    // Counts the changes of any body's parent, for whoever relies on a body
    // staying a root (or not) for a while.
    static std::uint32_t getTreeGeneration();

    // The body that never moves, to which unattached points are fixed.
    static Body* getWorldBody();

    void setParent(Body* parent);
    Body* getParent() const { return parent; }
    Body* getRoot() const { return root; }
    int numChildren() const { return children.size(); }
    Body* getChild(int i) const { return children[i]; }
    int getIndexInParent() const { return indexInParent; }

    float getMass() const;
    V3D::Matrix3 getMoment() const;
    V3D::Vector3 getPrincipalMoment() const { return getMoment().diagonal(); }
    float getOwnMass() const { return mass; }
    const V3D::Matrix3& getOwnMoment() const { return moment; }
    void setMass(float mass);
    void setMoment(const V3D::Matrix3& moment);

    void setMeInParent(const V3D::CoordinateFrame& frame);
    const V3D::CoordinateFrame& getMeInParent() const { return meInParent; }
    void setLink(Link* link);
    Link* getLink() const { return link; }

    void setPV(const PV& pv);
    void setVelocity(const Velocity& velocity);
    void setCoordinateFrame(const V3D::CoordinateFrame& frame);
    const PV& getPV();
    const V3D::CoordinateFrame& getCoordinateFrame() { return getPV().coordinateFrame; }
    // The current frame without refreshing (the kernel's points read it).
    const V3D::CoordinateFrame& getCoordinateFrameFast() const { return pv.coordinateFrame; }
    // The current PV without refreshing (a root's is always current).
    const PV& getPVFast() const { return pv; }
    // Brings a child's frame up to date from its root; a root always is.
    void refreshFromParent() {
        if (parent)
            refreshChild();
    }

    V3D::Vector3 getCenterOfMassInWorld();
    V3D::CoordinateFrame getCenterOfMassFrame();
    float getKineticEnergy();

    void accumulateForce(const V3D::Vector3& force);
    void accumulateTorque(const V3D::Vector3& torque);
    V3D::Vector3 getForce() const;
    V3D::Vector3 getTorque() const;

    // One integration substep of a root body.
    void step(bool throttling);
    // The same in two halves: integrate touches only this body's tree and
    // answers whether it moved; the caller then gives each body that moved
    // its new stamp, in body order (stamps come from one process-wide count).
    bool integrate(bool throttling);
    // Whether integrateFour may take the body: a root without children whose
    // integration state is up to date, not throttled.
    bool canIntegrateFour(bool throttling) const;
    // A root without children: integrateFour may take it while its
    // integration state is current and it is not throttled.
    bool isChildlessRoot() const { return simBody && !massProperties; }
    // integrate for four such bodies at once (SimBody::stepFour): the same
    // results; every one of them moves. sims[l] is four[l]'s SimBody.
    static void integrateFour(Body* const* four, SimBody* const* sims);
    // The same for eight, eight lanes wide where LaneWidth::get() is 8.
    static void integrateEight(Body* const* eight, SimBody* const* sims);
    // Whether refreshFromParent would change nothing (a root, or a child
    // whose frame follows its root's current state).
    bool isFresh() const { return !parent || stateStamp == root->stateStamp; }

    SimBody* getSimBody() const { return simBody.get(); }
    MassProperties* getMassProperties() const { return massProperties.get(); }
    std::int32_t getStateStamp() const { return stateStamp; }
    void newStateStamp() { stateStamp = newStamp(); }
    void setStateStamp(std::int32_t stamp) { stateStamp = stamp; }

    bool getCanThrottle() const { return canThrottle; }
    void setCanThrottle(bool value) { canThrottle = value; }

    // Kernel bookkeeping.
    std::int32_t kernelIndex = -1;
    std::int32_t leafIndex = -1;
    std::int32_t connectorCount = 0;

private:
    friend class MassProperties;
    friend class SimBody;

    void refreshChild();
    void invalidateMassData();
    void setRootOfTree(Body* newRoot);

    // The members are ordered so that a body has no padding.
    std::int32_t indexInParent = -1;
    Body* root;
    Body* parent = nullptr;
    V3D::Array<Body*> children;
    // The summed mass data of a body with children.
    std::unique_ptr<MassProperties> massProperties;
    // The integration state of a root.
    std::unique_ptr<SimBody> simBody;
    Link* link = nullptr;
    V3D::CoordinateFrame meInParent;
    V3D::Matrix3 moment;
    float mass = 0.0f;
    std::int32_t stateStamp;
    PV pv;
    bool canThrottle = true;
};

}  // namespace VNT
