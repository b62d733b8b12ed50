// The kind of one face of a part. What a kind means for joining touching
// parts belongs to the joint builder.
#pragma once

#include <cstdint>

namespace VNT {

enum SurfaceType : std::int32_t {
    SMOOTH = 0,
    GLUE = 1,
    WELD = 2,
    STUDS = 3,
    INLET = 4,
    HINGE = 6,
    MOTOR = 7,
    STEPPING_MOTOR = 8
};

}  // namespace VNT
