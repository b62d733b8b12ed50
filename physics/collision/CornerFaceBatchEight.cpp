// CornerFaceBatch's eight-lane step, compiled for AVX.
#include "physics/collision/CornerFaceBatch.h"

#include "physics/collision/ContactConnector.h"
#include "physics/kernel/Body.h"
#include "physics/kernel/FourLanes.h"
#include "physics/kernel/LaneWidth.h"
#include "physics/kernel/PV.h"
#include "physics/kernel/SimBody.h"
#include "V3D/Vector3.h"

#include <cstdint>

#include <immintrin.h>

// The general headers come before this point, so that just the lane templates and the member
// functions below are compiled for AVX.
VNT_AVX_BEGIN

#include "physics/collision/CornerFaceSprings.h"
#include "physics/kernel/EightLanes.h"

namespace VNT {

// Both halves of the block must be filled, because move follows the body pointers of all eight
// lanes.
int CornerFaceBatch::stepEight(Block& block, float dt) {
    typedef CornerFaceSprings<EightLanes> Eight;
    Eight::V3 force, point;
    const int touching = Eight::move(block, 0, dt, force, point);
    return Eight::apply(block, 0, touching, force, point);
}

void CornerFaceBatch::computeEight(Block& block, float dt, Forces& out) {
    typedef CornerFaceSprings<EightLanes> Eight;
    Eight::V3 force, point;
    const int touching = Eight::move(block, 0, dt, force, point);
    Eight::store(out.force, 0, force);
    Eight::store(out.point, 0, point);
    Eight::records(block, 0, force, point, out.records);
    // Splits the mask into the per-half form that compute also leaves: 178 (binary 10110010)
    // becomes 2 and 11.
    out.touching[0] = touching & 15;
    out.touching[1] = touching >> 4;
}

int CornerFaceBatch::applyEight(const Block& block, const Forces& in) {
    typedef CornerFaceSprings<EightLanes> Eight;
    // Joins the halves again, 2 and 11 giving 178, so bit l once more stands for lane l.
    return Eight::apply(block, 0, in.touching[0] | (in.touching[1] << 4), Eight::load(in.force, 0),
                        Eight::load(in.point, 0));
}

}  // namespace VNT

VNT_AVX_END
