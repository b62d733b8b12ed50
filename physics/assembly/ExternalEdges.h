// Visiting a clump's external edges (Clump::getExternalEdges) in their
// order. When the mechanism is its root alone they are read straight from
// the root's lists, and the clump keeps no list: a world holds a clump per
// part, and the list would be as long as the part's contacts.
#pragma once

#include "physics/assembly/Clump.h"
#include "physics/Primitive.h"
#include "physics/stages/Edge.h"

namespace VNT {

// Calls visit(edge) for each external edge of the clump, joints before
// contacts, until visit answers false. Nothing may add or remove an edge of
// the clump's primitives meanwhile.
template <class Visit>
void forEachExternalEdge(Clump* c, Visit&& visit) {
    Primitive* p = c->beginPrimitives();
    if (!p || c->next(p)) {
        const V3D::Array<Edge*>& edges = c->getExternalEdges();
        for (int i = 0; i < edges.size(); ++i)
            if (!visit(edges[i]))
                return;
        return;
    }
    const Clump* top = c->getTop();
    for (int i = 0; i < p->getNumJoints(); ++i) {
        Edge* e = p->getJointAt(i);
        const Primitive* other = e->otherPrimitive(p);
        if (other && other != p && other->getClump() != top && !visit(e))
            return;
    }
    for (int i = 0; i < p->getNumContacts(); ++i) {
        Edge* e = p->getContactAt(i);
        const Primitive* other = e->otherPrimitive(p);
        if (other && other != p && other->getClump() != top && !visit(e))
            return;
    }
}

}  // namespace VNT
