// A world with the primitives and joints of one test, taken out again in the
// right order when the scene goes: joints first, then primitives.
#pragma once

#include "physics/assembly/Clump.h"
#include "physics/geometry/Geometry.h"
#include "physics/joints/Joint.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/Link.h"
#include "physics/Primitive.h"
#include "physics/stages/SleepStage.h"
#include "physics/World.h"

#include <memory>
#include <vector>

namespace VNT {
namespace test {

// Kernel joints of the kinds the stages tell apart, without connectors.
struct KindJoint : Joint {
    KindJoint(JointType type, Primitive* a, Primitive* b, const V3D::CoordinateFrame& fa = V3D::CoordinateFrame(),
              const V3D::CoordinateFrame& fb = V3D::CoordinateFrame())
        : Joint(a, b, fa, fb), type(type) {}
    JointType getJointType() const override { return type; }
    JointType type;
};

// A motor-kind joint with its revolute link.
struct MotorLike : KindJoint {
    using KindJoint::KindJoint;
    Link* getLink() override {
        const bool firstIsParent = primitive1->getBody()->getParent() == primitive0->getBody();
        link.setJointFrames(getCoordinateFrame(firstIsParent ? 0 : 1), getCoordinateFrame(firstIsParent ? 1 : 0));
        link.notifyChanged();
        return &link;
    }
    RevoluteLink link;
};

struct ThrottleMode {
    explicit ThrottleMode(World::EThrottle m) : old(World::getThrottle()) { World::setThrottle(m); }
    ~ThrottleMode() { World::setThrottle(old); }
    World::EThrottle old;
};

struct Scene {
    // Scenes step every kernel step: the default mode's wall-clock rule would
    // let a busy machine change their results.
    ThrottleMode fullSteps{World::Disabled};
    World world;
    std::vector<std::unique_ptr<Primitive>> parts;
    std::vector<std::unique_ptr<Joint>> joints;

    ~Scene() {
        for (auto& j : joints)
            if (j->getStage())
                world.removeJoint(j.get());
        for (auto& p : parts)
            if (p->getWorld() || world.isWaiting(p.get()))
                world.removePrimitive(p.get());
    }

    Primitive* add(const V3D::Vector3& size, const V3D::Vector3& at, bool anchored = false,
                   int type = Geometry::BLOCK) {
        parts.emplace_back(new Primitive(type));
        Primitive* p = parts.back().get();
        p->setSize(size);
        p->setAnchor(anchored);
        p->setFriction(0.3f);
        p->setElasticity(0.5f);
        p->setCoordinateFrame(V3D::CoordinateFrame(at));
        world.insertPrimitive(p);
        return p;
    }
    // An anchored 64 x 1 x 64 plate with its top face at y = 0.5.
    Primitive* plate() { return add(V3D::Vector3(64, 1, 64), V3D::Vector3(), true); }
    // A joint of the kind between two primitives, with frames that hold them
    // where they are now (joined at a's origin).
    Joint* join(Joint::JointType type, Primitive* a, Primitive* b) {
        const V3D::CoordinateFrame at = a->getCoordinateFrame();
        const V3D::CoordinateFrame fb = b->getCoordinateFrame().inverse() * at;
        Joint* j = type == Joint::MOTOR_JOINT ? new MotorLike(type, a, b, V3D::CoordinateFrame(), fb)
                                              : new KindJoint(type, a, b, V3D::CoordinateFrame(), fb);
        joints.emplace_back(j);
        world.insertJoint(j);
        return j;
    }
    void step(int worldSteps = 1) {
        for (int i = 0; i < worldSteps; ++i)
            world.step(1.0f / 30.0f, false);
    }
    void kernelStep() { world.step(1.0f / 240.0f, false); }
    int state(const Primitive* p) { return world.getSleepStage()->getState(p->getClump()); }
    // Steps until no assembly is simulated; answers the world steps taken, or
    // -1 when something is still awake after `limit` steps.
    int stepUntilAsleep(int limit = 300) {
        for (int i = 1; i <= limit; ++i) {
            step();
            bool awake = false;
            for (auto& p : parts)
                awake = awake || world.isAwake(p.get());
            if (!awake)
                return i;
        }
        return -1;
    }
};

}  // namespace test
}  // namespace VNT
