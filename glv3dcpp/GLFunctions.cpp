#include "GLV3D/GLFunctions.h"

#include "GLV3D/GLCaps.h"
#include "GLV3D/GLRecorder.h"
#include "platform/gl/Wgl.h"

// clang-format off
#include <GL/gl.h>
// clang-format on

namespace V3D {
namespace {

GLFunctions& table() {
    static GLFunctions t = GLFunctions::driver();
    return t;
}

}  // namespace

const GLFunctions& GLFunctions::current() { return table(); }

GLFunctions GLFunctions::install(const GLFunctions& t) {
    GLFunctions old = table();
    table() = t;
    return old;
}

GLFunctions GLFunctions::driver() {
    GLFunctions t;
// Core functions are taken from the GL library with their exact types;
// extension entry points from what GLCaps loaded.
#define VANTOR_GL_BIND_0(name) t.name = &::name;
#define VANTOR_GL_BIND_1(name) t.name = reinterpret_cast<decltype(t.name)>(GLCaps::entryPoint(#name));
#define VANTOR_GL_BIND(ret, name, params, args, ext) VANTOR_GL_BIND_##ext(name)
    VANTOR_GL_FUNCTIONS(VANTOR_GL_BIND)
#undef VANTOR_GL_BIND
#undef VANTOR_GL_BIND_0
#undef VANTOR_GL_BIND_1
    t.wglSwapIntervalEXT = win::wglSwapIntervalFunction();
    return t;
}

void GLFunctions::bind() {
    if (GLRecorder* recorder = GLRecorder::active())
        recorder->rebuild();
    else
        table() = driver();
}

}  // namespace V3D
