/*
 * Forwards rectangle, outline, text and image requests to the caller's Adorn, holding no state
 * between calls.
 */
#include "gui/GuiDraw.h"

#include "gui/GuiTexture.h"
#include "world/interfaces/Adorn.h"

namespace VNT {
namespace GuiDraw {

void rect(Adorn* adorn, const V3D::Rect2D& r, const V3D::Color4& color) { adorn->rect2d(r, color); }

void outline(Adorn* adorn, const V3D::Rect2D& r, float lineWidth, const V3D::Color4& color) {
    adorn->outlineRect2d(r, lineWidth, color);
}

void text(Adorn* adorn, const std::string& text, const V3D::Vector2& position, double size,
          const V3D::Color4& color, const V3D::Color4& outlineColor, int xAlign, int yAlign) {
    // An xAlign that is neither X_LEFT nor X_CENTER is passed on as 1.
    const int x = xAlign == X_LEFT ? Adorn::ALIGN_LEFT : xAlign == X_CENTER ? Adorn::ALIGN_CENTER : 1;
    // Only Y_CENTER is translated; other values pass through unchanged, so they must already be
    // numbers that drawText2d understands.
    const int y = yAlign == Y_CENTER ? Adorn::ALIGN_CENTER : yAlign;
    adorn->drawText2d(position, text, static_cast<float>(size), color, outlineColor, x, y);
}

void texture(Adorn* adorn, const GuiTexture& texture, const V3D::Rect2D& r) {
    // Only the corner (x0, y0) of r reaches the Adorn, not its x1 or y1.
    adorn->image2d(texture.getFile(), V3D::Vector2(r.x0, r.y0));
}

}  // namespace GuiDraw
}  // namespace VNT
