// The table of OpenGL functions the render device and its vertex memory call.
// Every call of the device goes through the current table, so a recorder can
// stand between the device and the driver (GLRecorder). The types are the
// plain C types behind the GL typedefs, so this header needs no GL header.
#pragma once

#include <cstddef>

namespace V3D {

// X(return type, name, parameters, arguments, extension)
// extension: 0 for a core function of the GL library, 1 for an entry point
// loaded by GLCaps (null when the driver does not offer it).
#define VANTOR_GL_FUNCTIONS(X)                                                                                         \
    X(void, glEnable, (unsigned int cap), (cap), 0)                                                                    \
    X(void, glDisable, (unsigned int cap), (cap), 0)                                                                   \
    X(void, glDepthFunc, (unsigned int func), (func), 0)                                                               \
    X(void, glDepthMask, (unsigned char flag), (flag), 0)                                                              \
    X(void, glColorMask, (unsigned char r, unsigned char g, unsigned char b, unsigned char a), (r, g, b, a), 0)        \
    X(void, glDrawBuffer, (unsigned int mode), (mode), 0)                                                              \
    X(void, glShadeModel, (unsigned int mode), (mode), 0)                                                              \
    X(void, glAlphaFunc, (unsigned int func, float ref), (func, ref), 0)                                               \
    X(void, glStencilFunc, (unsigned int func, int ref, unsigned int mask), (func, ref, mask), 0)                      \
    X(void, glStencilOp, (unsigned int fail, unsigned int zfail, unsigned int zpass), (fail, zfail, zpass), 0)         \
    X(void, glStencilMask, (unsigned int mask), (mask), 0)                                                             \
    X(void, glClearStencil, (int s), (s), 0)                                                                           \
    X(void, glClearDepth, (double depth), (depth), 0)                                                                  \
    X(void, glClearColor, (float r, float g, float b, float a), (r, g, b, a), 0)                                       \
    X(void, glClear, (unsigned int mask), (mask), 0)                                                                   \
    X(void, glBlendFunc, (unsigned int src, unsigned int dst), (src, dst), 0)                                          \
    X(void, glPolygonMode, (unsigned int face, unsigned int mode), (face, mode), 0)                                    \
    X(void, glCullFace, (unsigned int mode), (mode), 0)                                                                \
    X(void, glPolygonOffset, (float factor, float units), (factor, units), 0)                                          \
    X(void, glLineWidth, (float width), (width), 0)                                                                    \
    X(void, glPointSize, (float size), (size), 0)                                                                      \
    X(void, glMaterialfv, (unsigned int face, unsigned int pname, const float* params), (face, pname, params), 0)      \
    X(void, glMaterialf, (unsigned int face, unsigned int pname, float param), (face, pname, param), 0)                \
    X(void, glLightModelfv, (unsigned int pname, const float* params), (pname, params), 0)                             \
    X(void, glLightModeli, (unsigned int pname, int param), (pname, param), 0)                                         \
    X(void, glLightfv, (unsigned int light, unsigned int pname, const float* params), (light, pname, params), 0)       \
    X(void, glLightf, (unsigned int light, unsigned int pname, float param), (light, pname, param), 0)                 \
    X(void, glColorMaterial, (unsigned int face, unsigned int mode), (face, mode), 0)                                  \
    X(void, glColor4fv, (const float* v), (v), 0)                                                                      \
    X(void, glColor4d, (double r, double g, double b, double a), (r, g, b, a), 0)                                      \
    X(void, glNormal3fv, (const float* v), (v), 0)                                                                     \
    X(void, glNormal3d, (double x, double y, double z), (x, y, z), 0)                                                  \
    X(void, glTexCoord4fv, (const float* v), (v), 0)                                                                   \
    X(void, glTexEnvi, (unsigned int target, unsigned int pname, int param), (target, pname, param), 0)                \
    X(void, glTexEnvf, (unsigned int target, unsigned int pname, float param), (target, pname, param), 0)              \
    X(void, glTexGeni, (unsigned int coord, unsigned int pname, int param), (coord, pname, param), 0)                  \
    X(void, glBindTexture, (unsigned int target, unsigned int texture), (target, texture), 0)                          \
    X(void, glMatrixMode, (unsigned int mode), (mode), 0)                                                              \
    X(void, glLoadMatrixf, (const float* m), (m), 0)                                                                   \
    X(void, glMultMatrixf, (const float* m), (m), 0)                                                                   \
    X(void, glLoadIdentity, (), (), 0)                                                                                 \
    X(void, glPushMatrix, (), (), 0)                                                                                   \
    X(void, glPopMatrix, (), (), 0)                                                                                    \
    X(void, glTranslatef, (float x, float y, float z), (x, y, z), 0)                                                   \
    X(void, glGetIntegerv, (unsigned int pname, int* params), (pname, params), 0)                                      \
    X(void, glGetDoublev, (unsigned int pname, double* params), (pname, params), 0)                                    \
    X(unsigned int, glGetError, (), (), 0)                                                                             \
    X(const unsigned char*, glGetString, (unsigned int which), (which), 0)                                             \
    X(void, glViewport, (int x, int y, int width, int height), (x, y, width, height), 0)                               \
    X(void, glScissor, (int x, int y, int width, int height), (x, y, width, height), 0)                                \
    X(void, glDepthRange, (double zNear, double zFar), (zNear, zFar), 0)                                               \
    X(void, glHint, (unsigned int target, unsigned int mode), (target, mode), 0)                                       \
    X(void, glBegin, (unsigned int mode), (mode), 0)                                                                   \
    X(void, glEnd, (), (), 0)                                                                                          \
    X(void, glVertex2fv, (const float* v), (v), 0)                                                                     \
    X(void, glVertex3fv, (const float* v), (v), 0)                                                                     \
    X(void, glVertex4fv, (const float* v), (v), 0)                                                                     \
    X(void, glDrawElements, (unsigned int mode, int count, unsigned int type, const void* indices),                    \
      (mode, count, type, indices), 0)                                                                                 \
    X(void, glDrawArrays, (unsigned int mode, int first, int count), (mode, first, count), 0)                          \
    X(void, glPushClientAttrib, (unsigned int mask), (mask), 0)                                                        \
    X(void, glPopClientAttrib, (), (), 0)                                                                              \
    X(void, glEnableClientState, (unsigned int array), (array), 0)                                                     \
    X(void, glDisableClientState, (unsigned int array), (array), 0)                                                    \
    X(void, glVertexPointer, (int size, unsigned int type, int stride, const void* pointer),                           \
      (size, type, stride, pointer), 0)                                                                                \
    X(void, glNormalPointer, (unsigned int type, int stride, const void* pointer), (type, stride, pointer), 0)         \
    X(void, glTexCoordPointer, (int size, unsigned int type, int stride, const void* pointer),                         \
      (size, type, stride, pointer), 0)                                                                                \
    X(void, glReadPixels, (int x, int y, int width, int height, unsigned int format, unsigned int type, void* pixels), \
      (x, y, width, height, format, type, pixels), 0)                                                                  \
    X(void, glFinish, (), (), 0)                                                                                       \
    X(void, glActiveTextureARB, (unsigned int texture), (texture), 1)                                                  \
    X(void, glClientActiveTextureARB, (unsigned int texture), (texture), 1)                                            \
    X(void, glMultiTexCoord4fvARB, (unsigned int target, const float* v), (target, v), 1)                              \
    X(void, glBlendEquationEXT, (unsigned int mode), (mode), 1)                                                        \
    X(void, glActiveStencilFaceEXT, (unsigned int face), (face), 1)                                                    \
    X(void, glStencilFuncSeparateATI, (unsigned int frontFunc, unsigned int backFunc, int ref, unsigned int mask),     \
      (frontFunc, backFunc, ref, mask), 1)                                                                             \
    X(void, glStencilOpSeparateATI, (unsigned int face, unsigned int fail, unsigned int zfail, unsigned int zpass),    \
      (face, fail, zfail, zpass), 1)                                                                                   \
    X(void, glBindFramebufferEXT, (unsigned int target, unsigned int framebuffer), (target, framebuffer), 1)           \
    X(void, glGenBuffersARB, (int n, unsigned int* buffers), (n, buffers), 1)                                          \
    X(void, glBindBufferARB, (unsigned int target, unsigned int buffer), (target, buffer), 1)                          \
    X(void, glBufferDataARB, (unsigned int target, std::ptrdiff_t size, const void* data, unsigned int usage),         \
      (target, size, data, usage), 1)                                                                                  \
    X(void, glBufferSubDataARB, (unsigned int target, std::ptrdiff_t offset, std::ptrdiff_t size, const void* data),   \
      (target, offset, size, data), 1)                                                                                 \
    X(void, glDeleteBuffersARB, (int n, const unsigned int* buffers), (n, buffers), 1)                                 \
    X(void, glGenFencesNV, (int n, unsigned int* fences), (n, fences), 1)                                              \
    X(void, glDeleteFencesNV, (int n, const unsigned int* fences), (n, fences), 1)                                     \
    X(void, glSetFenceNV, (unsigned int fence, unsigned int condition), (fence, condition), 1)                         \
    X(void, glFinishFenceNV, (unsigned int fence), (fence), 1)                                                         \
    X(bool, wglSwapIntervalEXT, (int interval), (interval), 1)

// One function pointer per entry of VANTOR_GL_FUNCTIONS, under the GL function's own name, so
// device code writes current().glEnable(cap). A fresh table is all null and must be filled before
// a call goes through it. Even in the driver's table the extension entries can be null, so test
// those, or the matching GLCaps flag, before calling. Tables are plain values: install hands back
// a copy of the replaced one, which a recorder can forward to and later reinstall. bind belongs
// after GLCaps::init, since the extension pointers come from there.
struct GLFunctions {
// Turns a list entry into a pointer member. X(void, glDepthMask, (unsigned char flag), (flag), 0)
// becomes void (*glDepthMask)(unsigned char flag) = nullptr; the parameter list brings its own
// parentheses, so none are added here. args and ext go unused in this expansion, but the macro
// must still accept them because each entry passes five arguments.
#define VANTOR_GL_MEMBER(ret, name, params, args, ext) ret(*name) params = nullptr;
    // A function added to the list becomes a member here with no further edit, and members stand
    // in list order. Its parameter types must match the width and signedness of the GL typedefs
    // they replace, such as unsigned char for GLboolean and std::ptrdiff_t for buffer sizes,
    // because calls through the pointer are checked only against what the list says. A new entry
    // also changes the struct's layout, so code that uses the table has to be rebuilt together.
    VANTOR_GL_FUNCTIONS(VANTOR_GL_MEMBER)
#undef VANTOR_GL_MEMBER

    // The table the drawing code calls through.
    static const GLFunctions& current();
    // Installs a table (the recorder's); returns the one it replaces.
    static GLFunctions install(const GLFunctions& table);
    // The driver's table: the core functions of the GL library and the
    // entry points GLCaps has loaded (null where it has none; the swap
    // interval from the GLX swap-control extension when listed).
    static GLFunctions driver();
    // Makes the current table follow the entry points GLCaps loaded: the
    // driver's table, or, while a recorder is installed, the recorder's
    // table rebuilt over them. The device calls it after GLCaps::init.
    static void bind();
};

}  // namespace V3D
