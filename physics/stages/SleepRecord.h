// What the sleep stage keeps on an assembly while it is in its care.
#pragma once

#include "V3D/Vector3.h"

#include <cstdint>

namespace VNT {

struct SleepRecord {
    std::int32_t state = 2;  // woken: the next wake pass simulates it
    std::int32_t stillCount = 0;
    V3D::Vector3 averagePosition;
    float averageOrientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // x, y, z, w
};

}  // namespace VNT
