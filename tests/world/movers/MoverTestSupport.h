// A free part in an open game's workspace and the net force and torque that
// one run of a mover's force law adds to its assembly.
#pragma once

#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/SimBody.h"
#include "world/movers/BodyMover.h"
#include "world/WorldTestSupport.h"

#include <limits>
#include <memory>

namespace VNT {
namespace test {

struct MoverScene {
    MoverScene() { part = partAt(V3D::Vector3(0, 0, 0), dm.workspace(), V3D::Vector3(2, 2, 2)); }

    template <class M>
    std::shared_ptr<M> add() {
        auto mover = make<M>();
        mover->setParent(part.get());
        return mover;
    }

    SimBody* sim() const { return part->getPrimitive()->getBody()->getRoot()->getSimBody(); }
    float mass() const { return part->getPrimitive()->getBody()->getRoot()->getMass(); }

    // Runs the law once on fresh sums (gravity only) and answers what it added.
    void run(BodyMover& mover, V3D::Vector3& force, V3D::Vector3& torque, const V3D::Vector3& startTorque = {}) {
        SimBody* s = sim();
        s->dirty = true;
        s->resetForces();
        s->torque = startTorque;
        const V3D::Vector3 f0 = s->force;
        mover.computeForce(1.0f / 4560.0f, false);
        force = s->force - f0;
        torque = s->torque - startTorque;
    }
    V3D::Vector3 force(BodyMover& mover) {
        V3D::Vector3 f, t;
        run(mover, f, t);
        return f;
    }
    V3D::Vector3 torque(BodyMover& mover, const V3D::Vector3& startTorque = {}) {
        V3D::Vector3 f, t;
        run(mover, f, t, startTorque);
        return t;
    }

    OpenDataModel dm;
    std::shared_ptr<PartInstance> part;
};

struct NoArguments : Reflection::FunctionDescriptor::Arguments {
    bool getArgument(int, Reflection::Value&) override { return false; }
};

inline const float kNaN = std::numeric_limits<float>::quiet_NaN();
inline const float kInf = std::numeric_limits<float>::infinity();

}  // namespace test
}  // namespace VNT
