/*
 * Reports a failed check through the installed assertion hook and then returns to the caller.
 */
#include "glv3dcpp/GLAssert.h"

#include "V3D/Assertions.h"

namespace V3D {

void glv3dAssert(bool ok, const char* expression, const std::string& message, const char* source, int line) {
    // The flag lives for this call only, so a hook that sets it silences nothing later.
    bool ignoreAlways = false;
    glv3dAssert(ok, expression, message, source, line, ignoreAlways);
}

void glv3dAssert(bool ok, const char* expression, const std::string& message, const char* source, int line,
                 bool& ignoreAlways) {
    if (ok || ignoreAlways)
        return;
    AssertionHook hook = assertionHook();
    if (!hook)
        return;
    hook(expression, message, source, line, ignoreAlways, false);
}

}  // namespace V3D
