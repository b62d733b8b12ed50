// The drawing surface handed to everything that draws on top of the world:
// the 2D overlay (text, rectangles, cursors, the in-game GUI) and the 3D
// figures around parts and models. Each rendering back end implements it;
// callers never touch a render device or a scene graph themselves.
//
// The 2D operations work in pixels of the 3D window, origin at the top-left
// corner, y downwards. The 3D operations work in the object space set by
// setObjectToWorldMatrix, in studs.
#pragma once

#include "V3D/AABox.h"
#include "V3D/Color4.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/LineSegment.h"
#include "V3D/Ray.h"
#include "V3D/Rect2D.h"
#include "V3D/Sphere.h"
#include "V3D/Vector2.h"
#include "V3D/Vector3.h"

#include <memory>
#include <string>

namespace VNT {

// A texture named now and made by the back end when it is first drawn.
class TextureProxyBase;
class AdornBoxBatch;
using TextureProxyRef = std::shared_ptr<TextureProxyBase>;

class Adorn {
public:
    // Text parameters are plain integers.
    // Horizontal: right puts the end of the string at the position, left its
    // start.
    using XAlign = int;
    static constexpr XAlign XALIGN_RIGHT = 0;
    static constexpr XAlign XALIGN_LEFT = 1;
    static constexpr XAlign XALIGN_CENTER = 2;
    using YAlign = int;
    static constexpr YAlign YALIGN_TOP = 0;
    static constexpr YAlign YALIGN_BASELINE = 1;
    static constexpr YAlign YALIGN_CENTER = 2;
    static constexpr YAlign YALIGN_BOTTOM = 3;
    // Proportional: each character advances by its own width; any other
    // value is fixed.
    using Spacing = int;
    static constexpr Spacing SPACING_PROPORTIONAL = 0;
    static constexpr Spacing SPACING_FIXED = 1;

    virtual ~Adorn() = default;

    // A new texture proxy of the back end for a file; resolved lazily.
    virtual TextureProxyRef createTextureProxy(const std::string& file) = 0;

    // Bracket one frame of the window's frame loop; nothing else calls them.
    virtual void preRender() = 0;
    virtual void postRender() = 0;

    // The drawing area in pixels: the viewport rectangle (left, top,
    // left + width, top + height) and the render target's size.
    virtual V3D::Rect2D getViewport() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;

    // The texture the next rect2d calls draw with; null selects none.
    virtual void setTexture(int unit, TextureProxyRef texture) = 0;
    // (0, 0, width, height) in texels; empty for a null or unloadable proxy.
    virtual V3D::Rect2D textureSize(TextureProxyRef texture) = 0;

    // A line one pixel wide.
    virtual void line2d(const V3D::Vector2& from, const V3D::Vector2& to, const V3D::Color4& color) = 0;
    virtual void outlineRect2d(const V3D::Rect2D& rect, float lineWidth, const V3D::Color4& color) = 0;
    // Filled and alpha-blended; a selected texture runs from (0, 0) at
    // (x0, y0) to (1, 1) at (x1, y1).
    virtual void rect2d(const V3D::Rect2D& rect, const V3D::Color4& color) = 0;
    // (width, height) of the string at the size; the height is 1.5 x size.
    virtual V3D::Vector2 get2dStringBounds(const std::string& text, double size, Spacing spacing) = 0;
    // Draws the string in the window's bitmap font; an outline colour with
    // alpha above 0.05 is drawn first at the four diagonal one-pixel
    // offsets. Returns (x just after the last character, 1.5 x size).
    virtual V3D::Vector2 drawFont2d(const std::string& text, const V3D::Vector2& position, double size,
                                    const V3D::Color4& color, const V3D::Color4& outline, XAlign xAlign, YAlign yAlign,
                                    Spacing spacing) = 0;

    // Every later 3D operation is drawn through this frame.
    virtual void setObjectToWorldMatrix(const V3D::CoordinateFrame& frame) = 0;
    // The current colour of a device that has one.
    virtual void setColor(const V3D::Color4& color) = 0;

    // Solid figures. The second colour is part of each call; callers pass
    // V3D::Color4::clear() and no back end reads it.
    virtual void box(const V3D::AABox& box, const V3D::Color4& color, const V3D::Color4& second) = 0;
    // The batch's boxes, each as box() draws it through the box's frame;
    // leaves the object frame unspecified. This default draws them one by
    // one, every face; a back end that draws the batch at once draws only
    // the faces each box names and may keep what it made of the batch
    // until its revision changes.
    virtual void boxBatch(const AdornBoxBatch& batch);
    // Callers pass the centre (0, 0, 0): drawn at the object space's origin.
    virtual void sphere(const V3D::Sphere& sphere, const V3D::Color4& color, const V3D::Color4& second) = 0;
    // A blast at the origin whose size follows the sphere's radius.
    virtual void explosion(const V3D::Sphere& sphere, const V3D::Color4& color, const V3D::Color4& second) = 0;
    // A short burst of sparkles at the origin.
    virtual void sparkles() = 0;
    // Capped, centred on the origin, along x from -length/2 to +length/2.
    virtual void cylinderAlongX(float radius, float length, const V3D::Color4& color, const V3D::Color4& second) = 0;
    // An arrow from the origin of the ray to origin + direction; the scale
    // sizes its head.
    virtual void ray(const V3D::Ray& ray, const V3D::Color4& color, float scale) = 0;
    virtual void lineSegment(const V3D::LineSegment& segment, const V3D::Color4& color, float scale) = 0;
    virtual void axes(const V3D::Color4& x, const V3D::Color4& y, const V3D::Color4& z, float scale) = 0;
    // A solid quadrilateral with the corners in this order.
    virtual void quad(const V3D::Vector3& c0, const V3D::Vector3& c1, const V3D::Vector3& c2, const V3D::Vector3& c3,
                      const V3D::Color4& color) = 0;
};

}  // namespace VNT
