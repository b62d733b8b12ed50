// Misuse reports of the drawing layer: through the library's assertion hook,
// with the layer's source path; the caller goes on afterwards. Each report
// site has its own ignore-always flag, which the hook may set to silence the
// site for the rest of the run.
#pragma once

#include <string>

namespace V3D {

void glv3dAssert(bool ok, const char* expression, const std::string& message, const char* source, int line);
void glv3dAssert(bool ok, const char* expression, const std::string& message, const char* source, int line,
                 bool& ignoreAlways);

}  // namespace V3D

// Reports `expr` as written.
#define GLV3D_ASSERT(expr, message, source) GLV3D_ASSERT_AS((expr), #expr, (message), (source))
// Reports the condition `ok` under the expression text `expression`.
#define GLV3D_ASSERT_AS(ok, expression, message, source)                                          \
    do {                                                                                          \
        static bool glv3dIgnoreAlways = false;                                                    \
        ::V3D::glv3dAssert((ok), (expression), (message), (source), __LINE__, glv3dIgnoreAlways); \
    } while (0)
