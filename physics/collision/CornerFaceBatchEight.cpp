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

VNT_AVX_BEGIN

#include "physics/collision/CornerFaceSprings.h"
#include "physics/kernel/EightLanes.h"

namespace VNT {

int CornerFaceBatch::stepEight(Block& block, float dt) {
    typedef CornerFaceSprings<EightLanes> Eight;
    Eight::V3 force, point;
    const int touching = Eight::move(block, 0, dt, force, point);
    return Eight::apply(block, 0, touching, force, point);
}

}  // namespace VNT

VNT_AVX_END
