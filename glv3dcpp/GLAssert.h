// Misuse reports of the drawing layer: through the library's assertion hook,
// with the layer's source path; the caller goes on afterwards.
#pragma once

#include <string>

namespace V3D {

void glv3dAssert(bool ok, const char* expression, const std::string& message, const char* source, int line);

}  // namespace V3D

#define GLV3D_ASSERT(expr, message, source) ::V3D::glv3dAssert((expr), #expr, (message), (source), __LINE__)
