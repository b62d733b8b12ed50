// Editing aids drawn through the render device: line segments whose width
// follows their distance, arrows, the three coordinate axes with their
// letters, and coloured 2D rectangles. Stateless; each operation restores
// the device state it changes.
#pragma once

#include "V3D/Color4.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/LineSegment.h"
#include "V3D/Ray.h"
#include "V3D/Rect2D.h"
#include "V3D/Vector2.h"
#include "V3D/Vector3.h"
#include "V3D/Vector4.h"

namespace V3D {

class RenderDevice;

class Draw {
public:
    static void lineSegment(const LineSegment& segment, RenderDevice* rd, const Color4& color, float scale = 1);
    // An arrow: a shaft and a cone whose tip is origin + direction.
    static void ray(const Ray& ray, RenderDevice* rd, const Color4& color, float scale = 1);
    static void arrow(const Vector3& origin, const Vector3& vector, RenderDevice* rd, const Color4& color,
                      float scale = 1);
    // Arrows of length 2 * scale along the frame's axes, lettered X, Y, Z.
    static void axes(const CoordinateFrame& frame, RenderDevice* rd, const Color4& xColor, const Color4& yColor,
                     const Color4& zColor, float scale = 1);
    static void axes(RenderDevice* rd, const Color4& xColor, const Color4& yColor, const Color4& zColor,
                     float scale = 1);
    // One quad; texture unit i gets the rectangle (0, 0) to texSize i, for
    // the units the driver has texture coordinates for (at most four).
    static void rect2D(const Rect2D& rect, RenderDevice* rd, const Color4& color,
                       const Vector2& texSize0 = Vector2(1, 1), const Vector2& texSize1 = Vector2(1, 1),
                       const Vector2& texSize2 = Vector2(1, 1), const Vector2& texSize3 = Vector2(1, 1));
    static void rect2D(const Rect2D& rect, RenderDevice* rd, const Color4& color, const Rect2D& texRect0,
                       const Rect2D& texRect1, const Rect2D& texRect2, const Rect2D& texRect3);

    // The rules behind the drawing, for callers and tests.

    // Pixel width of a segment from the projected w (1 / clip w) of its
    // ends: wider when near, 2 * scale when both ends are behind the camera.
    static float lineWidth(float w0, float w1, float scale);
    // The cone's frame for a direction d (unit): X and Y across it, built
    // from U = (0, 1, 0) unless d.x is 0, then from (1, 0, 0).
    static void coneAxes(const Vector3& d, Vector3& U, Vector3& X, Vector3& Y);
    // An axis letter's centre and size from the projection of its place:
    // off screen at (-2000, -2000) with size 0 when behind the camera.
    static void axisLabel(const Vector4& projected, float scale, Vector2& centre, float& size);
};

}  // namespace V3D
