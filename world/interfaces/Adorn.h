// The drawing interface handed to everything that draws adornments: the 2D
// overlay and the 3D figures around parts and models. Each rendering back
// end implements it.
#pragma once

#include "V3D/Color3.h"
#include "V3D/Color4.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Rect2D.h"
#include "V3D/Sphere.h"
#include "V3D/Vector2.h"
#include "V3D/Vector3.h"

#include <string>

namespace VNT {

struct PartFrameRecord;

class Adorn {
public:
    enum Align { ALIGN_LEFT = 0, ALIGN_TOP = 0, ALIGN_CENTER = 2 };

    virtual ~Adorn() = default;

    // The viewport and the draw target.
    virtual V3D::Rect2D getViewport() const = 0;
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;

    // 2D drawing in pixels.
    virtual void rect2d(const V3D::Rect2D& rect, const V3D::Color4& color) = 0;
    virtual void outlineRect2d(const V3D::Rect2D& rect, float lineWidth, const V3D::Color4& color) = 0;
    virtual void drawText2d(const V3D::Vector2& position, const std::string& text, float size,
                            const V3D::Color4& color, const V3D::Color4& outline, int alignX, int alignY) = 0;
    // The image of a content file at the position (a cursor).
    virtual void image2d(const std::string& file, const V3D::Vector2& position) = 0;

    // 3D drawing: the following figures are given in this frame.
    virtual void setObjectToWorldMatrix(const V3D::CoordinateFrame& frame) = 0;
    virtual void axes(const V3D::Color3& x, const V3D::Color3& y, const V3D::Color3& z, float length) = 0;

    // Effects at the origin of the current frame: a blast the size of the
    // sphere (the second colour is part of the call but not drawn), and the
    // glitter of sparkles.
    virtual void explosion(const V3D::Sphere& sphere, const V3D::Color4& color, const V3D::Color4& second) = 0;
    virtual void sparkles() = 0;
    // A cylinder centred on the origin of the current frame, its axis the
    // frame's x axis (DrawAdorn::faceCylinder turns it onto a face).
    virtual void cylinderAlongX(float radius, float length, const V3D::Color4& color) = 0;

    // Figures of parts.
    virtual void selectionBox(const V3D::CoordinateFrame& frame, const V3D::Vector3& size,
                              const V3D::Color4& color) = 0;
    virtual void selectionFigure(const PartFrameRecord& record) = 0;
    virtual void surfaceFigures(const PartFrameRecord& record, const V3D::Color3& color) = 0;
    virtual void surfaceHighlight(const PartFrameRecord& record, int face, const V3D::Color4& color) = 0;
};

}  // namespace VNT
