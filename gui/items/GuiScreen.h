// The size of the screen the in-game GUI lays itself out on, the 4:3 box
// that sizes given in percent refer to, and the colours the GUI shares.
#pragma once

#include "V3D/Color4.h"
#include "V3D/Vector2.h"

namespace VNT {

struct GuiScreen {
    // Process-wide, 0 before the first frame. Written by the GUI roots'
    // drawing (the draw target's size) and by mouse events (the view's size).
    static float width;
    static float height;

    static void setSize(float w, float h);
    // Mouse events carry the size of their view; events without one (0)
    // leave the size alone.
    static void setFromView(int viewWidth, int viewHeight);

    // The largest box of aspect 4:3 the screen holds.
    static V3D::Vector2 box();
    // Percentages of the 4:3 box in pixels.
    static V3D::Vector2 percentToPixels(const V3D::Vector2& percent);
    // A text size designed for a box 1000 pixels wide, scaled to the screen.
    static int scaledFontSize(int size);
};

namespace GuiColors {
// Text of a disabled widget.
const V3D::Color4& disabledText();
// Menu entry text, enabled and disabled.
const V3D::Color4& darkGrey();
const V3D::Color4& midGrey();
// Menu entry highlight and the background of an open menu.
const V3D::Color4& lightGrey();
// The translucent backing of bars, panels and slots.
const V3D::Color4& translucent();
}  // namespace GuiColors

}  // namespace VNT
