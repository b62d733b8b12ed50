/*
 * Draws whatever getText returns with the item's own colours and alignment, so overriding getText
 * is enough to change the line.
 */
#include "gui/menus/TextDisplay.h"

namespace VNT {

TextDisplay::TextDisplay(const std::string& name, const std::string& text) : text(text) {
    setName(name);
    size = V3D::Vector2(180.0f, 30.0f);
}

void TextDisplay::render2d(Adorn* adorn) { drawText(adorn, getText(), textColor, outlineColor, xAlign); }

}  // namespace VNT
