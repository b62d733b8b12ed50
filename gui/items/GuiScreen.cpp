/*
 * Holds the shared screen size and turns design measures into pixels. percentToPixels scales by
 * the box that fits the current size, and scaledFontSize goes through percentToPixels, so results
 * follow the latest setSize and are 0 until one has run.
 */
#include "gui/items/GuiScreen.h"

#include <cmath>
#include <cstdint>

namespace VNT {

float GuiScreen::width = 0.0f;
float GuiScreen::height = 0.0f;

void GuiScreen::setSize(float w, float h) {
    width = w;
    height = h;
}

void GuiScreen::setFromView(int viewWidth, int viewHeight) {
    if (viewWidth > 0 && viewHeight > 0)
        setSize(static_cast<float>(viewWidth), static_cast<float>(viewHeight));
}

// An 800 by 800 screen gives 800 by 600, and 1920 by 1080 gives 1436.4 by 1080.
V3D::Vector2 GuiScreen::box() {
    const float w = width;
    const float h = height;
    // Taller than 4:3: the full width. Otherwise the full height, with the
    // factor 1.33 rather than 4/3, as the GUI has always been laid out.
    if (h > 0.75f * w)
        return V3D::Vector2(w, 0.75f * w);
    return V3D::Vector2(1.33f * h, h);
}

V3D::Vector2 GuiScreen::percentToPixels(const V3D::Vector2& percent) {
    const V3D::Vector2 b = box();
    return V3D::Vector2(percent.x * 0.01f * b.x, percent.y * 0.01f * b.y);
}

// Only x of the converted pair is used, so the 75 has no effect. With a box 1436.4 wide, size 18
// becomes floor(25.86) = 25.
int GuiScreen::scaledFontSize(int size) {
    const float boxWidth = percentToPixels(V3D::Vector2(100.0f, 75.0f)).x;
    return static_cast<int>(std::floor(static_cast<double>(size) * boxWidth * 0.001));
}

namespace GuiColors {

const V3D::Color4& disabledText() {
    static const V3D::Color4 c(0.7f, 0.7f, 0.7f, 0.5f);
    return c;
}

const V3D::Color4& darkGrey() {
    static const V3D::Color4 c(0.3f, 0.3f, 0.3f, 1.0f);
    return c;
}

const V3D::Color4& midGrey() {
    static const V3D::Color4 c(0.6f, 0.6f, 0.6f, 1.0f);
    return c;
}

const V3D::Color4& lightGrey() {
    static const V3D::Color4 c(0.7f, 0.7f, 0.7f, 1.0f);
    return c;
}

const V3D::Color4& translucent() {
    static const V3D::Color4 c(0.6f, 0.6f, 0.6f, 0.6f);
    return c;
}

}  // namespace GuiColors

}  // namespace VNT
