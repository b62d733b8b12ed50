#include "physics/kernel/Kernel.h"

#include "physics/collision/ContactConnector.h"
#include "physics/geometry/Geometry.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/Connector.h"
#include "physics/kernel/Point.h"
#include "physics/kernel/SimBody.h"
#include "V3D/Math.h"

#include <cmath>

namespace VNT {

namespace {

// Removes element at its stored index by moving the last element into the hole.
template <class T, class IndexOf>
void swapRemove(V3D::Array<T*>& list, T* item, IndexOf indexOf) {
    const int i = indexOf(item);
    T* last = list[list.size() - 1];
    list[i] = last;
    indexOf(last) = i;
    list.resize(list.size() - 1, false);
    indexOf(item) = -1;
}

std::int32_t& kernelIndexOf(KernelIndex* k) { return k->kernelIndex; }

// Evaluates connectors in list order: contact connectors inline, every
// other kind through its virtual computeForce.
void evaluateConnectors(const V3D::Array<Connector*>& list, float dt, bool throttling) {
    std::int64_t touching = 0, contacts = 0;
    const int n = list.size();
    for (int i = 0; i < n; ++i) {
        Connector* c = list[i];
        if (c->getKind() == Connector::Contact) {
            ++contacts;
            touching += static_cast<ContactConnector*>(c)->evaluate(dt) ? 1 : 0;
        } else {
            c->computeForce(dt, throttling);
        }
    }
    ContactConnector::countEvaluations(touching, contacts - touching);
}

}  // namespace

Kernel::Kernel(IStage* upstream) : IStage(upstream), profiler(std::make_unique<Profiling::CodeProfiler>("Kernel")) {}

Kernel::~Kernel() = default;

void Kernel::insertBody(Body* b) {
    b->kernelIndex = bodies.size();
    bodies.append(b);
    addLeafBodies(b);
    b->getSimBody()->dt = kKernelSubstepDt;
}

void Kernel::removeBody(Body* b) {
    swapRemove(bodies, b, [](Body* x) -> std::int32_t& { return x->kernelIndex; });
    b->refreshFromParent();
    removeLeafBodies(b);
    if (b->getSimBody())
        b->getSimBody()->dt = 0.0f;
}

void Kernel::addLeafBodies(Body* b) {
    for (int i = 0; i < b->numChildren(); ++i) {
        Body* c = b->getChild(i);
        if (c->connectorCount > 0 && c->leafIndex < 0) {
            c->leafIndex = leafBodies.size();
            leafBodies.append(c);
        }
        addLeafBodies(c);
    }
}

void Kernel::removeLeaf(Body* b) {
    swapRemove(leafBodies, b, [](Body* x) -> std::int32_t& { return x->leafIndex; });
}

void Kernel::removeLeafBodies(Body* b) {
    for (int i = 0; i < b->numChildren(); ++i) {
        Body* c = b->getChild(i);
        if (c->leafIndex >= 0)
            removeLeaf(c);
        removeLeafBodies(c);
    }
}

void Kernel::insertConnector(Connector* c) {
    c->kernelIndex = connectors.size();
    connectors.append(c);
    for (int i = 0; i < 2; ++i) {
        Body* b = c->getBody(i);
        if (!b)
            continue;
        ++b->connectorCount;
        if (b->getRoot()->kernelIndex >= 0 && b->getRoot() != b && b->leafIndex < 0) {
            b->leafIndex = leafBodies.size();
            leafBodies.append(b);
        }
    }
}

void Kernel::removeConnector(Connector* c) {
    for (int i = 0; i < 2; ++i) {
        Body* b = c->getBody(i);
        if (!b)
            continue;
        --b->connectorCount;
        if (b->connectorCount == 0 && b->leafIndex >= 0)
            removeLeaf(b);
    }
    throttledConnectors.resize(0, false);
    swapRemove(connectors, c,
               [](Connector* x) -> std::int32_t& { return kernelIndexOf(x); });
}

void Kernel::insertRealTimeConnector(Connector* c) {
    c->kernelIndex = realTimeConnectors.size();
    realTimeConnectors.append(c);
}

void Kernel::removeRealTimeConnector(Connector* c) {
    swapRemove(realTimeConnectors, c, [](Connector* x) -> std::int32_t& { return kernelIndexOf(x); });
}

Point* Kernel::newPoint(Body* body, const V3D::Vector3& worldPosition) {
    Body* b = body ? body : Body::getWorldBody();
    const V3D::CoordinateFrame& frame = b->getCoordinateFrame();
    const V3D::Vector3 local = frame.pointToObjectSpace(worldPosition);
    for (const std::unique_ptr<Point>& p : points) {
        if (p->body == b && p->localPosition.x == local.x && p->localPosition.y == local.y &&
            p->localPosition.z == local.z) {
            ++p->refCount;
            return p.get();
        }
    }
    auto p = std::make_unique<Point>(b);
    p->worldPosition = worldPosition;
    p->localPosition = local;
    p->kernelIndex = static_cast<std::int32_t>(points.size());
    points.push_back(std::move(p));
    return points.back().get();
}

void Kernel::releasePoint(Point* p) {
    if (!p)
        return;
    if (--p->refCount > 0)
        return;
    // The last point takes the released one's slot; the released one goes.
    const std::int32_t i = p->kernelIndex;
    points[i].swap(points.back());
    points[i]->kernelIndex = i;
    p->kernelIndex = -1;
    points.pop_back();
}

void Kernel::step(std::int32_t stepId, std::int32_t envStepId, bool throttling, bool funnyPhysics) {
    if (funnyPhysics) {
        funnyPhysicsStep(stepId);
        return;
    }
    Profiling::CodeProfilerScope scope(*profiler);
    if (throttling) {
        throttledConnectors.resize(0, false);
        for (int i = 0; i < connectors.size(); ++i)
            if (!connectors[i]->canThrottle())
                throttledConnectors.append(connectors[i]);
    }
    const float dt = kKernelSubstepDt;
    for (int sub = 0; sub < kKernelSubsteps; ++sub) {
        for (const std::unique_ptr<Point>& p : points) {
            p->worldPosition = p->body->getCoordinateFrameFast().pointToWorldSpace(p->localPosition);
            p->force = V3D::Vector3();
        }
        evaluateConnectors(throttling ? throttledConnectors : connectors, dt, throttling);
        for (const std::unique_ptr<Point>& p : points) {
            if (SimBody* s = p->body->getRoot()->getSimBody())
                s->accumulateForceAtPoint(p->force, p->worldPosition);
        }
        for (int i = 0; i < realTimeConnectors.size(); ++i)
            realTimeConnectors[i]->computeForce(dt, throttling);
        for (int i = 0; i < bodies.size(); ++i)
            bodies[i]->step(throttling);
        for (int i = 0; i < leafBodies.size(); ++i)
            leafBodies[i]->refreshFromParent();
    }
}

void Kernel::funnyPhysicsStep(std::int32_t stepId) {
    if (stepId % 8 != 0)
        return;
    static const V3D::Vector3 directions[4] = {V3D::Vector3(1, 0, 0), V3D::Vector3(0, 1, 0), V3D::Vector3(-1, 0, 0),
                                               V3D::Vector3(0, -1, 0)};
    const int k = (stepId / 8) / 30;
    // A step counter that has wrapped past the int32 range is negative.
    translateAllBodies(directions[((k % 4) + 4) % 4] * 0.4f);
}

void Kernel::translateAllBodies(const V3D::Vector3& offset) {
    for (int i = 0; i < bodies.size(); ++i) {
        Body* b = bodies[i];
        V3D::CoordinateFrame frame = b->getCoordinateFrame();
        frame.translation += offset;
        Math::rotateAboutWorldY(frame.rotation, 0.01f);
        Math::orthonormalizeIfNecessary(frame.rotation);
        b->setCoordinateFrame(frame);
    }
}

std::int32_t Kernel::getMatrixSize() const { return connectors.size() + 6 * bodies.size(); }

std::int32_t Kernel::getSolverIterations() const {
    return static_cast<std::int32_t>(std::floor(std::sqrt(std::sqrt(double(getMatrixSize() + 4))))) + 1;
}

float Kernel::getBodyKineticEnergy() const {
    float sum = 0.0f;
    for (int i = 0; i < bodies.size(); ++i)
        sum += bodies[i]->getKineticEnergy();
    return sum;
}

float Kernel::getConnectorPotentialEnergy() const {
    float sum = 0.0f;
    for (int i = 0; i < connectors.size(); ++i)
        sum += connectors[i]->potentialEnergy();
    return sum;
}

}  // namespace VNT
