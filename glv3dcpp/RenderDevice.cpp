// The render device's state setters: each compares with the cached state and
// sends only what changed (the life cycle, frames and primitives are in
// RenderDeviceFrames.cpp, the state stack in RenderDeviceStack.cpp).
#include "GLV3D/RenderDevice.h"

#include "GLV3D/GLCaps.h"
#include "GLV3D/GLFunctions.h"
#include "GLV3D/GWindow.h"
#include "V3D/GCamera.h"
#include "glv3dcpp/GLAssert.h"
#include "glv3dcpp/RenderDeviceGL.h"

// clang-format off
#include <GL/gl.h>
#include <GL/glext.h>
// clang-format on

#include <cmath>
#include <cstring>

namespace V3D {
namespace {

const char* const kSource = "glv3dcpp/RenderDevice";

// The GL buffer of each Buffer value; BUFFER_CURRENT is never sent.
const GLenum kBufferTable[27] = {
    GL_NONE,
    GL_FRONT_LEFT,
    GL_FRONT_RIGHT,
    GL_BACK_LEFT,
    GL_BACK_RIGHT,
    GL_FRONT,
    GL_BACK,
    GL_LEFT,
    GL_RIGHT,
    GL_FRONT_AND_BACK,
    GL_NONE,
    GL_COLOR_ATTACHMENT0_EXT,
    GL_COLOR_ATTACHMENT1_EXT,
    GL_COLOR_ATTACHMENT2_EXT,
    GL_COLOR_ATTACHMENT3_EXT,
    GL_COLOR_ATTACHMENT4_EXT,
    GL_COLOR_ATTACHMENT5_EXT,
    GL_COLOR_ATTACHMENT6_EXT,
    GL_COLOR_ATTACHMENT7_EXT,
    GL_COLOR_ATTACHMENT8_EXT,
    GL_COLOR_ATTACHMENT9_EXT,
    GL_COLOR_ATTACHMENT10_EXT,
    GL_COLOR_ATTACHMENT11_EXT,
    GL_COLOR_ATTACHMENT12_EXT,
    GL_COLOR_ATTACHMENT13_EXT,
    GL_COLOR_ATTACHMENT14_EXT,
    GL_COLOR_ATTACHMENT15_EXT,
};

// The table follows the order of the BlendFunc values and f is not range-checked, so BLEND_CURRENT
// must be resolved before the call, as setBlendFunc does.
GLenum blendFactor(int f) {
    static const GLenum table[] = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO, GL_SRC_COLOR,
                                   GL_DST_COLOR, GL_ONE_MINUS_SRC_COLOR};
    return table[f];
}

GLenum blendEquation(int e) {
    static const GLenum table[] = {GL_MIN_EXT, GL_MAX_EXT, GL_FUNC_ADD_EXT, GL_FUNC_SUBTRACT_EXT,
                                   GL_FUNC_REVERSE_SUBTRACT_EXT};
    return table[e];
}

// Without the wrap extension the wrapping operations become GL_INCR and GL_DECR, which stop at the
// ends of the range instead of wrapping. A value without a case keeps the stencil.
GLenum stencilOpGL(int op) {
    switch (op) {
    case RenderDevice::STENCIL_INCR_WRAP: return GLCaps::supports_GL_EXT_stencil_wrap() ? GL_INCR_WRAP_EXT : GL_INCR;
    case RenderDevice::STENCIL_DECR_WRAP: return GLCaps::supports_GL_EXT_stencil_wrap() ? GL_DECR_WRAP_EXT : GL_DECR;
    case RenderDevice::STENCIL_INCR: return GL_INCR;
    case RenderDevice::STENCIL_DECR: return GL_DECR;
    case RenderDevice::STENCIL_REPLACE: return GL_REPLACE;
    case RenderDevice::STENCIL_ZERO: return GL_ZERO;
    case RenderDevice::STENCIL_INVERT: return GL_INVERT;
    default: return GL_KEEP;
    }
}

// The extension and its entry point must both be there, since callers go on to call
// glActiveStencilFaceEXT without another check.
bool twoSideStencil() {
    return GLCaps::supports_GL_EXT_stencil_two_side() && GLFunctions::current().glActiveStencilFaceEXT;
}

bool separateStencil() {
    return GLCaps::supports_GL_ATI_separate_stencil() && GLFunctions::current().glStencilOpSeparateATI &&
           GLFunctions::current().glStencilFuncSeparateATI;
}

// Compares by value, bit patterns aside: 0 equals -0, while a matrix holding a NaN differs even
// from itself and is therefore sent again on each call.
bool sameMatrix(const float* a, const float* b) {
    for (int i = 0; i < 16; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

}  // namespace

// The depth, alpha and stencil tests all index this one table, so their enumerations must share
// its order for the first eight values. Anything outside 0 to 7 becomes GL_ALWAYS.
GLenum glComparison(int test) {
    static const GLenum table[] = {GL_GREATER,  GL_LESS,  GL_GEQUAL, GL_LEQUAL,
                                   GL_NOTEQUAL, GL_EQUAL, GL_ALWAYS, GL_NEVER};
    return (test >= 0 && test < 8) ? table[test] : GL_ALWAYS;
}

// Replaces the top of whichever matrix stack is current, so the caller selects the matrix mode
// first. OpenGL reads columns one after another: rotation[0][1] goes to m[4], and the translation
// fills m[12] to m[14].
void glLoadFrame(const CoordinateFrame& f) {
    float m[16];
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m[c * 4 + r] = f.rotation[r][c];
    m[3] = m[7] = m[11] = 0;
    m[12] = f.translation.x;
    m[13] = f.translation.y;
    m[14] = f.translation.z;
    m[15] = 1;
    GLFunctions::current().glLoadMatrixf(m);
}

// Transposes for OpenGL: the element in row 0, column 3 is read from index 3 and written to index
// 12. As in glLoadFrame, the caller chooses the matrix mode.
void glLoadRowMajor(const float* rowMajor) {
    float m[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[c * 4 + r] = rowMajor[r * 4 + c];
    GLFunctions::current().glLoadMatrixf(m);
}

bool RenderDevice::Stencil::operator==(const Stencil& o) const {
    return stencilTest == o.stencilTest && stencilReference == o.stencilReference && stencilClear == o.stencilClear &&
           frontStencilFail == o.frontStencilFail && frontDepthFail == o.frontDepthFail &&
           frontDepthPass == o.frontDepthPass && backStencilFail == o.backStencilFail &&
           backDepthFail == o.backDepthFail && backDepthPass == o.backDepthPass;
}

bool RenderDevice::TextureUnit::operator==(const TextureUnit& o) const {
    return texCoord == o.texCoord && texture == o.texture && sameMatrix(textureMatrix, o.textureMatrix) &&
           combineMode == o.combineMode && lodBias == o.lodBias;
}

// The vertical extent is fixed at -1 to 1 and the horizontal one follows the aspect ratio, so a
// target of 800 by 400 gets -2 to 2.
RenderDevice::RenderState::RenderState(int width, int height) {
    viewport = Rect2D(0, 0, static_cast<float>(width), static_cast<float>(height));
    // A target without height (a minimised window) gets a square aspect
    // rather than an infinite one.
    const float a = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    projectionMatrix = Matrix4::perspectiveProjection(-a, a, -1, 1, 0.1f, 100);
}

// Makes the unit current for the texture calls that follow and does not restore the earlier one.
// Code that depends on the current unit must therefore select it itself. The highest unit touched
// is recorded here and in setTexCoord.
void RenderDevice::selectTextureUnit(int unit) {
    const GLFunctions& gl = GLFunctions::current();
    if (GLCaps::supports_GL_ARB_multitexture() && gl.glActiveTextureARB)
        gl.glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    if (state_.highestTextureUnitThatChanged < unit)
        state_.highestTextureUnitThatChanged = unit;
}

void RenderDevice::setViewport(const Rect2D& v) {
    // The minor counters split requests from work: this one goes up on every call, the GL one only
    // once the cache shows a difference.
    ++minorStateChanges_;
    if (v == state_.viewport)
        return;
    ++minorGLStateChanges_;
    // Rect2D has its origin at the top left and OpenGL at the bottom left, so y is flipped. In a
    // target 600 high, a viewport from y 0 to 100 starts at GL row 500.
    const double h = height();
    const int x = static_cast<int>(std::nearbyint(v.x0));
    const int y = static_cast<int>(std::nearbyint(h - v.y1));
    // The far edges are rounded, not the size, so viewports that share an edge neither overlap nor
    // leave a gap. Edges 0, 10.5 and 21 round to 0, 10 and 21 with the usual rounding to even,
    // giving widths of 10 and 11.
    const int x2 = static_cast<int>(std::nearbyint(v.x0 + (v.x1 - v.x0)));
    const int y2 = static_cast<int>(std::nearbyint(h - v.y1 + (v.y1 - v.y0)));
    GLFunctions::current().glViewport(x, y, x2 - x, y2 - y);
    state_.viewport = v;
}

// Sent on every call without a comparison, because the scissor box depends on the height of the
// current target as well as on the rectangle.
void RenderDevice::setClip2D(const Rect2D& clip) {
    ++minorStateChanges_;
    ++minorGLStateChanges_;
    const GLFunctions& gl = GLFunctions::current();
    state_.clip = clip;
    const int h = height();
    // Rounds outward so that partly covered pixels stay inside. With a height of 100, y from 10.2
    // to 20.5 becomes rows 10 to 21, which is a box starting at 79 and 11 high.
    const int x0 = static_cast<int>(std::floor(clip.x0));
    const int y0 = static_cast<int>(std::floor(clip.y0));
    const int x1 = static_cast<int>(std::ceil(clip.x1));
    const int y1 = static_cast<int>(std::ceil(clip.y1));
    gl.glScissor(x0, h - y1, x1 - x0, y1 - y0);
    if (!state_.useClip) {
        gl.glEnable(GL_SCISSOR_TEST);
        state_.useClip = true;
    }
}

void RenderDevice::setDepthWrite(bool b) {
    ++minorStateChanges_;
    if (b == state_.depthWrite)
        return;
    ++minorGLStateChanges_;
    GLFunctions::current().glDepthMask(b);
    state_.depthWrite = b;
}

void RenderDevice::setColorWrite(bool b) {
    ++minorStateChanges_;
    if (b == state_.colorWrite)
        return;
    ++minorGLStateChanges_;
    // glColorMask sets all four channels at once, so the cached alpha flag has to go along or this
    // call would overwrite it. setAlphaWrite does the same with the colour flag.
    GLFunctions::current().glColorMask(b, b, b, state_.alphaWrite);
    state_.colorWrite = b;
}

void RenderDevice::setAlphaWrite(bool b) {
    ++minorStateChanges_;
    if (b == state_.alphaWrite)
        return;
    ++minorGLStateChanges_;
    const bool c = state_.colorWrite;
    GLFunctions::current().glColorMask(c, c, c, b);
    state_.alphaWrite = b;
}

void RenderDevice::setDrawBuffer(int b) {
    ++minorStateChanges_;
    if (b == BUFFER_CURRENT || b == state_.drawBuffer)
        return;
    // BUFFER_CURRENT divides the enumeration: window buffers lie below it and colour attachments
    // above it. It has already returned at this point, so neither assertion lets it through to the
    // table.
    if (state_.framebuffer)
        GLV3D_ASSERT((b >= BUFFER_CURRENT) && (b <= BUFFER_COLOR15),
                     "Visible buffers cannot be specified for application-created framebuffers!", kSource);
    else
        GLV3D_ASSERT((b >= BUFFER_NONE) && (b <= BUFFER_CURRENT),
                     "Drawing to a color buffer is only supported by application-created framebuffers!", kSource);
    // A value without a table entry is never sent.
    if (b < 0 || b > BUFFER_COLOR15)
        return;
    ++minorGLStateChanges_;
    // The table is indexed by the Buffer value itself, so a change to the order of that
    // enumeration needs the same change in kBufferTable.
    GLFunctions::current().glDrawBuffer(kBufferTable[b]);
    state_.drawBuffer = b;
}

void RenderDevice::setShadeMode(int mode) {
    ++minorStateChanges_;
    if (mode == state_.shadeMode)
        return;
    ++minorGLStateChanges_;
    GLFunctions::current().glShadeModel(mode == SHADE_FLAT ? GL_FLAT : GL_SMOOTH);
    state_.shadeMode = mode;
}

// The test that always passes is expressed by switching depth testing off. OpenGL then writes no
// depth either, whatever setDepthWrite has set.
void RenderDevice::setDepthTest(DepthTest test) {
    ++minorStateChanges_;
    if (test == DEPTH_CURRENT || test == state_.depthTest)
        return;
    const GLFunctions& gl = GLFunctions::current();
    ++minorGLStateChanges_;
    if (test == DEPTH_ALWAYS_PASS) {
        gl.glDisable(GL_DEPTH_TEST);
    } else {
        // Turning the test on takes two GL calls, so this branch counts a second change on both
        // counters.
        ++minorStateChanges_;
        ++minorGLStateChanges_;
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthFunc(glComparison(test));
    }
    state_.depthTest = test;
}

void RenderDevice::setAlphaTest(AlphaTest test, double reference) {
    ++minorStateChanges_;
    // The reference is part of the comparison, so the same test with a new reference is sent
    // again.
    if (test == ALPHA_CURRENT || (test == state_.alphaTest && reference == state_.alphaReference))
        return;
    const GLFunctions& gl = GLFunctions::current();
    ++minorGLStateChanges_;
    if (test == ALPHA_ALWAYS_PASS) {
        gl.glDisable(GL_ALPHA_TEST);
    } else {
        gl.glEnable(GL_ALPHA_TEST);
        gl.glAlphaFunc(glComparison(test), static_cast<float>(reference));
    }
    state_.alphaTest = test;
    state_.alphaReference = reference;
}

// Gives both faces the same function and reference, through whichever two-sided path the driver
// has. It changes no cached stencil value; the callers do that. STENCIL_CURRENT leaves the driver
// untouched.
void RenderDevice::applyStencilTest(int test, int reference) {
    if (test == STENCIL_CURRENT)
        return;
    const GLFunctions& gl = GLFunctions::current();
    const GLenum f = glComparison(test);
    if (twoSideStencil()) {
        gl.glActiveStencilFaceEXT(GL_BACK);
        gl.glStencilFunc(f, reference, ~0u);
        // The front face is selected last and so stays active, which leaves later single-face
        // stencil calls acting on the front.
        gl.glActiveStencilFaceEXT(GL_FRONT);
        gl.glStencilFunc(f, reference, ~0u);
        minorGLStateChanges_ += 4;
    } else if (separateStencil()) {
        gl.glStencilFuncSeparateATI(f, f, reference, ~0u);
    } else {
        gl.glStencilFunc(f, reference, ~0u);
    }
}

void RenderDevice::setStencilConstant(int reference) {
    ++minorStateChanges_;
    if (reference == state_.stencil.stencilReference)
        return;
    ++minorGLStateChanges_;
    ++minorStateChanges_;
    state_.stencil.stencilReference = reference;
    // OpenGL takes the reference only together with the comparison, so the cached test is sent
    // again with it.
    applyStencilTest(state_.stencil.stencilTest, reference);
}

// Enabling the test and comparing are separate in OpenGL: a test that always passes can still run
// operations that change the stencil buffer.
void RenderDevice::setStencilTest(StencilTest test) {
    ++minorStateChanges_;
    if (test == STENCIL_CURRENT || test == state_.stencil.stencilTest)
        return;
    ++minorGLStateChanges_;
    const GLFunctions& gl = GLFunctions::current();
    Stencil& s = state_.stencil;
    gl.glEnable(GL_STENCIL_TEST);
    if (test != STENCIL_ALWAYS_PASS) {
        applyStencilTest(test, s.stencilReference);
    } else {
        const bool frontKeep =
            s.frontStencilFail == STENCIL_KEEP && s.frontDepthFail == STENCIL_KEEP && s.frontDepthPass == STENCIL_KEEP;
        const bool backKeep =
            s.backStencilFail == STENCIL_KEEP && s.backDepthFail == STENCIL_KEEP && s.backDepthPass == STENCIL_KEEP;
        // The test is switched off only if the front operations keep the stencil and, where
        // GL_EXT_stencil_two_side exists, the back ones do too.
        if (frontKeep && (!GLCaps::supports_GL_EXT_stencil_two_side() || backKeep))
            gl.glDisable(GL_STENCIL_TEST);
    }
    s.stencilTest = test;
}

void RenderDevice::setStencilOp(StencilOp fail, StencilOp zfail, StencilOp zpass) {
    setStencilOp(fail, zfail, zpass, fail, zfail, zpass);
}

// Works on six slots, front in 0 to 2 and back in 3 to 5, each in the order stencil fail, depth
// fail, depth pass. The pointers in cached match these slots one for one, so the same index serves
// for reading the old value and storing the new one.
void RenderDevice::setStencilOp(StencilOp frontFail, StencilOp frontZFail, StencilOp frontZPass, StencilOp backFail,
                                StencilOp backZFail, StencilOp backZPass) {
    ++minorStateChanges_;
    Stencil& s = state_.stencil;
    int ops[6] = {frontFail, frontZFail, frontZPass, backFail, backZFail, backZPass};
    std::int32_t* cached[6] = {&s.frontStencilFail, &s.frontDepthFail, &s.frontDepthPass,
                               &s.backStencilFail,  &s.backDepthFail,  &s.backDepthPass};
    // STENCILOP_CURRENT is replaced by the cached operation first, so the comparisons and GL calls
    // below see real operations only.
    for (int i = 0; i < 6; ++i)
        if (ops[i] == STENCILOP_CURRENT)
            ops[i] = *cached[i];
    const bool twoSided = GLCaps::supports_two_sided_stencil();
    const bool frontSame = ops[0] == *cached[0] && ops[1] == *cached[1] && ops[2] == *cached[2];
    const bool backSame = ops[3] == *cached[3] && ops[4] == *cached[4] && ops[5] == *cached[5];
    // Without two-sided support a change to the back operations alone is dropped here, and the
    // cache keeps the old back values.
    if (frontSame && (!twoSided || backSame))
        return;
    ++minorGLStateChanges_;
    const GLFunctions& gl = GLFunctions::current();
    if (twoSideStencil()) {
        // Back first, then front, so that the front face is again the active one, as
        // applyStencilTest leaves it.
        gl.glActiveStencilFaceEXT(GL_BACK);
        gl.glStencilOp(stencilOpGL(ops[3]), stencilOpGL(ops[4]), stencilOpGL(ops[5]));
        gl.glActiveStencilFaceEXT(GL_FRONT);
        gl.glStencilOp(stencilOpGL(ops[0]), stencilOpGL(ops[1]), stencilOpGL(ops[2]));
        minorGLStateChanges_ += 4;
    } else if (separateStencil()) {
        gl.glStencilOpSeparateATI(GL_FRONT, stencilOpGL(ops[0]), stencilOpGL(ops[1]), stencilOpGL(ops[2]));
        gl.glStencilOpSeparateATI(GL_BACK, stencilOpGL(ops[3]), stencilOpGL(ops[4]), stencilOpGL(ops[5]));
        minorGLStateChanges_ += 2;
    } else {
        gl.glStencilOp(stencilOpGL(ops[0]), stencilOpGL(ops[1]), stencilOpGL(ops[2]));
    }
    // Decides whether the stencil test has to run while the comparison always passes. Back
    // operations count only where the driver can apply them.
    bool notKeep = ops[0] != STENCIL_KEEP || ops[1] != STENCIL_KEEP || ops[2] != STENCIL_KEEP;
    if (twoSided)
        notKeep = notKeep || ops[3] != STENCIL_KEEP || ops[4] != STENCIL_KEEP || ops[5] != STENCIL_KEEP;
    if (s.stencilTest == STENCIL_ALWAYS_PASS) {
        if (notKeep) {
            gl.glEnable(GL_STENCIL_TEST);
            // setStencilTest sends no function for an always-passing test, so the driver may still
            // hold an earlier comparison. The passing one is sent here before the new operations
            // can run with it.
            applyStencilTest(STENCIL_ALWAYS_PASS, s.stencilReference);
        } else {
            gl.glDisable(GL_STENCIL_TEST);
        }
    }
    // The cache is written last because the comparisons above need the old values.
    for (int i = 0; i < 6; ++i)
        *cached[i] = ops[i];
}

void RenderDevice::setStencilClearValue(int v) {
    ++minorStateChanges_;
    if (v == state_.stencil.stencilClear)
        return;
    ++minorGLStateChanges_;
    GLFunctions::current().glClearStencil(v);
    state_.stencil.stencilClear = v;
}

void RenderDevice::setDepthClearValue(double d) {
    ++minorStateChanges_;
    if (d == state_.depthClear)
        return;
    ++minorGLStateChanges_;
    GLFunctions::current().glClearDepth(d);
    state_.depthClear = d;
}

void RenderDevice::setColorClearValue(const Color4& c) {
    ++minorStateChanges_;
    if (c == state_.colorClear)
        return;
    ++minorGLStateChanges_;
    GLFunctions::current().glClearColor(c.r, c.g, c.b, c.a);
    state_.colorClear = c;
}

void RenderDevice::setBlendFunc(BlendFunc src, BlendFunc dst, BlendEq eq) {
    ++minorStateChanges_;
    // The CURRENT values are resolved before the comparison, so a call that names only one new
    // factor keeps the other factor and the equation.
    if (src == BLEND_CURRENT)
        src = state_.srcBlend;
    if (dst == BLEND_CURRENT)
        dst = state_.dstBlend;
    if (eq == BLENDEQ_CURRENT)
        eq = state_.blendEq;
    if (src == state_.srcBlend && dst == state_.dstBlend && eq == state_.blendEq)
        return;
    ++minorGLStateChanges_;
    const GLFunctions& gl = GLFunctions::current();
    // Source times one, plus or minus destination times zero, is just the source, so blending can
    // be off. Reverse subtract would negate the source, and minimum and maximum ignore the
    // factors, so those equations still need blending.
    if (src == BLEND_ONE && dst == BLEND_ZERO && (eq == BLENDEQ_ADD || eq == BLENDEQ_SUBTRACT)) {
        gl.glDisable(GL_BLEND);
    } else {
        gl.glEnable(GL_BLEND);
        gl.glBlendFunc(blendFactor(src), blendFactor(dst));
        // A negative value means the extension has not been looked up yet. The answer, 0 or 1, is
        // kept for later calls.
        if (blendMinMax_ < 0)
            blendMinMax_ = GLCaps::supports("GL_EXT_blend_minmax") ? 1 : 0;
        if (blendMinMax_ == 1 && gl.glBlendEquationEXT)
            gl.glBlendEquationEXT(blendEquation(eq));
    }
    state_.srcBlend = src;
    state_.dstBlend = dst;
    state_.blendEq = eq;
}

void RenderDevice::setRenderMode(RenderMode mode) {
    ++minorStateChanges_;
    if (mode == RENDER_CURRENT || mode == state_.renderMode)
        return;
    ++minorGLStateChanges_;
    static const GLenum fill[] = {GL_FILL, GL_LINE, GL_POINT};
    // The mode indexes the three-entry table directly; RENDER_CURRENT has no entry and has already
    // returned above.
    GLFunctions::current().glPolygonMode(GL_FRONT_AND_BACK, fill[mode]);
    state_.renderMode = mode;
}

void RenderDevice::setCullFace(CullFace face) {
    ++minorStateChanges_;
    if (face == state_.cullFace)
        return;
    ++minorGLStateChanges_;
    const GLFunctions& gl = GLFunctions::current();
    if (face == CULL_NONE) {
        gl.glDisable(GL_CULL_FACE);
    } else {
        gl.glEnable(GL_CULL_FACE);
        // Any value other than CULL_NONE and CULL_FRONT culls back faces.
        gl.glCullFace(face == CULL_FRONT ? GL_FRONT : GL_BACK);
    }
    state_.cullFace = face;
}

void RenderDevice::setPolygonOffset(double offset) {
    ++minorStateChanges_;
    if (offset == state_.polygonOffset)
        return;
    ++minorGLStateChanges_;
    const GLFunctions& gl = GLFunctions::current();
    // The offset is switched for filled, line and point polygons together, so it holds whichever
    // mode setRenderMode chooses.
    const GLenum modes[] = {GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT};
    if (offset == 0) {
        for (GLenum m : modes)
            gl.glDisable(m);
    } else {
        for (GLenum m : modes)
            gl.glEnable(m);
        // The offset is sent as the slope factor, with one constant unit in the same direction. An
        // offset of 2 gives (2, 1) and -0.5 gives (-0.5, -1), so both parts move the depth the
        // same way.
        const float sign = offset > 0 ? 1.0f : -1.0f;
        gl.glPolygonOffset(static_cast<float>(offset), sign);
    }
    state_.polygonOffset = offset;
}

void RenderDevice::setLineWidth(double width) {
    ++minorStateChanges_;
    if (width == state_.lineWidth)
        return;
    ++minorGLStateChanges_;
    GLFunctions::current().glLineWidth(static_cast<float>(width));
    state_.lineWidth = width;
}

void RenderDevice::setPointSize(double size) {
    ++minorStateChanges_;
    if (size == state_.pointSize)
        return;
    ++minorGLStateChanges_;
    GLFunctions::current().glPointSize(static_cast<float>(size));
    state_.pointSize = size;
}

void RenderDevice::setSpecularCoefficient(const Color3& c) {
    ++minorStateChanges_;
    if (c == state_.specular)
        return;
    ++minorGLStateChanges_;
    const float v[4] = {c.r, c.g, c.b, 1.0f};
    GLFunctions::current().glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, v);
    state_.specular = c;
}

// Scales white, so 0.5 becomes the colour (0.5, 0.5, 0.5), which the overload above compares and
// sends.
void RenderDevice::setSpecularCoefficient(float s) { setSpecularCoefficient(Color3(1, 1, 1) * s); }

void RenderDevice::setShininess(float s) {
    ++minorStateChanges_;
    if (static_cast<double>(s) == state_.shininess)
        return;
    ++minorGLStateChanges_;
    GLFunctions::current().glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, s);
    state_.shininess = s;
}

void RenderDevice::enableLighting() {
    ++minorStateChanges_;
    if (state_.lighting)
        return;
    ++minorGLStateChanges_;
    GLFunctions::current().glEnable(GL_LIGHTING);
    state_.lighting = true;
    // Set only when lighting really changes; a repeated call returns before this line.
    state_.lightsChanged = true;
}

void RenderDevice::disableLighting() {
    ++minorStateChanges_;
    if (!state_.lighting)
        return;
    ++minorGLStateChanges_;
    GLFunctions::current().glDisable(GL_LIGHTING);
    state_.lighting = false;
    state_.lightsChanged = true;
}

void RenderDevice::setAmbientLightColor(const Color4& c) {
    ++minorStateChanges_;
    if (c == state_.ambient)
        return;
    ++minorGLStateChanges_;
    // The colour is scaled only on its way to the driver, and the cache keeps it unscaled. With an
    // inverse brightness of 0.5, a channel of 0.8 is sent as 0.4 and still compares equal to 0.8
    // next time.
    const float ib = static_cast<float>(inverseBrightness_);
    const float v[4] = {c.r * ib, c.g * ib, c.b * ib, 1.0f};
    GLFunctions::current().glLightModelfv(GL_LIGHT_MODEL_AMBIENT, v);
    state_.ambient = c;
    state_.lightsChanged = true;
}

void RenderDevice::setAmbientLightColor(const Color3& c) { setAmbientLightColor(Color4(c.r, c.g, c.b, 1.0f)); }

void RenderDevice::setLight(int i, const GLight* light) { setLight(i, light, false); }

// A null light switches index i off but leaves its cached description in place. Turning the same
// light on again then needs only the enable call, since the driver keeps the parameters too. With
// force, the light is enabled and sent whatever the cache says.
void RenderDevice::setLight(int i, const GLight* light, bool force) {
    ++minorStateChanges_;
    if (i < 0 || i >= MAX_LIGHTS)
        return;
    const GLFunctions& gl = GLFunctions::current();
    if (!light) {
        if (state_.lightEnabled[i]) {
            ++minorGLStateChanges_;
            gl.glDisable(GL_LIGHT0 + i);
            state_.lightEnabled[i] = false;
            state_.lightsChanged = true;
        }
        return;
    }
    if (!state_.lightEnabled[i] || force) {
        ++minorGLStateChanges_;
        gl.glEnable(GL_LIGHT0 + i);
        state_.lightEnabled[i] = true;
        state_.lightsChanged = true;
    }
    // Checked apart from the enable flag, so a light that is already on can change its parameters
    // without being enabled again.
    if (force || *light != state_.lights[i]) {
        ++minorGLStateChanges_;
        state_.lights[i] = *light;
        state_.lightsChanged = true;
        sendLight(i, *light);
    }
}

// OpenGL transforms a light's position and spot direction by the modelview matrix in force when
// they are sent. The object matrix must therefore be left out: only the world-to-camera frame is
// loaded, as lights are given in world space.
void RenderDevice::sendLight(int i, const GLight& l) {
    const GLFunctions& gl = GLFunctions::current();
    int mode = 0;
    // The caller's matrix mode is read here and put back at the end. With the push and pop, the
    // call leaves both the mode and the modelview matrix as they were.
    gl.glGetIntegerv(GL_MATRIX_MODE, &mode);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glPushMatrix();
    glLoadFrame(state_.cameraToWorldMatrixInverse);
    const GLenum id = GL_LIGHT0 + i;
    const float position[4] = {l.position.x, l.position.y, l.position.z, l.position.w};
    const float direction[3] = {l.spotDirection.x, l.spotDirection.y, l.spotDirection.z};
    // The light adds no ambient part of its own; ambient light comes from the light model that
    // setAmbientLightColor sets.
    const float ambient[4] = {0, 0, 0, 1};
    const float ib = static_cast<float>(inverseBrightness_);
    const float lit[4] = {l.color.r * ib, l.color.g * ib, l.color.b * ib, 1.0f};
    const float black[4] = {0, 0, 0, 1};
    gl.glLightfv(id, GL_POSITION, position);
    gl.glLightfv(id, GL_SPOT_DIRECTION, direction);
    gl.glLightf(id, GL_SPOT_CUTOFF, static_cast<float>(l.spotCutoff));
    gl.glLightfv(id, GL_AMBIENT, ambient);
    // A light with diffuse or specular turned off sends black for that part, which also clears a
    // colour sent earlier.
    gl.glLightfv(id, GL_DIFFUSE, l.diffuse ? lit : black);
    gl.glLightfv(id, GL_SPECULAR, l.specular ? lit : black);
    gl.glLightf(id, GL_CONSTANT_ATTENUATION, static_cast<float>(l.attenuation[0]));
    gl.glLightf(id, GL_LINEAR_ATTENUATION, static_cast<float>(l.attenuation[1]));
    gl.glLightf(id, GL_QUADRATIC_ATTENUATION, static_cast<float>(l.attenuation[2]));
    gl.glPopMatrix();
    gl.glMatrixMode(static_cast<GLenum>(mode));
}

// Sent on every call, even if the colour is unchanged; setNormal and setTexCoord work the same
// way.
void RenderDevice::setColor(const Color4& c) {
    ++minorStateChanges_;
    ++minorGLStateChanges_;
    state_.color = c;
    const float v[4] = {c.r, c.g, c.b, c.a};
    GLFunctions::current().glColor4fv(v);
}

void RenderDevice::setColor(const Color3& c) { setColor(Color4(c.r, c.g, c.b, 1.0f)); }

void RenderDevice::setNormal(const Vector3& n) {
    ++minorStateChanges_;
    ++minorGLStateChanges_;
    state_.normal = n;
    const float v[3] = {n.x, n.y, n.z};
    GLFunctions::current().glNormal3fv(v);
}

void RenderDevice::setTexCoord(int unit, const Vector4& t) {
    ++minorStateChanges_;
    ++minorGLStateChanges_;
    if (unit < 0 || unit >= MAX_TEXTURE_UNITS)
        return;
    state_.textureUnit[unit].texCoord = t;
    // Does the same bookkeeping as selectTextureUnit, which is not called here because
    // glMultiTexCoord4fvARB names its unit and leaves the active one alone.
    if (state_.highestTextureUnitThatChanged < unit)
        state_.highestTextureUnitThatChanged = unit;
    const GLFunctions& gl = GLFunctions::current();
    const float v[4] = {t.x, t.y, t.z, t.w};
    if (GLCaps::supports_GL_ARB_multitexture() && gl.glMultiTexCoord4fvARB)
        gl.glMultiTexCoord4fvARB(GL_TEXTURE0_ARB + unit, v);
    else
        gl.glTexCoord4fv(v);
}

// Missing components are filled as OpenGL does: w becomes 1 here, and the Vector2 overload also
// sets z to 0.
void RenderDevice::setTexCoord(int unit, const Vector3& t) { setTexCoord(unit, Vector4(t.x, t.y, t.z, 1.0f)); }

void RenderDevice::setTexCoord(int unit, const Vector2& t) { setTexCoord(unit, Vector4(t.x, t.y, 0.0f, 1.0f)); }

void RenderDevice::setTexture(int unit, const TextureRef& texture) {
    ++majorStateChanges_;
    if (unit < 0 || unit >= MAX_TEXTURE_UNITS)
        return;
    TextureUnit& u = state_.textureUnit[unit];
    if (texture == u.texture)
        return;
    ++majorGLStateChanges_;
    const GLFunctions& gl = GLFunctions::current();
    // The old reference is copied before it is overwritten, because the last step compares the
    // orientation of both textures. The new one is stored early, as sendTextureMatrix reads it
    // from the cache.
    const TextureRef old = u.texture;
    u.texture = texture;
    selectTextureUnit(unit);
    // Only units below numTextureUnits_ have enable flags and a texture matrix to look after. On
    // higher units the texture is just bound.
    const bool fixedUnit = unit < numTextureUnits_;
    if (fixedUnit) {
        // All targets go off before one is enabled. If two were on, OpenGL would choose between
        // them by its own priority, and a cube map left over would hide a new 2D texture.
        gl.glDisable(GL_TEXTURE_2D);
        if (GLCaps::supports_GL_EXT_texture_3D())
            gl.glDisable(GL_TEXTURE_3D);
        if (GLCaps::supports_GL_EXT_texture_cube_map())
            gl.glDisable(GL_TEXTURE_CUBE_MAP_ARB);
        gl.glDisable(GL_TEXTURE_1D);
        if (GLCaps::supports_texture_rectangle())
            gl.glDisable(GL_TEXTURE_RECTANGLE_ARB);
    }
    if (texture) {
        const GLenum target = texture->getOpenGLTextureTarget();
        const unsigned int name = texture->getOpenGLID();
        if (boundTexture_[unit] != name) {
            gl.glBindTexture(target, name);
            boundTexture_[unit] = name;
        }
        if (fixedUnit)
            gl.glEnable(target);
    } else {
        // Nothing is unbound in the driver. Recording 0 makes the next real texture differ from
        // the record, so it is bound again.
        boundTexture_[unit] = 0;
    }
    // The texture matrix contains the vertical flip, so it is sent again when the flip changes. It
    // is also sent if there was no texture before or is none now.
    if (fixedUnit && (!old || !texture || old->invertY() != texture->invertY()))
        sendTextureMatrix(unit);
}

// Sends the cached matrix of a unit, with a vertical flip added if its texture needs one. The flip
// is kept out of the cache, so setTextureMatrix compares plain caller matrices. Ends in modelview
// mode.
void RenderDevice::sendTextureMatrix(int unit) {
    const GLFunctions& gl = GLFunctions::current();
    const TextureUnit& u = state_.textureUnit[unit];
    selectTextureUnit(unit);
    gl.glMatrixMode(GL_TEXTURE);
    glLoadRowMajor(u.textureMatrix);
    if (u.texture && u.texture->invertY()) {
        // Rectangle textures are addressed in texels, others from 0 to 1. So t = 10 in a rectangle
        // texture 256 high becomes 246, while t = 0.25 in an ordinary texture becomes 0.75.
        const float h = u.texture->getDimension() == Texture::DimensionRect
                            ? static_cast<float>(u.texture->getTexelHeight())
                            : 1.0f;
        // (s, t) -> (s, h - t), column-major.
        const float flip[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, h, 0, 1};
        // Multiplying on the right makes the flip act on the coordinates first and the caller's
        // matrix after it.
        gl.glMultMatrixf(flip);
    }
    gl.glMatrixMode(GL_MODELVIEW);
}

void RenderDevice::setTextureCombineMode(int unit, CombineMode mode) {
    ++minorStateChanges_;
    if (mode == TEX_CURRENT || unit < 0 || unit >= MAX_TEXTURE_UNITS || mode == state_.textureUnit[unit].combineMode)
        return;
    ++minorGLStateChanges_;
    // One negative flag stands for all three lookups, which are made together the first time a
    // mode changes.
    if (envAdd_ < 0) {
        envAdd_ = GLCaps::supports("GL_EXT_texture_env_add") ? 1 : 0;
        envCombine_ = GLCaps::supports("GL_ARB_texture_env_combine") ? 1 : 0;
        envDot3_ = GLCaps::supports("GL_ARB_texture_env_dot3") ? 1 : 0;
    }
    const GLFunctions& gl = GLFunctions::current();
    selectTextureUnit(unit);
    // The plain modes are texture-environment modes; the others are set up
    // as combiner functions where the driver has them, else fall back to
    // GL_BLEND.
    GLenum envMode = GL_BLEND;
    // Zero means that no combiner function applies and envMode is used. TEX_SUBTRACT without
    // combiner support, for example, leaves this at 0 and ends up as GL_BLEND.
    GLenum combine = 0;
    switch (mode) {
    case TEX_REPLACE: envMode = GL_REPLACE; break;
    case TEX_DECAL: envMode = GL_DECAL; break;
    case TEX_MODULATE: envMode = GL_MODULATE; break;
    case TEX_ADD:
        if (envAdd_ == 1 || envCombine_ == 1)
            envMode = GL_ADD;
        break;
    case TEX_ADD_SIGNED: combine = envCombine_ == 1 ? GL_ADD_SIGNED_ARB : 0; break;
    case TEX_SUBTRACT: combine = envCombine_ == 1 ? GL_SUBTRACT_ARB : 0; break;
    case TEX_DOT3_RGB: combine = (envCombine_ == 1 && envDot3_ == 1) ? GL_DOT3_RGB_ARB : 0; break;
    case TEX_DOT3_RGBA: combine = (envCombine_ == 1 && envDot3_ == 1) ? GL_DOT3_RGBA_ARB : 0; break;
    default: break;
    }
    if (combine) {
        gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
        gl.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, static_cast<int>(combine));
    } else {
        gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<int>(envMode));
    }
    // The requested mode is cached, not the fallback, so asking for it again sends nothing.
    state_.textureUnit[unit].combineMode = mode;
}

// Takes 16 floats in row-major order. The copy is stored before sending because sendTextureMatrix
// reads the cache and adds the flip of the bound texture.
void RenderDevice::setTextureMatrix(int unit, const float* m) {
    ++minorStateChanges_;
    if (unit < 0 || unit >= MAX_TEXTURE_UNITS || sameMatrix(m, state_.textureUnit[unit].textureMatrix))
        return;
    ++minorGLStateChanges_;
    std::memcpy(state_.textureUnit[unit].textureMatrix, m, sizeof(float) * 16);
    sendTextureMatrix(unit);
}

void RenderDevice::setTextureMatrix(int unit, const CoordinateFrame& frame) {
    const Matrix4 m(frame);
    // Passing the first element relies on elt being 16 consecutive floats, row by row.
    setTextureMatrix(unit, &m.elt[0][0]);
}

void RenderDevice::setTextureLODBias(int unit, float bias) {
    ++minorStateChanges_;
    if (unit < 0 || unit >= MAX_TEXTURE_UNITS || bias == state_.textureUnit[unit].lodBias)
        return;
    ++minorGLStateChanges_;
    // The bias belongs to the texture unit and not to the texture, so it stays when another
    // texture is bound.
    selectTextureUnit(unit);
    GLFunctions::current().glTexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, bias);
    state_.textureUnit[unit].lodBias = bias;
}

// The generated reflection vectors are in eye space. The camera's rotation in the texture matrix
// turns them back to world space, so the reflected surroundings stay put as the camera turns. They
// are directions, hence the zero translation. Later camera changes do not update this matrix, so
// the call has to be repeated after them.
void RenderDevice::configureReflectionMap(int unit, const TextureRef& texture) {
    setTexture(unit, texture);
    setTextureMatrix(unit, CoordinateFrame(state_.cameraToWorldMatrix.rotation, Vector3()));
    // Needed although the two calls above can select the unit as well: both return early if
    // nothing changed, and the generation settings would then go to another unit.
    selectTextureUnit(unit);
    const GLFunctions& gl = GLFunctions::current();
    for (GLenum coord : {GL_S, GL_T, GL_R})
        gl.glTexGeni(coord, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP_ARB);
    for (GLenum gen : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R})
        gl.glEnable(gen);
}

// Combines both frames so that a vertex goes from object to world and then to camera space. Both
// cached frames must be up to date before the call. Leaves modelview mode selected.
void RenderDevice::loadModelView() {
    const GLFunctions& gl = GLFunctions::current();
    gl.glMatrixMode(GL_MODELVIEW);
    glLoadFrame(state_.cameraToWorldMatrixInverse * state_.objectToWorldMatrix);
}

void RenderDevice::setObjectToWorldMatrix(const CoordinateFrame& frame) {
    ++minorStateChanges_;
    ++minorGLStateChanges_;
    state_.objectToWorldMatrix = frame;
    state_.matrixChanged = true;
    loadModelView();
}

void RenderDevice::setCameraToWorldMatrix(const CoordinateFrame& frame) {
    ++majorStateChanges_;
    ++majorGLStateChanges_;
    state_.cameraToWorldMatrix = frame;
    // The inverse is stored before loadModelView and the light loop, since both use it.
    state_.cameraToWorldMatrixInverse = frame.inverse();
    state_.matrixChanged = true;
    loadModelView();
    // OpenGL keeps light positions in eye space: send them all again.
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        // The forced call also enables lights that were off, so those are switched off again
        // afterwards. Sending them anyway keeps their eye-space positions right: a later setLight
        // with an equal light only enables it and sends no position.
        const bool wasOn = state_.lightEnabled[i];
        const GLight light = state_.lights[i];
        setLight(i, &light, true);
        if (!wasOn)
            setLight(i, nullptr, false);
    }
}

void RenderDevice::setProjectionMatrix(const Matrix4& m) {
    ++minorStateChanges_;
    if (m == state_.projectionMatrix)
        return;
    ++minorGLStateChanges_;
    state_.projectionMatrix = m;
    state_.matrixChanged = true;
    const GLFunctions& gl = GLFunctions::current();
    gl.glMatrixMode(GL_PROJECTION);
    glLoadRowMajor(&m.elt[0][0]);
    // Back to modelview, the mode that sendTextureMatrix and loadModelView also leave behind.
    gl.glMatrixMode(GL_MODELVIEW);
}

// The field of view is vertical and in radians; the width follows from the viewport's shape. With
// a right angle, a near value of 1 and a viewport of 200 by 100, y is 1 and x is 2. The viewport
// must therefore be set first and have a height other than zero.
void RenderDevice::setProjectionAndCameraMatrix(const GCamera& camera) {
    const double y = std::tan(camera.getFieldOfView() / 2.0) * camera.getNearPlaneZ();
    const Rect2D& v = state_.viewport;
    const double x = y * ((v.x1 - v.x0) / (v.y1 - v.y0));
    setProjectionMatrix(Matrix4::perspectiveProjection(static_cast<float>(-x), static_cast<float>(x),
                                                       static_cast<float>(-y), static_cast<float>(y),
                                                       camera.getNearPlaneZ(), camera.getFarPlaneZ()));
    setCameraToWorldMatrix(camera.getCoordinateFrame());
}

void RenderDevice::setFramebuffer(const FramebufferRef& framebuffer) {
    ++majorStateChanges_;
    if (framebuffer == state_.framebuffer)
        return;
    ++majorGLStateChanges_;
    const GLFunctions& gl = GLFunctions::current();
    // Name 0 is the window's own framebuffer, so a null reference returns drawing to the window.
    if (gl.glBindFramebufferEXT)
        gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer ? framebuffer->glName : 0);
    state_.framebuffer = framebuffer;
    // The draw buffer is a property of each framebuffer, so the value cached for the previous one
    // no longer applies.
    state_.drawBuffer = framebuffer ? BUFFER_COLOR0 : BUFFER_BACK;
}

int RenderDevice::width() const {
    if (state_.framebuffer)
        return state_.framebuffer->width;
    return window_ ? window_->width() : 1;
}

// Follows the current target, so the y flips in setViewport and setClip2D use the framebuffer's
// height while one is set. With neither framebuffer nor window the size is 1.
int RenderDevice::height() const {
    if (state_.framebuffer)
        return state_.framebuffer->height;
    return window_ ? window_->height() : 1;
}

}  // namespace V3D
