// The face planes of the primitives of a world whose axes lie exactly along
// the world's axes, sorted by height along each axis and direction, for the
// automatic joining of a whole world: every joint it makes joins a face of
// one primitive to a face of another turned against it in the same plane
// (within 0.05). A primitive none of whose faces has such a partner plane,
// and that no turned primitive comes near, joins nothing and need not ask
// the broadphase for its neighbours: parts piled into one spot would meet
// each other by the million.
#pragma once

#include "V3D/Array.h"

#include <vector>

namespace VNT {

class Primitive;

class FacePlanes {
public:
    explicit FacePlanes(const V3D::Array<Primitive*>& primitives);

    // False when no face of p can lie in a plane with a face of another
    // primitive turned against it; true when one may (or when p or a turned
    // primitive near it cannot be judged here).
    bool mayJoin(Primitive* p);

private:
    static bool alongWorldAxes(Primitive* p);
    bool partnerWithin(int axis, bool facingUp, float at) const;

    // planes[axis][up]: the heights of the faces along the axis whose
    // outward normal points up (1) or down (0) the axis, sorted.
    std::vector<float> planes[3][2];
    // The primitives that are turned; judged by their boxes only.
    std::vector<Primitive*> turned;
    bool usable = true;
    float tolerance = 0.0f;
};

}  // namespace VNT
