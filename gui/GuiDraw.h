// The few drawing operations the GUI uses, over the adornment interface:
// filled and outlined rectangles, text, and textured rectangles.
#pragma once

#include "V3D/Color4.h"
#include "V3D/Rect2D.h"
#include "V3D/Vector2.h"

#include <memory>
#include <string>

namespace VNT {

class Adorn;
class GuiTexture;

namespace GuiDraw {

// Horizontal alignment of text: the text ends at the position, starts at
// it, or is centred on it.
enum XAlign { X_RIGHT = 0, X_LEFT = 1, X_CENTER = 2 };
// Vertical alignment of text.
enum YAlign { Y_TOP = 0, Y_BASELINE = 1, Y_CENTER = 2, Y_BOTTOM = 3 };

void rect(Adorn* adorn, const V3D::Rect2D& r, const V3D::Color4& color);
void outline(Adorn* adorn, const V3D::Rect2D& r, float lineWidth, const V3D::Color4& color);
void text(Adorn* adorn, const std::string& text, const V3D::Vector2& position, double size,
          const V3D::Color4& color, const V3D::Color4& outlineColor, int xAlign, int yAlign);
// The texture over the rectangle, in white.
void texture(Adorn* adorn, const GuiTexture& texture, const V3D::Rect2D& r);

}  // namespace GuiDraw
}  // namespace VNT
