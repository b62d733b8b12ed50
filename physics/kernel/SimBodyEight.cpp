// SimBody's eight-lane step, compiled for AVX.
#include "physics/kernel/SimBody.h"

#include "physics/kernel/FourLanes.h"
#include "physics/kernel/LaneWidth.h"
#include "physics/kernel/PV.h"

#include <immintrin.h>

// SimBody.h and PV.h are included above so that their inline functions keep the plain target;
// their include guards skip them when SimBodyLanes.h names them again.
VNT_AVX_BEGIN

#include "physics/kernel/EightLanes.h"
#include "physics/kernel/SimBodyLanes.h"

namespace VNT {

void SimBody::stepEight(SimBody* const* eight, PV* const* bodyPV) { SimBodyLanes<EightLanes>::step(eight, bodyPV); }

}  // namespace VNT

VNT_AVX_END
