/*
 * Draws lines, arrows, labelled axes and textured rectangles through a RenderDevice. The shapes
 * build on each other: axes() draws three arrows, an arrow is a ray, and a ray is a cone plus a
 * lit line segment. Line widths and label sizes come from the projected w of a point, so they
 * follow its distance. Render state changed along the way is put back before each function
 * returns.
 */
#include "GLV3D/Draw.h"

#include "GLV3D/GLCaps.h"
#include "GLV3D/RenderDevice.h"

#include <algorithm>
#include <cmath>

namespace V3D {

namespace {

// 2 pi / 40 in single precision: the steps of the cone.
const float coneStep = 0.15707964f;
const int coneSides = 40;

}  // namespace

// Both ends positive give 15 times their mean: 0.2 and 0.4 give 4.5. With one positive end that
// end alone decides, but not below 10, so 0.5 gives 10 rather than 7.5. With neither, the width
// depends on scale alone.
float Draw::lineWidth(float w0, float w1, float scale) {
    if (w0 > 0 && w1 > 0)
        return (w0 + w1) * 7.5f;
    if (w0 > 0 || w1 > 0)
        return std::max(15.0f * (w0 > 0 ? w0 : w1), 10.0f);
    return 2.0f * scale;
}

// X and Y span the plane across d. The helper U must not be parallel to d: the y axis serves when
// d.x is nonzero, and otherwise d has no x part, so the x axis is square to it.
void Draw::coneAxes(const Vector3& d, Vector3& U, Vector3& X, Vector3& Y) {
    U = d.x != 0 ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    X = d.cross(U).direction();
    Y = X.cross(d).direction();
}

// At scale 1 a w of 0.3 gives size 3. A point whose w is not positive has no usable screen
// position, so its label shrinks to nothing far off the screen.
void Draw::axisLabel(const Vector4& projected, float scale, Vector2& centre, float& size) {
    if (projected.w > 0) {
        centre = Vector2(projected.x, projected.y);
        size = std::clamp(projected.w * scale * 10.0f, 0.1f, 5.0f);
    } else {
        centre = Vector2(-2000, -2000);
        size = 0;
    }
}

void Draw::lineSegment(const LineSegment& segment, RenderDevice* rd, const Color4& color, float scale) {
    rd->pushState();
    rd->setShadeMode(RenderDevice::SHADE_SMOOTH);
    rd->setColor(color);
    const Vector3 start = segment.endPoint(0), end = segment.endPoint(1);
    rd->setLineWidth(lineWidth(rd->project(start).w, rd->project(end).w, scale));

    // The part of the line-to-camera vector across the line, so the line
    // is lit as if it faced the camera.
    const Vector3 eye =
        rd->getObjectToWorldMatrix().pointToObjectSpace(rd->getCameraToWorldMatrix().translation) - start;
    const Vector3 along = end - start;
    // along x (eye x along) is eye without its part along the line, times the squared length of
    // along; direction() then removes that factor.
    const Vector3 normal = along.cross(eye.cross(along)).direction();

    rd->setDepthTest(RenderDevice::DEPTH_LEQUAL);
    rd->setBlendFunc(RenderDevice::BLEND_SRC_ALPHA, RenderDevice::BLEND_ONE_MINUS_SRC_ALPHA, RenderDevice::BLENDEQ_ADD);
    rd->beginPrimitive(RenderDevice::LINES);
    rd->setNormal(normal);
    rd->sendVertex(start);
    rd->sendVertex(end);
    rd->endPrimitive();
    rd->popState();
}

void Draw::arrow(const Vector3& origin, const Vector3& vector, RenderDevice* rd, const Color4& color, float scale) {
    ray(Ray::fromOriginAndDirection(origin, vector), rd, color, scale);
}

void Draw::ray(const Ray& ray, RenderDevice* rd, const Color4& color, float scale) {
    // The length of the direction counts: it places the tip, while the unit vector d only orients
    // the cone.
    const Vector3 tip = ray.origin + ray.direction;
    const Vector3 d = ray.direction.direction();
    Vector3 U, X, Y;
    coneAxes(d, U, X, Y);
    // The cone takes the last 0.3 * scale of the arrow, and the shaft stops at its base: a length
    // of 2 at scale 1 leaves a shaft of 1.7.
    const Vector3 base = tip - d * (0.3f * scale);
    const float r = 0.1f * scale;

    const int oldShade = rd->state().shadeMode;
    const Color4 oldColor = rd->state().color;
    rd->setShadeMode(RenderDevice::SHADE_SMOOTH);
    rd->setColor(color);

    const auto around = [&](int i) {
        const float a = float(i) * coneStep;
        return Y * std::cos(a) + X * std::sin(a);
    };
    rd->beginPrimitive(RenderDevice::TRIANGLES);
    // The last side uses step 40, a full turn, and so meets the first side again.
    for (int i = 0; i < coneSides; ++i) {
        rd->setNormal(around(i));
        rd->sendVertex(tip);
        rd->sendVertex(base + around(i) * r);
        rd->setNormal(around(i + 1));
        rd->sendVertex(base + around(i + 1) * r);
    }
    rd->endPrimitive();

    // The base disc is a fan starting on the rim, with the first point repeated at the end. Sine
    // and cosine swap axes compared with the sides, which reverses the winding so that the disc
    // faces backwards, along -d.
    rd->beginPrimitive(RenderDevice::TRIANGLE_FAN);
    rd->setNormal(-d);
    for (int i = 0; i <= coneSides; ++i) {
        const float a = float(i) * coneStep;
        rd->sendVertex(base + (X * std::cos(a) + Y * std::sin(a)) * r);
    }
    rd->endPrimitive();

    rd->setShadeMode(oldShade);
    rd->setColor(oldColor);
    lineSegment(LineSegment::fromTwoPoints(ray.origin, base), rd, color, scale);
}

void Draw::axes(RenderDevice* rd, const Color4& xColor, const Color4& yColor, const Color4& zColor, float scale) {
    axes(CoordinateFrame(), rd, xColor, yColor, zColor, scale);
}

void Draw::axes(const CoordinateFrame& frame, RenderDevice* rd, const Color4& xColor, const Color4& yColor,
                const Color4& zColor, float scale) {
    const Vector3 c = frame.translation;
    const Color4* colors[3] = {&xColor, &yColor, &zColor};
    Vector2 L[3];
    float k[3];
    for (int i = 0; i < 3; ++i) {
        // The column is normalised first, so a scaled frame still gets axes of length 2 * scale.
        const Vector3 a = frame.rotation.getColumn(i).direction() * (2.0f * scale);
        arrow(c, a, rd, *colors[i], scale);
        // The label sits a tenth of the axis beyond the tip. It is projected here, in the 3D view,
        // before push2D switches to screen coordinates.
        axisLabel(rd->project(c + a * 1.1f), scale, L[i], k[i]);
    }

    rd->push2D();
    rd->setBlendFunc(RenderDevice::BLEND_SRC_ALPHA, RenderDevice::BLEND_ONE_MINUS_SRC_ALPHA, RenderDevice::BLENDEQ_ADD);
    rd->setLineWidth(2);
    const auto at = [&](int i, float x, float y) { return L[i] + Vector2(x, y) * k[i]; };

    // Vertices pair up into strokes: two crossing ones for X, then three meeting at the centre for
    // Y. With y growing downwards, -4.2 is the top.
    rd->beginPrimitive(RenderDevice::LINES);
    rd->setColor(xColor * 0.8f);
    rd->sendVertex(at(0, 3, -4.2f));
    rd->sendVertex(at(0, -3, 4.2f));
    rd->sendVertex(at(0, -3, -4.2f));
    rd->sendVertex(at(0, 3, 4.2f));
    rd->setColor(yColor * 0.8f);
    rd->sendVertex(at(1, 3, -4.2f));
    rd->sendVertex(at(1, 0, 0));
    rd->sendVertex(at(1, 0, 0));
    rd->sendVertex(at(1, 0, 4.2f));
    rd->sendVertex(at(1, -3, -4.2f));
    rd->sendVertex(at(1, 0, 0));
    rd->endPrimitive();

    rd->beginPrimitive(RenderDevice::LINE_STRIP);
    rd->setColor(zColor * 0.8f);
    rd->sendVertex(at(2, -3, -4.2f));
    rd->sendVertex(at(2, 3, -4.2f));
    rd->sendVertex(at(2, -3, 4.2f));
    rd->sendVertex(at(2, 3, 4.2f));
    rd->endPrimitive();
    rd->popState();
}

void Draw::rect2D(const Rect2D& rect, RenderDevice* rd, const Color4& color, const Vector2& texSize0,
                  const Vector2& texSize1, const Vector2& texSize2, const Vector2& texSize3) {
    rect2D(rect, rd, color, Rect2D(0, 0, texSize0.x, texSize0.y), Rect2D(0, 0, texSize1.x, texSize1.y),
           Rect2D(0, 0, texSize2.x, texSize2.y), Rect2D(0, 0, texSize3.x, texSize3.y));
}

void Draw::rect2D(const Rect2D& rect, RenderDevice* rd, const Color4& color, const Rect2D& texRect0,
                  const Rect2D& texRect1, const Rect2D& texRect2, const Rect2D& texRect3) {
    const Rect2D* texRects[4] = {&texRect0, &texRect1, &texRect2, &texRect3};
    rd->pushState();
    rd->setColor(color);
    // There are four rectangles to read from, and hardware with fewer coordinate sets ignores the
    // later ones.
    const int units = std::min(GLCaps::numTextureCoords(), 4);
    rd->beginPrimitive(RenderDevice::QUADS);
    for (int j = 0; j < 4; ++j) {
        // Texture coordinates belong to the next vertex sent, so they have to be set before it.
        for (int i = 0; i < units; ++i)
            rd->setTexCoord(i, texRects[i]->corner(j));
        rd->sendVertex(rect.corner(j));
    }
    rd->endPrimitive();
    rd->popState();
}

}  // namespace V3D
