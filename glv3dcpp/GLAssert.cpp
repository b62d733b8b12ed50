#include "glv3dcpp/GLAssert.h"

#include "V3D/Assertions.h"

namespace V3D {

void glv3dAssert(bool ok, const char* expression, const std::string& message, const char* source, int line)
{
    if (ok)
        return;
    AssertionHook hook = assertionHook();
    if (!hook)
        return;
    bool ignoreAlways = false;
    hook(expression, message, source, line, ignoreAlways, false);
}

}  // namespace V3D
