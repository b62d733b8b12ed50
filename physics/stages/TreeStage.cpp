/*
 * Keeps the spanning tree of joints up to date as edges come and go, and rebuilds clumps to match.
 * A new tree joint can push the weakest joint on its loop out of the tree; a removed one is
 * replaced by the strongest spare that reconnects the part cut off. In both cases swap changes the
 * tree flags and reroot walks the moved part, rearranging clumps and queueing its other edges.
 * Later update empties the two queues, assemblies first, and moves their entries to or from the
 * stage below; step calls it before passing the step on.
 */
#include "physics/stages/TreeStage.h"

#include "physics/assembly/Clump.h"
#include "physics/joints/Joint.h"
#include "physics/kernel/Body.h"
#include "physics/Primitive.h"
#include "physics/stages/AssemblyStage.h"
#include "V3D/Math.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace VNT {

TreeStage::TreeStage(IStage* upstream, World* world) : IWorldStage(upstream, world), clumps(sizeof(Clump), 256) {
    downstream = std::make_unique<AssemblyStage>(this, world);
}

// Clumps left when the world goes (its primitives were never taken out)
// release their primitives first, in serial order; the stages below still
// exist.
TreeStage::~TreeStage() {
    std::vector<Clump*> left;
    clumps.forEachInUse([&left](void* slot) { left.push_back(static_cast<Clump*>(slot)); });
    std::sort(left.begin(), left.end(), SerialOrder());
    for (Clump* c : left)
        c->~Clump();
}

AssemblyStage* TreeStage::assemblyStage() const { return static_cast<AssemblyStage*>(downstream.get()); }

bool TreeStage::isBelow(const IPipelined* o) const { return o->getStageType() > TREE_STAGE; }

// The contact test comes first because the cast to Joint holds only for edges that are not
// contacts. The type test relies on the enum order: tree-building types start at ANCHOR_JOINT.
bool TreeStage::isTreeJoint(const Edge* e) {
    return !e->isContact() && static_cast<const Joint*>(e)->getJointType() >= Joint::ANCHOR_JOINT;
}

std::int64_t TreeStage::weightOf(const Primitive* p) {
    if (!p)
        return 0;
    // After sorting, y and z are the two longest sides. A size of 4 x 1 x 2.5 gives 2.5 * 4 = 10,
    // and a root priority of 3 makes the weight 30.
    const V3D::Vector3 s = Math::sortComponents(p->getSize());
    const double area = std::floor(double(s.y) * double(s.z));
    return std::int64_t(p->getRootPriority()) * static_cast<std::int64_t>(area);
}

// A strict order, so a joint never precedes itself. The lower joint type wins, then the greater
// weight of the heavier end, then the GUID pair, and last the lower serial.
bool TreeStage::precedes(const Joint* x, const Joint* y) {
    if (x == y)
        return false;
    if (x->getJointType() != y->getJointType())
        return x->getJointType() < y->getJointType();
    const std::int64_t wx = std::max(weightOf(x->primitive0), weightOf(x->primitive1));
    const std::int64_t wy = std::max(weightOf(y->primitive0), weightOf(y->primitive1));
    if (wx != wy)
        return wx > wy;
    const Guid none(nullptr, 0);
    auto guidOf = [&none](const Primitive* p) -> const Guid& { return p ? p->getGuid() : none; };
    const int c =
        Guid::comparePairs(guidOf(x->primitive0), guidOf(x->primitive1), guidOf(y->primitive0), guidOf(y->primitive1));
    if (c != 0)
        return c > 0;
    return x->getSerial() < y->getSerial();
}

void TreeStage::onPrimitiveAdded(Primitive* p) { p->putInStage(this); }

void TreeStage::onPrimitiveRemoving(Primitive* p) { p->removeFromStage(); }

// Every change of a primitive's edges reaches the external-edge lists of
// the assemblies at both ends, so that no list keeps an edge that is gone.
void TreeStage::flagExternalEdges(const Edge* e) {
    for (Primitive* p : {e->primitive0, e->primitive1})
        if (p)
            if (Clump* c = p->getClump())
                c->setExternalEdgesDirty();
}

void TreeStage::onEdgeAdded(Edge* e) {
    Primitive::insertEdge(e);
    flagExternalEdges(e);
    e->putInStage(this);
    if (!isTreeJoint(e)) {
        // While changes are waiting, the clumps at the ends may not be settled yet, so the edge
        // waits with them.
        if (dirty)
            defer(e);
        else
            forwardTest(e);
        return;
    }
    insertIntoTree(static_cast<Joint*>(e));
}

void TreeStage::onEdgeRemoving(Edge* e) {
    if (!isTreeJoint(e)) {
        if (isBelow(e))
            assemblyStage()->onEdgeRemoving(e);
        // The queue must not keep a pointer that update would follow after the edge is gone.
        if (e->treePendingIndex >= 0)
            unqueuePending(e);
    } else if (static_cast<Joint*>(e)->inSpanningTree) {
        // The replacement is sought while e is still linked and flagged. q is the end away from
        // the ground, the root of the part that loses its support. A spare joint skips all this,
        // since the tree does not rest on it.
        Primitive* q = Primitive::getEdgeChild(e);
        Primitive* newParent = nullptr;
        Joint* replacement = findReplacement(q, newParent);
        swap(static_cast<Joint*>(e), replacement, newParent);
        dirty = true;
    }
    e->removeFromStage();
    Primitive::removeEdge(e);
    flagExternalEdges(e);
}

void TreeStage::unqueuePending(Edge* e) {
    const std::size_t i = static_cast<std::size_t>(e->treePendingIndex);
    // The last edge fills the gap: taking index 1 out of four moves the edge at 3 to 1. That
    // upsets the sort order, except when the edge removed was itself the last.
    if (i + 1 != pendingEdges.size()) {
        pendingEdges[i] = pendingEdges.back();
        pendingEdges[i]->treePendingIndex = static_cast<std::int32_t>(i);
        pendingSorted = false;
    }
    pendingEdges.pop_back();
    e->treePendingIndex = -1;
}

void TreeStage::defer(Edge* e) {
    if (e->treePendingIndex < 0) {
        e->treePendingIndex = static_cast<std::int32_t>(pendingEdges.size());
        pendingEdges.push_back(e);
        pendingSorted = false;
    }
    dirty = true;
}

void TreeStage::forwardTest(Edge* e) {
    Clump* a = e->primitive0 ? e->primitive0->getClump() : nullptr;
    Clump* b = e->primitive1 ? e->primitive1->getClump() : nullptr;
    // An edge belongs below only if it links two different assemblies that are not both anchored.
    // An end at the ground or without a clump keeps it here, and an edge already on the right side
    // is left alone.
    const bool down = a && b && a != b && !(a->isAnchored() && b->isAnchored());
    const bool below = isBelow(e);
    if (below && !down)
        assemblyStage()->onEdgeRemoving(e);
    else if (!below && down)
        assemblyStage()->onEdgeAdded(e);
}

// Finds the weakest joint on the loop that j would close, climbing from both ends until they meet
// at a common primitive or at the ground, which is null. The deeper end goes first: with depths 3
// and 1, A takes two steps before both move together.
void TreeStage::insertIntoTree(Joint* j) {
    Primitive* currentA = j->primitive0;
    Primitive* currentB = j->primitive1;
    std::int32_t depthA = currentA->getTreeDepth();
    std::int32_t depthB = currentB ? currentB->getTreeDepth() : 0;
    Joint* weakest = nullptr;
    int weakestSide = 0;

    // One step toward the ground along the tree joint that has x as child.
    auto climb = [&](Primitive*& x, int side) {
        if (!x)
            return;
        Joint* up = nullptr;
        for (int i = 0; i < x->getNumJoints() && !up; ++i) {
            Joint* k = static_cast<Joint*>(x->getJointAt(i));
            if (k->inSpanningTree && Primitive::getEdgeChild(k) == x)
                up = k;
        }
        if (!up) {
            x = nullptr;
            return;
        }
        if (!weakest || precedes(weakest, up)) {
            weakest = up;
            weakestSide = side;
        }
        x = up->otherPrimitive(x);
    };

    while (true) {
        if (depthA == depthB) {
            if (currentA == currentB)
                break;
            climb(currentA, 0);
            --depthA;
            if (!currentB) {
                --depthB;
                continue;
            }
            climb(currentB, 1);
            --depthB;
        } else if (depthB < depthA) {
            climb(currentA, 0);
            --depthA;
        } else {
            climb(currentB, 1);
            --depthB;
        }
    }
    if (weakest && !precedes(j, weakest))
        return;  // a spare, held here
    // Dropping the weakest joint cuts off the end of j from which it was found, so the opposite
    // end becomes the parent: found from primitive0, the parent is primitive1.
    Primitive* parent = !weakest || weakestSide == 0 ? j->primitive1 : j->primitive0;
    swap(weakest, j, parent);
    dirty = true;
}

// Collects the part hanging from q, then takes the strongest spare that leads out of it. A spare
// to the ground counts and gives a null newParent; newParent is also null when nothing is found,
// so only the result tells the two cases apart.
Joint* TreeStage::findReplacement(Primitive* q, Primitive*& newParent) {
    std::vector<Primitive*> order;
    std::set<Primitive*, SerialOrder> subtree;
    order.push_back(q);
    subtree.insert(q);
    for (std::size_t i = 0; i < order.size(); ++i) {
        Primitive* x = order[i];
        for (int k = 0; k < x->getNumJoints(); ++k) {
            Joint* j = static_cast<Joint*>(x->getJointAt(k));
            if (!j->inSpanningTree || !isTreeJoint(j))
                continue;
            Primitive* child = Primitive::getEdgeChild(j);
            if (child && child != x && subtree.insert(child).second)
                order.push_back(child);
        }
    }
    Joint* best = nullptr;
    newParent = nullptr;
    for (Primitive* x : subtree) {
        for (int k = 0; k < x->getNumJoints(); ++k) {
            Joint* j = static_cast<Joint*>(x->getJointAt(k));
            if (j->inSpanningTree || !isTreeJoint(j))
                continue;
            Primitive* far = j->otherPrimitive(x);
            if (far && subtree.count(far))
                continue;
            if (!best || precedes(j, best)) {
                best = j;
                newParent = far;
            }
        }
    }
    return best;
}

void TreeStage::markDirty(Clump* assembly) {
    dirtyAssemblies.insert(assembly);
    dirty = true;
}

void TreeStage::markAssembliesOf(const Edge* e) {
    for (Primitive* p : {e->primitive0, e->primitive1})
        if (p)
            if (Clump* c = p->getClump())
                markDirty(c);
}

// The flags must change before reroot, which follows only joints marked as in the tree. Assemblies
// are marked dirty beforehand, while the ends still belong to their old clumps.
void TreeStage::swap(Joint* out, Joint* in, Primitive* parent) {
    if (out) {
        markAssembliesOf(out);
        out->inSpanningTree = false;
        if (!in) {
            if (Clump* c = out->primitive0->getOwnClump())
                destroyClump(c);
            return;
        }
    }
    if (in) {
        markAssembliesOf(in);
        in->inSpanningTree = true;
        reroot(in, parent, 0);
    }
}

// Places the child of t before anything below it, so a parent has its clump by the time its
// children need it. Other edges are deferred because their ends may now lie in different
// assemblies. The depth counts from the joint where the walk began, not from the ground.
void TreeStage::reroot(Joint* t, Primitive* parent, std::int32_t depth) {
    maxTreeDepth = std::max(maxTreeDepth, depth);
    arrangeClumps(t, parent);
    Primitive* c = parent ? t->otherPrimitive(parent) : t->primitive0;
    for (int i = 0; i < c->getNumJoints(); ++i) {
        Joint* f = static_cast<Joint*>(c->getJointAt(i));
        if (!isTreeJoint(f)) {
            defer(f);
            continue;
        }
        if (!f->inSpanningTree)
            continue;
        Primitive* far = f->otherPrimitive(c);
        if (far && far != parent)
            reroot(f, c, depth + 1);
    }
    for (int i = 0; i < c->getNumContacts(); ++i)
        defer(c->getContactAt(i));
}

// Takes an assembly out of the stage below before its contents change; the dirty mark lets update
// hand it down again, unless it has become anchored.
void TreeStage::pull(Clump* c) {
    if (c && c->getStage() && isBelow(c)) {
        assemblyStage()->onClumpRemoving(c);
        markDirty(c);
    }
}

// The clump leaves the dirty set too, because it is about to end or to hang under another clump,
// and update would otherwise treat it as an assembly of its own.
void TreeStage::takeOutBelow(Clump* c) {
    dirtyAssemblies.erase(c);
    if (c->getStage() && isBelow(c))
        assemblyStage()->onClumpRemoving(c);
    c->clearStage();
}

Clump* TreeStage::makeClump(Primitive* root) { return new (clumps.allocate()) Clump(root); }

void TreeStage::destroyClump(Clump* c) {
    takeOutBelow(c);
    c->~Clump();
    clumps.release(c);
}

void TreeStage::arrangeClumps(Joint* t, Primitive* parent) {
    Primitive* c = parent ? t->otherPrimitive(parent) : t->primitive0;
    Clump* own = c->getOwnClump();
    const bool rootedHere = own && own->getRootPrimitive() == c;
    const Joint::JointType type = t->getJointType();

    // Weld and snap put the child into its parent's own clump. Like motors, they need a parent
    // primitive that already has one.
    if (type == Joint::WELD_JOINT || type == Joint::SNAP_JOINT) {
        Body* body = c->getBody();
        // If the child already hangs from this parent in the same clump, and its body has no link,
        // a new joint frame is enough and the assembly need not be pulled.
        if (own && own == parent->getOwnClump() && body->getParent() == parent->getBody() && !body->getLink()) {
            own->setJointFrame(parent, t, c);
            return;
        }
        if (own) {
            if (rootedHere) {
                destroyClump(own);
            } else {
                pull(own->getTop());
                own->removePrimitive(c);
            }
        }
        pull(parent->getClump());
        parent->getOwnClump()->joinPrimitive(parent, t, c);
        return;
    }

    if (rootedHere) {
        pull(own->getTop());
        // The body is refreshed while it still has a parent; after setParent there is none to
        // refresh from.
        c->getBody()->refreshFromParent();
        c->getBody()->setParent(nullptr);
        own->setParentClump(nullptr);
    } else {
        if (own) {
            pull(own->getTop());
            own->removePrimitive(c);
        }
        own = makeClump(c);
    }
    if (type == Joint::MOTOR_JOINT) {
        pull(parent->getClump());
        // Under a motor the clump is part of the parent's assembly, so it must not stay queued or
        // below in its own right.
        takeOutBelow(own);
        parent->getOwnClump()->attachClump(parent, t, c);
    } else {
        markDirty(own);  // a top clump of its own under an anchor or free joint
    }
}

void TreeStage::update() {
    if (!dirty)
        return;
    // Assemblies go before edges, so that clumps are below by the time the edges linking them
    // arrive. An anchored assembly stays at this stage, any other goes down, and one already there
    // is only reported as changed.
    for (Clump* c : dirtyAssemblies) {
        if (!c->getStage())
            c->putInStage(this);
        const bool below = isBelow(c);
        const bool anchored = c->isAnchored();
        if (below && anchored)
            assemblyStage()->onClumpRemoving(c);
        else if (!below && !anchored)
            assemblyStage()->onClumpAdded(c);
        else if (below)
            assemblyStage()->onClumpChanged(c);
    }
    dirtyAssemblies.clear();
    // Always the waiting edge of the lowest serial next, also when forwarding
    // one adds or removes others.
    while (!pendingEdges.empty()) {
        if (!pendingSorted) {
            std::sort(pendingEdges.begin(), pendingEdges.end(),
                      [](const Edge* a, const Edge* b) { return a->getSerial() > b->getSerial(); });
            for (std::size_t i = 0; i < pendingEdges.size(); ++i)
                pendingEdges[i]->treePendingIndex = static_cast<std::int32_t>(i);
            pendingSorted = true;
        }
        Edge* e = pendingEdges.back();
        pendingEdges.pop_back();
        // Cleared before the test, so the edge counts as no longer queued if forwarding leads back
        // to defer or to its removal.
        e->treePendingIndex = -1;
        forwardTest(e);
    }
    // The list is at its largest right after a bulk insertion; give the
    // room back.
    if (pendingEdges.capacity() > 1024)
        std::vector<Edge*>().swap(pendingEdges);
    dirty = false;
}

void TreeStage::step(std::int32_t stepId, std::int32_t envStepId, bool throttling, bool funnyPhysics) {
    update();
    downstream->step(stepId, envStepId, throttling, funnyPhysics);
}

std::int32_t TreeStage::getMetric(std::int32_t kind) { return kind == 3 ? maxTreeDepth : IWorldStage::getMetric(kind); }

}  // namespace VNT
