// Small OpenGL services the drawing layer shares: loading matrices, reading
// single values, the byte size of GL types, projecting a point with the
// current matrices and the depth texture format of a bit count.
#pragma once

#include "V3D/Vector4.h"

namespace V3D {

class CoordinateFrame;
class Matrix4;
class TextureFormat;

void glLoadMatrix(const CoordinateFrame& frame);
void glLoadMatrix(const Matrix4& matrix);
// Disables every texture target the driver has.
void glDisableAllTextures();
int glGetInteger(unsigned int pname);
bool glGetBoolean(unsigned int pname);
// Bytes of one value of a GL type; 0 for an unknown type.
int glSizeOf(unsigned int type);

// Projects v with the current model-view and projection matrices, viewport
// and depth range into window coordinates (y counted downward; w = 1/clip w).
Vector4 glToScreen(const Vector4& v);
// The same from given values (matrices column-major as GL keeps them;
// viewport x, y, width, height; depth range near, far).
Vector4 glToScreen(const Vector4& v, const double modelView[16], const double projection[16], const double viewport[4],
                   const double depthRange[2]);

// The depth texture format for the bits (0: the current depth buffer's).
const TextureFormat* depthTextureFormat(int bits);

}  // namespace V3D
