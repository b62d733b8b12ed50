// The force element of a touching contact: a penalty spring along the
// contact normal that relaxes toward a rest penetration of 0.01, a softer
// spring while the bodies separate (elasticity), and a spring-and-slider
// friction force limited by the previous normal force.
//
// The kernel evaluates these without a virtual call (evaluate, inline here);
// computeForce is the same for callers that hold a Connector.
#pragma once

#include "physics/collision/GeoPair.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/BodyPool.h"
#include "physics/kernel/Connector.h"
#include "physics/kernel/SimBody.h"
#include "V3D/Vector3.h"

#include <cstdint>

namespace VNT {

class ContactConnector final : public Connector {
public:
    // The bounce factors, by class of the combined elasticity: the spring
    // pushes with stiffness * kBounces[class] while the bodies separate.
    static constexpr float kBounces[5] = {0.28f, 0.42f, 0.57f, 0.8f, 1.0f};

    ContactConnector(float stiffness, std::uint8_t bounceClass, float friction);

    // A pile keeps some four per part: they come from BodyPool in blocks of
    // their own size (no allocator header), side by side for the springs.
    static void* operator new(std::size_t size) { return BodyPool::allocate(size); }
    static void operator delete(void* block, std::size_t size) { BodyPool::release(block, size); }

    void computeForce(float dt, bool throttling) override;
    // True when both bodies may be throttled.
    bool canThrottle() const override;
    Body* getBody(std::int32_t i) const override { return i ? geoPair.bodyB : geoPair.bodyA; }

    // One evaluation: the spring state moves on and the force goes to the
    // two bodies. Answers whether the shapes touch.
    bool evaluate(float dt) {
        const GeoPair::Result g = geoPair.compute();
        const float d = g.overlap;
        if (d >= 0.0f) {
            penetrationRef = 0.0f;
            penetrationLag = 0.0f;
            normalForce = 0.0f;
            return false;
        }
        const V3D::Vector3 force = springForce(g, dt);
        applyForce(geoPair.bodyA, -force, g.point);
        applyForce(geoPair.bodyB, force, g.point);
        return true;
    }

    // The same in two halves, for evaluating many connectors on several
    // threads: prepare moves the spring state on and keeps the force in the
    // slot (it touches nothing but this connector and the slot); apply then
    // adds it to the bodies. A connector whose bodies are not fresh is left
    // whole for the serial half (Deferred): refreshing them writes.
    struct Slot {
        enum State : std::int32_t { Separated = 0, Touching = 1, Deferred = 2 };
        V3D::Vector3 force;
        V3D::Vector3 point;
        State state;
    };
    void prepare(float dt, Slot& slot) {
        if (!geoPair.bodyA->isFresh() || !geoPair.bodyB->isFresh()) {
            slot.state = Slot::Deferred;
            return;
        }
        const GeoPair::Result g = geoPair.compute();
        if (g.overlap >= 0.0f) {
            penetrationRef = 0.0f;
            penetrationLag = 0.0f;
            normalForce = 0.0f;
            slot.state = Slot::Separated;
            return;
        }
        slot.force = springForce(g, dt);
        slot.point = g.point;
        slot.state = Slot::Touching;
    }
    void apply(const Slot& slot) {
        applyForce(geoPair.bodyA, -slot.force, slot.point);
        applyForce(geoPair.bodyB, slot.force, slot.point);
    }

    // Adds to the counts behind readActiveRatio.
    static void countEvaluations(std::int64_t touching, std::int64_t separated);
    // The share of connector evaluations since the last read that found the
    // bodies touching ("percentConnectorsActive"), or -1 when there were
    // none; reading starts a new count.
    static float readActiveRatio();

    // The stiffness while the bodies separate.
    float elasticStiffness() const { return stiffness * kBounces[bounceClass]; }

    // The class of the bounce factor sits in the bytes Connector leaves
    // after its own members: a connector fills twelve words.
    std::uint8_t bounceClass;
    GeoPair geoPair;
    float stiffness;
    float friction;
    float penetrationRef = 0.0f;
    float penetrationLag = 0.0f;
    float normalForce = 0.0f;
    V3D::Vector3 tangentDisplacement;

private:
    static V3D::Vector3 velocityAt(Body* body, const V3D::Vector3& point) {
        body->refreshFromParent();
        const PV& pv = body->getPVFast();
        return pv.velocity.linear + pv.velocity.angular.cross(point - pv.coordinateFrame.translation);
    }

    static void applyForce(Body* body, const V3D::Vector3& force, const V3D::Vector3& point) {
        if (SimBody* s = body->getRoot()->getSimBody())
            s->accumulateForceAtPoint(force, point);
    }

    // Relaxes a penetration reference toward -0.01 by 0.999 per substep.
    static float relax(float value) { return (value + 0.01f) * 0.999f - 0.01f; }

    // The spring force on the second body of a touching evaluation.
    V3D::Vector3 springForce(const GeoPair::Result& g, float dt) {
        const float d = g.overlap;
        const V3D::Vector3& n = g.normal;
        const V3D::Vector3 v = velocityAt(geoPair.bodyB, g.point) - velocityAt(geoPair.bodyA, g.point);
        const float vn = v.dot(n);
        const V3D::Vector3 vt = v - n * vn;

        tangentDisplacement += vt * dt;
        const float kt = 0.2f * stiffness;
        const float limit = kt * tangentDisplacement.length();
        if (friction * normalForce < limit && limit > 1e-8f)
            tangentDisplacement = tangentDisplacement * ((friction * normalForce) / limit);
        tangentDisplacement = tangentDisplacement - n * tangentDisplacement.dot(n);

        float lag;
        if (penetrationLag != 0.0f)
            lag = relax(penetrationLag);
        else if (penetrationRef != 0.0f)
            lag = d;
        else
            lag = 0.0f;
        penetrationLag = lag;

        const float ref = penetrationRef == 0.0f ? d : relax(penetrationRef);
        penetrationRef = ref;

        const float k = vn < 0.0f ? stiffness : elasticStiffness();
        float normal = (ref - d) * k;
        if (lag < d)
            normal = 0.0f;
        normalForce = normal;

        return n * normal - tangentDisplacement * kt;
    }
};

}  // namespace VNT
