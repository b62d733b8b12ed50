/*
 * Passes the GUI's drawing calls on to the adorn, which the caller must supply non-null; no state
 * is kept here.
 */
#include "gui/items/GuiDraw.h"

namespace VNT {
namespace GuiDraw {

void rect(Adorn* adorn, const V3D::Rect2D& r, const V3D::Color4& color) { adorn->rect2d(r, color); }

void outline(Adorn* adorn, const V3D::Rect2D& r, float lineWidth, const V3D::Color4& color) {
    adorn->outlineRect2d(r, lineWidth, color);
}

void text(Adorn* adorn, const std::string& text, const V3D::Vector2& position, double size, const V3D::Color4& color,
          const V3D::Color4& outlineColor, int xAlign, int yAlign) {
    adorn->drawFont2d(text, position, size, color, outlineColor, xAlign, yAlign, Adorn::SPACING_PROPORTIONAL);
}

void texture(Adorn* adorn, const TextureProxyRef& texture, const V3D::Rect2D& r) {
    // The texture has to be selected before the rectangle is drawn, and deselected afterwards so
    // that it does not carry over to later shapes.
    adorn->setTexture(0, texture);
    adorn->rect2d(r, V3D::Color4(1.0f, 1.0f, 1.0f, 1.0f));
    adorn->setTexture(0, nullptr);
}

}  // namespace GuiDraw
}  // namespace VNT
