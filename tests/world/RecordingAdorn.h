// An adorn of 800 x 600 pixels that records what is drawn on it.
#pragma once

#include "world/interfaces/Adorn.h"
#include "world/parts/PartFrameRecord.h"

#include <string>
#include <vector>

namespace VNT {
namespace test {

struct RecordingAdorn : Adorn {
    V3D::Rect2D getViewport() const override { return V3D::Rect2D(0, 0, 800, 600); }
    int getWidth() const override { return 800; }
    int getHeight() const override { return 600; }
    void rect2d(const V3D::Rect2D& r, const V3D::Color4& c) override {
        rects.push_back(r);
        rectColors.push_back(c);
    }
    void outlineRect2d(const V3D::Rect2D&, float, const V3D::Color4&) override { ++outlines; }
    void drawText2d(const V3D::Vector2& p, const std::string& t, float s, const V3D::Color4& color,
                    const V3D::Color4& outline, int alignX, int alignY) override {
        texts.push_back(t);
        textSize = s;
        textPositions.push_back(p);
        textColors.push_back(color);
        textOutlines.push_back(outline);
        textAligns.push_back(alignX * 10 + alignY);
    }
    void image2d(const std::string&, const V3D::Vector2&) override {}
    void setObjectToWorldMatrix(const V3D::CoordinateFrame& f) override { frames.push_back(f); }
    void explosion(const V3D::Sphere& sphere, const V3D::Color4& color, const V3D::Color4& second) override {
        explosions.push_back(sphere);
        explosionColors.push_back(color);
        explosionSecondColors.push_back(second);
    }
    void sparkles() override { sparkleFrames.push_back(frames.empty() ? V3D::CoordinateFrame() : frames.back()); }
    void cylinderAlongX(float radius, float length, const V3D::Color4& color) override {
        cylinders.push_back({frames.empty() ? V3D::CoordinateFrame() : frames.back(), radius, length, color});
    }
    void axes(const V3D::Color3&, const V3D::Color3&, const V3D::Color3&, float length) override {
        axesLengths.push_back(length);
    }
    void selectionBox(const V3D::CoordinateFrame& f, const V3D::Vector3& size, const V3D::Color4& c) override {
        ++boxes;
        boxFrames.push_back(f);
        boxSizes.push_back(size);
        boxColors.push_back(c);
    }
    void selectionFigure(const PartFrameRecord& record) override { selections.push_back(record); }
    void surfaceFigures(const PartFrameRecord&, const V3D::Color3& color) override { figureColors.push_back(color); }
    void surfaceHighlight(const PartFrameRecord&, int face, const V3D::Color4& color) override {
        highlights.push_back(face);
        highlightColors.push_back(color);
    }

    std::vector<V3D::Rect2D> rects;
    std::vector<V3D::Color4> rectColors;
    std::vector<V3D::Vector2> textPositions;
    std::vector<V3D::Color4> textColors;
    std::vector<V3D::Color4> textOutlines;
    // alignX * 10 + alignY of each text.
    std::vector<int> textAligns;
    std::vector<V3D::CoordinateFrame> frames;
    std::vector<V3D::Sphere> explosions;
    std::vector<V3D::Color4> explosionColors;
    std::vector<V3D::Color4> explosionSecondColors;
    // The current frame at each sparkles call.
    std::vector<V3D::CoordinateFrame> sparkleFrames;
    // Each cylinder with the current frame at its call.
    struct Cylinder {
        V3D::CoordinateFrame frame;
        float radius;
        float length;
        V3D::Color4 color;
    };
    std::vector<Cylinder> cylinders;
    std::vector<V3D::CoordinateFrame> boxFrames;
    std::vector<V3D::Vector3> boxSizes;
    std::vector<V3D::Color4> boxColors;
    std::vector<std::string> texts;
    float textSize = 0;
    int outlines = 0;
    int boxes = 0;
    std::vector<float> axesLengths;
    std::vector<PartFrameRecord> selections;
    std::vector<V3D::Color3> figureColors;
    std::vector<int> highlights;
    std::vector<V3D::Color4> highlightColors;
};

}  // namespace test
}  // namespace VNT
