/*
 * Converts between V3D's values and OpenGL's: matrices go out to the driver in its
 * column-by-column order, single state values come back as a plain int or bool, and a point is
 * carried through the matrices and viewport to 2D coordinates. No state is kept here. What is read
 * or changed is that of the current OpenGL context, so the functions that call GL need one. The
 * exceptions are glSizeOf and the glToScreen overload that takes its matrices as arguments, which
 * are pure arithmetic and work without a context.
 */
#include "GLV3D/glhelpers.h"

#include "GLV3D/GLCaps.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Matrix4.h"
#include "V3D/TextureFormat.h"

// clang-format off
#include <GL/gl.h>
#include <GL/glext.h>
// clang-format on

namespace V3D {

// Replaces the top of whichever matrix stack glMatrixMode last selected, so the caller must choose
// the mode first.
void glLoadMatrix(const CoordinateFrame& frame) {
    const Matrix3& r = frame.rotation;
    // OpenGL reads the 16 floats column by column, so each group of four here is one column of the
    // 4x4 matrix: the three columns of the rotation, each closed by 0, then the translation closed
    // by 1. r[1][0], row 1 of column 0, therefore lands in m[1], and translation.x in m[12].
    // Writing the rotation out row by row would load its transpose, which is the inverse rotation.
    const GLfloat m[16] = {r[0][0],
                           r[1][0],
                           r[2][0],
                           0.0f,
                           r[0][1],
                           r[1][1],
                           r[2][1],
                           0.0f,
                           r[0][2],
                           r[1][2],
                           r[2][2],
                           0.0f,
                           frame.translation.x,
                           frame.translation.y,
                           frame.translation.z,
                           1.0f};
    glLoadMatrixf(m);
}

void glLoadMatrix(const Matrix4& matrix) {
    GLfloat m[16];
    // elt is indexed row first and the GL array column first, so the indices swap: elt[0][3] goes
    // to m[3 * 4 + 0] = m[12]. Unlike the frame overload, the bottom row is copied too, so
    // projection matrices can be loaded.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            m[c * 4 + r] = matrix.elt[r][c];
    glLoadMatrixf(m);
}

// Works on the active texture unit only; a caller that wants other units cleared has to select
// each one and call this again.
void glDisableAllTextures() {
    glDisable(GL_TEXTURE_2D);
    // A texture target the driver does not know makes glDisable raise GL_INVALID_ENUM, which would
    // surface at some later glGetError. The optional targets are therefore switched off only where
    // GLCaps reports them.
    if (GLCaps::supports_GL_EXT_texture_3D())
        glDisable(GL_TEXTURE_3D);
    if (GLCaps::supports_GL_EXT_texture_cube_map())
        glDisable(GL_TEXTURE_CUBE_MAP);
    glDisable(GL_TEXTURE_1D);
    if (GLCaps::supports_texture_rectangle())
        glDisable(GL_TEXTURE_RECTANGLE_ARB);
}

int glGetInteger(unsigned int pname) {
    // glGetIntegerv writes as many values as the state has, for example four for GL_VIEWPORT, so a
    // single int would be overrun; only the first value is returned. The array starts at zero
    // because GL writes nothing for a name it rejects: the result is then 0 and the GL error stays
    // pending.
    GLint v[32] = {};
    glGetIntegerv(pname, v);
    return v[0];
}

bool glGetBoolean(unsigned int pname) {
    // The same arrangement as in glGetInteger: room for states with several values, and false when
    // GL rejects the name.
    GLboolean v[32] = {};
    glGetBooleanv(pname, v);
    return v[0] != GL_FALSE;
}

// Bytes taken by one value of a GL type, where vector and matrix types count all their components:
// GL_FLOAT_MAT3_ARB is 9 floats of 4 bytes, 36. A type outside the list gives 0, so a caller that
// divides by the result or steps by it must check for that.
int glSizeOf(unsigned int type) {
    switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE: return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
    case GL_2_BYTES: return 2;
    case GL_3_BYTES: return 3;
    case GL_INT:
    case GL_UNSIGNED_INT:
    case GL_FLOAT:
    case GL_4_BYTES: return 4;
    case GL_DOUBLE:
    case GL_FLOAT_VEC2_ARB:
    case GL_INT_VEC2_ARB: return 8;
    case GL_FLOAT_VEC3_ARB:
    case GL_INT_VEC3_ARB: return 12;
    case GL_FLOAT_VEC4_ARB:
    case GL_INT_VEC4_ARB:
    case GL_FLOAT_MAT2_ARB: return 16;
    case GL_FLOAT_MAT3_ARB: return 36;
    case GL_FLOAT_MAT4_ARB: return 64;
    default: return 0;
    }
}

// Both matrices are column-major, as glGetDoublev returns them. The result holds the 2D position
// in x and y, a depth in z, and 1 / clip w in w, which callers can use to scale things by
// distance.
Vector4 glToScreen(const Vector4& v, const double modelView[16], const double projection[16], const double viewport[4],
                   const double depthRange[2]) {
    // M = projection x model-view, summed in double and kept as float.
    float m[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            // Element (row, column) of a column-major array is at column * 4 + row, so this sums
            // row r of the projection against column c of the model-view. The order matters: the
            // point must meet the model-view first.
            for (int k = 0; k < 4; ++k)
                sum += projection[k * 4 + r] * modelView[c * 4 + k];
            m[r][c] = static_cast<float>(sum);
        }
    const float in[4] = {v.x, v.y, v.z, v.w};
    float clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = m[r][0] * in[0] + m[r][1] * in[1] + m[r][2] * in[2] + m[r][3] * in[3];
    // The perspective divide, done once as a reciprocal. Under a usual perspective projection it
    // is positive in front of the camera, smaller with distance and negative behind it. Points
    // behind the camera are not rejected and still get x and y, so the caller has to look at the
    // sign. A clip w of 0 yields infinite or NaN coordinates.
    const float rw = 1.0f / clip[3];
    const float width = static_cast<float>(viewport[2]);
    const float height = static_cast<float>(viewport[3]);
    const float nearZ = static_cast<float>(depthRange[0]);
    const float farZ = static_cast<float>(depthRange[1]);
    // Maps -1..1 across the viewport, with y turned over so that it grows downwards as in the 2D
    // coordinates, not upwards as in GL's windows. With a viewport of 640 x 480 at (0, 0), clip x
    // / w = 0.5 and y / w = 0.5 give x = 1.5 * 640 / 2 = 480 and y = 0.5 * 480 / 2 = 120, in the
    // upper right quarter.
    return Vector4((clip[0] * rw + 1.0f) * width / 2.0f + static_cast<float>(viewport[0]),
                   (1.0f - clip[1] * rw) * height / 2.0f + static_cast<float>(viewport[1]),
                   nearZ + clip[2] * rw * (farZ - nearZ), rw);
}

// Takes the matrices, viewport and depth range as they stand in the context at the call, so it
// must run while the transform the point belongs to is still loaded. Each call makes four state
// queries; for many points under one transform, read the values once and use the other overload.
Vector4 glToScreen(const Vector4& v) {
    double modelView[16], projection[16], viewport[4], depthRange[2];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_VIEWPORT, viewport);
    glGetDoublev(GL_DEPTH_RANGE, depthRange);
    return glToScreen(v, modelView, projection, viewport, depthRange);
}

// Zero bits means as deep as the current context's depth buffer, and only that case needs a
// context. The match is exact: 16 and 24 have their own formats, and any other count, including a
// queried 0 from a context without depth, falls through to DEPTH32. So an argument of 0 on a
// 24-bit context gives DEPTH24.
const TextureFormat* depthTextureFormat(int bits) {
    if (bits == 0)
        bits = glGetInteger(GL_DEPTH_BITS);
    if (bits == 16)
        return TextureFormat::DEPTH16();
    if (bits == 24)
        return TextureFormat::DEPTH24();
    return TextureFormat::DEPTH32();
}

}  // namespace V3D
