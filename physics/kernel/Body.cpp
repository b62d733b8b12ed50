/*
 * Keeps trees of bodies in which the root alone carries integration state, while children take
 * their frames from it on demand. A change of a root's state gives it a new stamp; a child whose
 * stamp differs recomputes its frame through its parent and copies the root's stamp. Mass changes
 * travel the other way, marking summed mass data dirty up to the root's SimBody. Forces on a body
 * collect at its root, where integrate turns them into motion. The stamp counter and tree
 * generation are plain process-wide integers, so calls that change them must not run concurrently.
 */
#include "physics/kernel/Body.h"

#include "physics/kernel/LaneWidth.h"
#include "physics/kernel/Link.h"
#include "physics/kernel/MassProperties.h"
#include "physics/kernel/SimBody.h"
#include "V3D/Math.h"

#include <cmath>
#include <mutex>

namespace VNT {

namespace {
std::int32_t stampCounter = 0;
std::uint32_t treeGeneration = 0;
}  // namespace

std::uint32_t Body::getTreeGeneration() { return treeGeneration; }

std::int32_t Body::newStamp() {
    if (stampCounter >= kStampRange)
        stampCounter = 0;
    return ++stampCounter;
}

std::int32_t Body::reserveStamps(std::int32_t count) {
    const std::int32_t first = newStamp();
    // When the first stamp is 2147483646, three stamps are 2147483646, 1 and 2, and the counter is
    // left at 2.
    stampCounter = stampAt(first, count - 1);
    return first;
}

void Body::setStampCounter(std::int32_t value) { stampCounter = value; }

Body* Body::getWorldBody() {
    static std::once_flag once;
    static Body* worldBody = nullptr;
    std::call_once(once, [] { worldBody = new Body(); });
    return worldBody;
}

Body::Body() : root(this), stateStamp(newStamp()) { simBody = std::make_unique<SimBody>(this); }

Body::~Body() {
    if (parent)
        setParent(nullptr);
    // Children left behind become roots of their own.
    while (children.size() > 0)
        children[children.size() - 1]->setParent(nullptr);
    if (link)
        link->body = nullptr;
    simBody.reset();
    massProperties.reset();
}

void Body::invalidateMassData() {
    // A body already dirty ends the climb, on the rule that everything above it is marked too.
    if (!massProperties || !massProperties->dirty) {
        if (parent)
            parent->invalidateMassData();
        else if (simBody)
            simBody->dirty = true;
    }
    if (massProperties)
        massProperties->dirty = true;
}

void Body::setRootOfTree(Body* newRoot) {
    root = newRoot;
    for (int i = 0; i < children.size(); ++i)
        children[i]->setRootOfTree(newRoot);
}

void Body::setParent(Body* p) {
    if (p == parent)
        return;
    ++treeGeneration;
    if (link) {
        link->body = nullptr;
        link = nullptr;
    }
    if (parent) {
        // The last child fills the gap. If this body is itself the last, its index is reset only
        // afterwards, so -1 stands.
        Body* last = parent->children[parent->children.size() - 1];
        parent->children[indexInParent] = last;
        last->indexInParent = indexInParent;
        parent->children.resize(parent->children.size() - 1, false);
        indexInParent = -1;
        // A body without children uses its own mass, so the sum is dropped.
        if (parent->children.size() == 0) {
            parent->massProperties.reset();
        }
        parent->invalidateMassData();
    } else {
        // Only a root has a SimBody; forces gathered in this one go with it.
        simBody.reset();
    }
    parent = p;
    if (p) {
        p->invalidateMassData();
        indexInParent = p->children.size();
        p->children.append(this);
        if (!p->massProperties)
            p->massProperties = std::make_unique<MassProperties>(p);
    } else {
        simBody = std::make_unique<SimBody>(this);
    }
    Body* top = p ? p : this;
    while (top->parent)
        top = top->parent;
    // The new stamp makes the children's frames stale, so they are recomputed through their
    // current ancestors.
    top->stateStamp = newStamp();
    setRootOfTree(top);
}

float Body::getMass() const { return massProperties ? massProperties->getMass() : mass; }

V3D::Matrix3 Body::getMoment() const { return massProperties ? massProperties->getMoment() : moment; }

void Body::setMass(float m) {
    if (m == mass)
        return;
    invalidateMassData();
    mass = m;
}

void Body::setMoment(const V3D::Matrix3& m) {
    if (m == moment)
        return;
    invalidateMassData();
    moment = m;
}

void Body::setMeInParent(const V3D::CoordinateFrame& frame) {
    // A fixed transform replaces a link.
    if (link) {
        link->body = nullptr;
        link = nullptr;
    }
    if (!parent)
        return;
    meInParent = frame;
    invalidateMassData();
    root->stateStamp = newStamp();
}

void Body::setLink(Link* l) {
    if (l != link && link)
        link->body = nullptr;
    if (!parent)
        return;
    link = l;
    if (link)
        link->body = this;
    invalidateMassData();
    root->stateStamp = newStamp();
}

// Ignored for a child, whose state comes from its root.
void Body::setPV(const PV& newPV) {
    if (parent)
        return;
    pv = newPV;
    simBody->dirty = true;
    stateStamp = newStamp();
}

void Body::setVelocity(const Velocity& velocity) {
    if (parent)
        return;
    pv.velocity = velocity;
    stateStamp = newStamp();
    simBody->dirty = true;
}

void Body::setCoordinateFrame(const V3D::CoordinateFrame& frame) {
    refreshFromParent();
    setPV(PV(frame, pv.velocity));
}

const PV& Body::getPV() {
    refreshFromParent();
    return pv;
}

void Body::refreshChild() {
    root->refreshFromParent();
    if (stateStamp == root->stateStamp)
        return;
    // Recursion goes up first, so a grandchild composes with a parent that is already current.
    parent->refreshFromParent();
    const V3D::CoordinateFrame& childInParent = link ? link->getChildInParent() : meInParent;
    pv = parent->pv.compose(childInParent);
    stateStamp = root->stateStamp;
}

V3D::Vector3 Body::getCenterOfMassInWorld() {
    refreshFromParent();
    if (massProperties)
        return pv.coordinateFrame.pointToWorldSpace(massProperties->getCenterOfMass());
    // Without children the centre of mass is the body's origin.
    return pv.coordinateFrame.translation;
}

V3D::CoordinateFrame Body::getCenterOfMassFrame() {
    const V3D::Vector3 com = getCenterOfMassInWorld();
    return V3D::CoordinateFrame(pv.coordinateFrame.rotation, com);
}

float Body::getKineticEnergy() {
    refreshFromParent();
    const V3D::Vector3& v = pv.velocity.linear;
    const V3D::Vector3& w = pv.velocity.angular;
    // Own mass and moment only; children are not included.
    const V3D::Matrix3 worldMoment = Math::tensorToWorldSpace(moment, pv.coordinateFrame.rotation);
    return 0.5f * (mass * v.squaredLength() + w.dot(worldMoment * w));
}

void Body::accumulateForce(const V3D::Vector3& f) {
    // A force off the centre adds no torque here; the caller has to supply that through
    // accumulateTorque.
    if (root->simBody)
        root->simBody->force += f;
}

void Body::accumulateTorque(const V3D::Vector3& t) {
    if (root->simBody)
        root->simBody->torque += t;
}

V3D::Vector3 Body::getForce() const { return root->simBody ? root->simBody->force : V3D::Vector3(); }

V3D::Vector3 Body::getTorque() const { return root->simBody ? root->simBody->torque : V3D::Vector3(); }

void Body::step(bool throttling) {
    // A throttled body keeps its stamp, so its children need no refresh.
    if (integrate(throttling))
        stateStamp = newStamp();
}

bool Body::canIntegrateFour(bool throttling) const {
    // isChildlessRoot comes first because simBody is null for a child.
    return isChildlessRoot() && !simBody->dirty && !(throttling && canThrottle);
}

void Body::integrateFour(Body* const* four, SimBody* const* sims) {
    PV* pvs[4] = {&four[0]->pv, &four[1]->pv, &four[2]->pv, &four[3]->pv};
    SimBody::stepFour(sims, pvs);
}

void Body::integrateEight(Body* const* eight, SimBody* const* sims) {
    if (LaneWidth::get() != 8) {
        integrateFour(eight, sims);
        integrateFour(eight + 4, sims + 4);
        return;
    }
    PV* pvs[8];
    for (int l = 0; l < 8; ++l)
        pvs[l] = &eight[l]->pv;
    SimBody::stepEight(sims, pvs);
}

bool Body::integrate(bool throttling) {
    if (throttling && canThrottle) {
        // Forces are discarded, or they would pile up until the body runs again.
        simBody->resetForces();
        return false;
    }
    simBody->step();
    // With children the SimBody's state is not the body's own, so it is converted back.
    pv = massProperties ? simBody->getBodyPV() : simBody->pv;
    return true;
}

}  // namespace VNT
