// GL helpers the render device's sources share; every call goes through the
// current GLFunctions table.
#pragma once

#include "V3D/CoordinateFrame.h"

namespace V3D {

// The GL comparison of a depth, alpha or stencil test value (GL_ALWAYS for
// ALWAYS_PASS).
unsigned int glComparison(int test);
// Loads the frame as the current GL matrix.
void glLoadFrame(const CoordinateFrame& frame);
// Loads 16 values stored row by row (transposed into GL's column order).
void glLoadRowMajor(const float* rowMajor);

}  // namespace V3D
