// One line of text in an item, whose text subclasses may compute.
#pragma once

#include "gui/items/GuiItem.h"

#include <string>

namespace VNT {

class TextDisplay : public GuiItem {
public:
    TextDisplay(const std::string& name, const std::string& text);

    virtual std::string getText() const { return text; }
    int getFontSize() const override { return fontSize; }
    // Drawn whatever isVisible says.
    void render2d(Adorn* adorn) override;

    std::string text;
    int fontSize = 18;
    V3D::Color4 textColor{0.7f, 0.0f, 1.0f, 1.0f};
    V3D::Color4 outlineColor;
    int xAlign = 1;
};

}  // namespace VNT
