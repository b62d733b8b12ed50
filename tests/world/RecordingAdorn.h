// An adorn of 800 x 600 pixels that records what is drawn on it. Each 3D
// figure is kept with the object frame current at its call. Text is
// measured as if every character were half the size wide.
#pragma once

#include "V3D/AABox.h"
#include "world/interfaces/Adorn.h"

#include <string>
#include <vector>

namespace VNT {
namespace test {

// Pass it to a drawing call and read the lists afterwards. Nothing clears them, so a second
// drawing on the same adorn adds to the first. Lists filled by one method grow together, and the
// same index in each belongs to the same call.
struct RecordingAdorn : Adorn {
    // Keeps the file name and loads nothing, so callers get a null proxy to work with.
    TextureProxyRef createTextureProxy(const std::string& file) override {
        textureFiles.push_back(file);
        return nullptr;
    }
    void preRender() override { ++preRenders; }
    void postRender() override { ++postRenders; }
    // Must agree with width() and height(); change the three together.
    V3D::Rect2D getViewport() const override { return V3D::Rect2D(0, 0, 800, 600); }
    int width() const override { return 800; }
    int height() const override { return 600; }
    // The unit is not kept: textures of different units stand in one list in call order.
    void setTexture(int unit, TextureProxyRef texture) override { textures.push_back(texture); }
    V3D::Rect2D textureSize(TextureProxyRef) override { return V3D::Rect2D(0, 0, 0, 0); }
    void line2d(const V3D::Vector2& from, const V3D::Vector2& to, const V3D::Color4& c) override {
        lines.push_back({from, to, c});
    }
    void outlineRect2d(const V3D::Rect2D& r, float width, const V3D::Color4& c) override {
        ++outlines;
        outlineRects.push_back(r);
        outlineWidths.push_back(width);
        outlineColors.push_back(c);
    }
    void rect2d(const V3D::Rect2D& r, const V3D::Color4& c) override {
        rects.push_back(r);
        rectColors.push_back(c);
    }
    // Four characters at size 10 measure 20 wide and 15 high. Bytes are counted, so a character
    // stored in several bytes counts several times.
    V3D::Vector2 get2dStringBounds(const std::string& text, double size, Spacing) override {
        return V3D::Vector2(static_cast<float>(0.5 * size * static_cast<double>(text.size())),
                            static_cast<float>(1.5 * size));
    }
    V3D::Vector2 drawFont2d(const std::string& t, const V3D::Vector2& p, double s, const V3D::Color4& color,
                            const V3D::Color4& outline, XAlign xAlign, YAlign yAlign, Spacing spacing) override {
        texts.push_back(t);
        // Overwritten by each text, so it tells the size of the last one, unlike the lists around
        // it.
        textSize = static_cast<float>(s);
        textPositions.push_back(p);
        textColors.push_back(color);
        textOutlines.push_back(outline);
        // The two alignments can be told apart again as long as yAlign stays below 10.
        textAligns.push_back(xAlign * 10 + yAlign);
        textSpacings.push_back(spacing);
        const V3D::Vector2 bounds = get2dStringBounds(t, s, spacing);
        // The x is where the text ends, but the y is its height and not its lower edge. Four
        // characters at size 10 drawn at x 100 give (120, 15).
        return V3D::Vector2(p.x + bounds.x, bounds.y);
    }
    void setObjectToWorldMatrix(const V3D::CoordinateFrame& f) override { frames.push_back(f); }
    void setColor(const V3D::Color4& c) override { colors.push_back(c); }
    void box(const V3D::AABox& b, const V3D::Color4& color, const V3D::Color4& second) override {
        // The frame is copied into the record, so setting another one later leaves this entry as
        // it was.
        boxes.push_back({current(), b, color, second});
    }
    void sphere(const V3D::Sphere& s, const V3D::Color4& color, const V3D::Color4& second) override {
        spheres.push_back({current(), s, color, second});
    }
    // Unlike for sphere, the current frame is not recorded here; the figure and its two colors go
    // to three lists with a shared index.
    void explosion(const V3D::Sphere& sphere, const V3D::Color4& color, const V3D::Color4& second) override {
        explosions.push_back(sphere);
        explosionColors.push_back(color);
        explosionSecondColors.push_back(second);
    }
    void sparkles() override { sparkleFrames.push_back(current()); }
    void cylinderAlongX(float radius, float length, const V3D::Color4& color, const V3D::Color4& second) override {
        cylinders.push_back({current(), radius, length, color, second});
    }
    void ray(const V3D::Ray& r, const V3D::Color4& color, float scale) override {
        rays.push_back({current(), r, color, scale});
    }
    void lineSegment(const V3D::LineSegment& s, const V3D::Color4& color, float scale) override {
        segments.push_back({current(), s, color, scale});
    }
    // Keeps the scale and the three colors under one index, without the frame.
    void axes(const V3D::Color4& x, const V3D::Color4& y, const V3D::Color4& z, float scale) override {
        axesLengths.push_back(scale);
        axesColors.push_back({x, y, z});
    }
    void quad(const V3D::Vector3& c0, const V3D::Vector3& c1, const V3D::Vector3& c2, const V3D::Vector3& c3,
              const V3D::Color4& color) override {
        quads.push_back({current(), {c0, c1, c2, c3}, color});
    }

    // Before any frame is set this is a default one. After that the last frame set stays in force
    // for each following figure until another replaces it.
    V3D::CoordinateFrame current() const { return frames.empty() ? V3D::CoordinateFrame() : frames.back(); }

    // The records stand below the methods that fill them. That works because method bodies inside
    // a class are compiled as if they came after it.
    struct Line {
        V3D::Vector2 from;
        V3D::Vector2 to;
        V3D::Color4 color;
    };
    struct Box {
        V3D::CoordinateFrame frame;
        V3D::AABox box;
        V3D::Color4 color;
        V3D::Color4 second;
    };
    // Inside the adorn a plain Sphere means this record, so the figure of the library needs its
    // V3D prefix. The same holds for Ray.
    struct Sphere {
        V3D::CoordinateFrame frame;
        V3D::Sphere sphere;
        V3D::Color4 color;
        V3D::Color4 second;
    };
    struct Cylinder {
        V3D::CoordinateFrame frame;
        float radius;
        float length;
        V3D::Color4 color;
        V3D::Color4 second;
    };
    struct Ray {
        V3D::CoordinateFrame frame;
        V3D::Ray ray;
        V3D::Color4 color;
        float scale;
    };
    struct Segment {
        V3D::CoordinateFrame frame;
        V3D::LineSegment segment;
        V3D::Color4 color;
        float scale;
    };
    struct Quad {
        V3D::CoordinateFrame frame;
        V3D::Vector3 corners[4];
        V3D::Color4 color;
    };
    struct Axes {
        V3D::Color4 x, y, z;
    };

    int preRenders = 0;
    int postRenders = 0;
    std::vector<std::string> textureFiles;
    std::vector<TextureProxyRef> textures;
    std::vector<Line> lines;
    std::vector<V3D::Rect2D> rects;
    std::vector<V3D::Color4> rectColors;
    // Goes up with each entry of outlineRects.
    int outlines = 0;
    std::vector<V3D::Rect2D> outlineRects;
    std::vector<float> outlineWidths;
    std::vector<V3D::Color4> outlineColors;
    std::vector<std::string> texts;
    float textSize = 0;
    std::vector<V3D::Vector2> textPositions;
    std::vector<V3D::Color4> textColors;
    std::vector<V3D::Color4> textOutlines;
    // xAlign * 10 + yAlign of each text.
    std::vector<int> textAligns;
    std::vector<int> textSpacings;
    // More than a record: its last entry is what current() hands to the figures, so emptying it in
    // the middle of a test would change the frame of later ones.
    std::vector<V3D::CoordinateFrame> frames;
    std::vector<V3D::Color4> colors;
    std::vector<Box> boxes;
    std::vector<Sphere> spheres;
    std::vector<V3D::Sphere> explosions;
    std::vector<V3D::Color4> explosionColors;
    std::vector<V3D::Color4> explosionSecondColors;
    // The current frame at each sparkles call.
    std::vector<V3D::CoordinateFrame> sparkleFrames;
    std::vector<Cylinder> cylinders;
    std::vector<Ray> rays;
    std::vector<Segment> segments;
    std::vector<float> axesLengths;
    std::vector<Axes> axesColors;
    std::vector<Quad> quads;
};

}  // namespace test
}  // namespace VNT
