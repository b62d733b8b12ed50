#include "V3D/Random.h"

#include "platform/win/CRuntime.h"

#include <algorithm>
#include <cstdint>

namespace V3D {

int iRandom(int low, int high) {
    // Exact integer evaluation of the floor; 64 bits hold rand() times any
    // span of two ints. A reversed range makes the span negative, hence the
    // floor division rounding towards minus infinity.
    const std::int64_t span = std::int64_t(high) - low + 1;
    const std::int64_t scaled = std::int64_t(win::crt_rand()) * span;
    std::int64_t q = scaled / win::CRT_RAND_MAX;
    if (scaled % win::CRT_RAND_MAX != 0 && scaled < 0)
        --q;
    return static_cast<int>(std::min<std::int64_t>(q + low, high));
}

}  // namespace V3D
