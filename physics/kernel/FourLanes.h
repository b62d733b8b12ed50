// The same four floats of four records side by side: the kernel's
// four-wide code reads the fields of four bodies (or connectors) into the
// lanes of SSE registers, lane l from record l, and writes them back.
#pragma once

#include <xmmintrin.h>

namespace VNT {

struct FourLanes {
    // Turns four rows of four floats into four columns.
    static void transpose(__m128 v[4]) { _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]); }
    // out[k] holds float offset + k of record l in lane l.
    static void load(const float* const records[4], int offset, __m128 out[4]) {
        for (int l = 0; l < 4; ++l)
            out[l] = _mm_loadu_ps(records[l] + offset);
        transpose(out);
    }
};

}  // namespace VNT
