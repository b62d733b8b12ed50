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
    void rect2d(const V3D::Rect2D& r, const V3D::Color4&) override { rects.push_back(r); }
    void outlineRect2d(const V3D::Rect2D&, float, const V3D::Color4&) override { ++outlines; }
    void drawText2d(const V3D::Vector2&, const std::string& t, float s, const V3D::Color4&, const V3D::Color4&, int,
                    int) override {
        texts.push_back(t);
        textSize = s;
    }
    void image2d(const std::string&, const V3D::Vector2&) override {}
    void setObjectToWorldMatrix(const V3D::CoordinateFrame&) override {}
    void axes(const V3D::Color3&, const V3D::Color3&, const V3D::Color3&, float length) override {
        axesLengths.push_back(length);
    }
    void selectionBox(const V3D::CoordinateFrame&, const V3D::Vector3&, const V3D::Color4&) override { ++boxes; }
    void selectionFigure(const PartFrameRecord& record) override { selections.push_back(record); }
    void surfaceFigures(const PartFrameRecord&, const V3D::Color3& color) override { figureColors.push_back(color); }
    void surfaceHighlight(const PartFrameRecord&, int face, const V3D::Color4& color) override {
        highlights.push_back(face);
        highlightColors.push_back(color);
    }

    std::vector<V3D::Rect2D> rects;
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
