/*
 * Holds primitives together as clumps and clumps together as a tree. There is no member list to
 * walk in the traversals here: the spanning tree joints, checked against the parent links of the
 * bodies, say who hangs below whom. Joining, attaching and detaching change those links, then mark
 * the cached radius, sleep answer and external edges dirty up the chain of parent clumps, and the
 * getters rebuild them when next asked. Motors are numbered by walking the clump tree, so the
 * order of the children matters.
 */
#include "physics/assembly/Clump.h"

#include "physics/joints/Joint.h"
#include "physics/kernel/Body.h"
#include "physics/Primitive.h"
#include "physics/stages/SleepRecord.h"

#include <algorithm>
#include <cmath>

namespace VNT {

namespace {

// Whether joint j of a leads down the traversal to its other end b.
bool leadsDown(const Primitive* a, const Joint* j, Clump::Traversal mode, Primitive*& b) {
    if (!j->inSpanningTree)
        return false;
    const Joint::JointType t = j->getJointType();
    const bool rigid = t == Joint::WELD_JOINT || t == Joint::SNAP_JOINT;
    // Rigid joints lead down in each mode, a motor only in MECHANISM, so the other traversals stop
    // at a motor.
    if (!rigid && !(mode == Clump::MECHANISM && t == Joint::MOTOR_JOINT))
        return false;
    b = j->otherPrimitive(a);
    // The joint looks the same from both ends; the body's parent gives the direction. Without this
    // test a traversal could go back up the joint it came down by.
    if (!b || b == a || b->getBody()->getParent() != a->getBody())
        return false;
    if (mode == Clump::MEMBERS)
        return a->getOwnClump() == b->getOwnClump();
    return a->getClump() == b->getClump();
}

// The joint by which p hangs below its traversal parent, or null.
Joint* parentLink(const Primitive* p, Clump::Traversal mode, Primitive*& parent) {
    // Asks leadsDown from the far end of each joint, so going up accepts exactly the joints that
    // going down does.
    for (int i = 0; i < p->getNumJoints(); ++i) {
        Joint* j = static_cast<Joint*>(p->getJointAt(i));
        Primitive* other = j->otherPrimitive(p);
        Primitive* child = nullptr;
        if (other && leadsDown(other, j, mode, child) && child == p) {
            parent = other;
            return j;
        }
    }
    return nullptr;
}

}  // namespace

Clump::Clump(Primitive* r) : root(r) {
    root->setClump(this);
    // The pose is brought up to date while the parent link still exists; after the link is cut it
    // could no longer be derived from the parent.
    root->getBody()->refreshFromParent();
    root->getBody()->setParent(nullptr);
}

Clump::~Clump() {
    detachPrimitive(root);
    // Child clumps are not deleted: each becomes the top of its own subtree. They are popped here
    // rather than through detachFromParent, which would erase from the same list and mark this
    // dying clump dirty.
    while (!children.empty()) {
        Clump* c = children.back();
        children.pop_back();
        c->parent = nullptr;
        c->setTopOfSubtree(c);
        c->setDirty();
    }
    detachFromParent();
}

bool Clump::isAnchored() const { return root->isAnchored(); }

Body* Clump::getBody() const { return root->getBody(); }

void Clump::setDirty() {
    // The ancestors are marked too, but not the children.
    for (Clump* c = this; c; c = c->parent) {
        c->externalEdgesDirty = true;
        c->radiusDirty = true;
        c->allCanSleepDirty = true;
    }
}

void Clump::setTopOfSubtree(Clump* newTop) {
    top = newTop;
    for (Clump* c : children)
        c->setTopOfSubtree(newTop);
}

// Leaves top as it was; setParentClump sets it afterwards for the whole subtree.
void Clump::detachFromParent() {
    if (!parent)
        return;
    auto it = std::find(parent->children.begin(), parent->children.end(), this);
    if (it != parent->children.end())
        parent->children.erase(it);
    parent->setDirty();
    parent = nullptr;
}

void Clump::joinPrimitive(Primitive* a, Joint* joint, Primitive* b) {
    b->setClump(a->getOwnClump());
    b->getBody()->setParent(a->getBody());
    setDirty();
    b->getBody()->setMeInParent(joint->childFrameInParent(a, b));
}

void Clump::setJointFrame(Primitive* a, Joint* joint, Primitive* b) {
    b->getBody()->setMeInParent(joint->childFrameInParent(a, b));
}

// Only the root body's link and the clump tree change; b's primitives stay in their own clump. A
// joint with a link hands it to the body, and any other joint gives a fixed frame.
void Clump::attachClump(Primitive* a, Joint* joint, Primitive* b) {
    b->getOwnClump()->setParentClump(a->getOwnClump());
    Body* body = b->getBody();
    body->setParent(a->getBody());
    if (Link* link = joint->getLink())
        body->setLink(link);
    else
        body->setMeInParent(joint->childFrameInParent(a, b));
}

void Clump::removePrimitive(Primitive* p) {
    detachPrimitive(p);
    // detachPrimitive marks the caches only when p had members below it, so a leaf needs this
    // call.
    setDirty();
}

void Clump::detachPrimitive(Primitive* p) {
    // Deepest members go first, while the bodies above them are still linked. Each detached child
    // loses its body parent and clump, so treeChild no longer returns it and the loop ends.
    while (Primitive* child = treeChild(p, MEMBERS, 0)) {
        detachPrimitive(child);
        setDirty();
    }
    // A member set free keeps the pose it has now.
    p->getBody()->refreshFromParent();
    p->getBody()->setParent(nullptr);
    p->setClump(nullptr);
}

void Clump::setParentClump(Clump* newParent) {
    if (newParent == parent)
        return;
    detachFromParent();
    parent = newParent;
    if (parent) {
        parent->children.push_back(this);
        // Sorting by the root's Guid makes the order of children, and with it the motor numbers,
        // independent of the order in which clumps were attached.
        std::sort(parent->children.begin(), parent->children.end(), [](const Clump* x, const Clump* y) {
            return x->root != y->root && Guid::compare(x->root->getGuid(), y->root->getGuid()) < 0;
        });
    }
    // Copies the new parent's top, which must already be right. A null parent makes this clump the
    // top.
    setTopOfSubtree(parent ? parent->top : this);
    setDirty();
}

void Clump::wakeBodies() {
    for (Primitive* p = beginPrimitives(); p; p = next(p))
        p->notifyOwnerMoved();
}

float Clump::getRadius() {
    if (radiusDirty) {
        const V3D::Vector3 centre = root->getBody()->getCenterOfMassInWorld();
        radius = 0.0f;
        for (Primitive* p = beginPrimitives(); p; p = next(p)) {
            const V3D::Vector3 position = p->getCoordinateFrame().translation;
            const V3D::Vector3 half = p->getSize() * 0.5f;
            // For example, a primitive 3 along x from the centre of mass with size 2, 2, 2 gives
            // the reach (4, 1, 1), whose length is about 4.24.
            const V3D::Vector3 reach(std::fabs(position.x - centre.x) + half.x,
                                     std::fabs(position.y - centre.y) + half.y,
                                     std::fabs(position.z - centre.z) + half.z);
            radius = std::max(radius, reach.length());
        }
        radiusDirty = false;
    }
    return radius;
}

bool Clump::getAllCanSleep() {
    if (allCanSleepDirty) {
        allCanSleep = true;
        // Stops at the first primitive that may not sleep. The answer then stands until setDirty,
        // so a change to a primitive's getCanSleep shows only after that.
        for (Primitive* p = beginPrimitives(); p && allCanSleep; p = next(p))
            allCanSleep = p->getCanSleep();
        allCanSleepDirty = false;
    }
    return allCanSleep;
}

const V3D::Array<Edge*>& Clump::getExternalEdges() {
    if (externalEdgesDirty) {
        // Counted first so that a fresh list gets exactly its size: every
        // clump of a world keeps one, and growing by appends would leave up
        // to two thirds of it unused.
        auto isExternal = [this](Primitive* p, Edge* e) {
            // An edge with a missing end, or with both ends on one primitive, is not external, nor
            // is one whose other end has the same top clump.
            Primitive* other = e->otherPrimitive(p);
            return other && other != p && other->getClump() != top;
        };
        int count = 0;
        for (Primitive* p = beginPrimitives(); p; p = next(p))
            for (Edge* e = p->firstEdge(); e; e = p->nextEdge(e))
                count += isExternal(p, e) ? 1 : 0;
        externalEdges.resize(count, false);
        int i = 0;
        for (Primitive* p = beginPrimitives(); p; p = next(p))
            for (Edge* e = p->firstEdge(); e; e = p->nextEdge(e))
                if (isExternal(p, e))
                    externalEdges[i++] = e;
        externalEdgesDirty = false;
    }
    return externalEdges;
}

Clump* Clump::getOtherClump(const Edge* e) const {
    Primitive* p0 = e->primitive0;
    Primitive* p1 = e->primitive1;
    // If neither end is in this clump, the result is the clump of primitive0. A missing end gives
    // null.
    if (p0 && p0->getClump() == this)
        return p1 ? p1->getClump() : nullptr;
    return p0 ? p0->getClump() : nullptr;
}

Joint* Clump::getParentJoint() const {
    Body* parentBody = root->getBody()->getParent();
    for (int i = 0; i < root->getNumJoints(); ++i) {
        Joint* j = static_cast<Joint*>(root->getJointAt(i));
        if (!j->inSpanningTree)
            continue;
        Primitive* other = j->otherPrimitive(root);
        // A spanning tree joint without another primitive also counts as the parent joint; with no
        // parent body it is the only kind that can match.
        if (!other || (parentBody && other->getBody() == parentBody))
            return j;
    }
    return nullptr;
}

// Visits this clump's parent joint first, then the children in order. Each motor passed takes one
// off n, and the one met at zero is the result; n carries over between the recursive calls.
bool Clump::countMotor(std::int32_t& n, Joint*& found) const {
    Joint* j = getParentJoint();
    if (j && j->getJointType() == Joint::MOTOR_JOINT) {
        if (n == 0) {
            found = j;
            return true;
        }
        --n;
    }
    for (const Clump* c : children)
        if (c->countMotor(n, found))
            return true;
    return false;
}

std::int32_t Clump::countMotors() const {
    std::int32_t n = -1;  // counts down past every motor without finding one
    Joint* found = nullptr;
    countMotor(n, found);
    // With three motors n goes from -1 to -4, and -1 - (-4) gives 3.
    return -1 - n;
}

Joint* Clump::getMotor(std::int32_t n) const {
    Joint* found = nullptr;
    // A negative n would only move away from zero and find nothing. An n past the last motor also
    // gives null.
    if (n < 0)
        return nullptr;
    countMotor(n, found);
    return found;
}

// Looks from joint index from onwards, which lets a caller resume after a known child. via is left
// untouched when there is none.
Primitive* Clump::treeChild(const Primitive* p, Traversal mode, int from, Joint** via) {
    for (int i = from; i < p->getNumJoints(); ++i) {
        Joint* j = static_cast<Joint*>(p->getJointAt(i));
        Primitive* b = nullptr;
        if (leadsDown(p, j, mode, b)) {
            if (via)
                *via = j;
            return b;
        }
    }
    return nullptr;
}

// Depth first without a stack: the first child, else the next sibling of the nearest ancestor that
// has one. If root holds A then B, and A holds C, the order is root, A, C, B. Position is found
// again from joint indices, so joints must not change between calls.
Primitive* Clump::nextInTraversal(const Primitive* root, const Primitive* current, Traversal mode) {
    if (Primitive* c = treeChild(current, mode, 0))
        return c;
    const Primitive* x = current;
    while (x != root) {
        Primitive* parent = nullptr;
        Joint* up = parentLink(x, mode, parent);
        if (!up)
            return nullptr;
        if (Primitive* sibling = treeChild(parent, mode, up->indexIn(parent) + 1))
            return sibling;
        x = parent;
    }
    return nullptr;
}

}  // namespace VNT
