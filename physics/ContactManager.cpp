/*
 * Answers the overlap query by testing p's box against every other primitive of the world, at a
 * cost linear in their number; out keeps its earlier entries.
 */
#include "physics/ContactManager.h"

#include "physics/Primitive.h"
#include "physics/World.h"

namespace VNT {

void ContactManager::getPrimitivesTouchingExtents(Primitive* p, V3D::Array<Primitive*>& out) {
    const Extents box = p->getFastFuzzyExtents();
    for (int i = 0; i < world->getNumPrimitives(); ++i) {
        Primitive* o = world->getPrimitive(i);
        if (o != p && box.intersectsWithMargin(o->getFastFuzzyExtents(), 0.0f))
            out.append(o);
    }
}

}  // namespace VNT
