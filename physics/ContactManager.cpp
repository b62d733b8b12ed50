#include "physics/ContactManager.h"

#include "physics/Primitive.h"
#include "physics/World.h"

namespace VNT {

static bool touches(const V3D::AABox& a, const V3D::AABox& b) {
    for (int i = 0; i < 3; ++i)
        if (a.high()[i] < b.low()[i] || b.high()[i] < a.low()[i])
            return false;
    return true;
}

void ContactManager::getPrimitivesTouchingExtents(Primitive* p, V3D::Array<Primitive*>& out) {
    const V3D::AABox box = p->getFastFuzzyExtents();
    for (int i = 0; i < world->getNumPrimitives(); ++i) {
        Primitive* o = world->getPrimitive(i);
        if (o != p && touches(box, o->getFastFuzzyExtents()))
            out.append(o);
    }
}

}  // namespace VNT
