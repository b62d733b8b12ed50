// The few drawing operations the GUI composes from the adornment interface:
// text with the GUI's spacing, and textured rectangles.
#pragma once

#include "world/interfaces/Adorn.h"

#include "V3D/Color4.h"
#include "V3D/Rect2D.h"
#include "V3D/Vector2.h"

#include <string>

namespace VNT {
namespace GuiDraw {

// Horizontal alignment of text: the text ends at the position, starts at
// it, or is centred on it.
enum XAlign { X_RIGHT = 0, X_LEFT = 1, X_CENTER = 2 };
// Vertical alignment of text.
enum YAlign { Y_TOP = 0, Y_BASELINE = 1, Y_CENTER = 2, Y_BOTTOM = 3 };

void rect(Adorn* adorn, const V3D::Rect2D& r, const V3D::Color4& color);
void outline(Adorn* adorn, const V3D::Rect2D& r, float lineWidth, const V3D::Color4& color);
// Proportional spacing.
void text(Adorn* adorn, const std::string& text, const V3D::Vector2& position, double size, const V3D::Color4& color,
          const V3D::Color4& outlineColor, int xAlign, int yAlign);
// The texture over the rectangle in white, then no texture selected.
void texture(Adorn* adorn, const TextureProxyRef& texture, const V3D::Rect2D& r);

}  // namespace GuiDraw
}  // namespace VNT
