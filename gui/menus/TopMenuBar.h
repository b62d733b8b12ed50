// A bar that lines its GUI item children up in a row (orientation 0) or a
// column (1), optionally over a backing colour. A painted bar swallows
// clicks on its empty areas; a clear one lets them through.
#pragma once

#include "gui/items/GuiItem.h"

#include <string>

namespace VNT {

class TopMenuBar : public GuiItem {
public:
    TopMenuBar() = default;
    // translucent gives the shared translucent grey backing.
    TopMenuBar(const std::string& name, int orientation, bool translucent);

    V3D::Vector2 getChildPosition(const GuiItem* child) const override;
    bool isVisible() const override { return visible; }
    // The children's sizes stacked along the bar; (0, 0) for an unknown
    // orientation.
    V3D::Vector2 getSize() const override;
    void render2d(Adorn* adorn) override;
    GuiResponse handleInput(const UserInputEvent& event) override;

    void setVisible(bool value) { visible = value; }
    void setOrientation(int value) { orientation = value; }
    int getOrientation() const { return orientation; }
    void setBackgroundColor(const V3D::Color4& value) { backgroundColor = value; }
    const V3D::Color4& getBackgroundColor() const { return backgroundColor; }

protected:
    V3D::Color4 backgroundColor;
    int orientation = 0;
    bool visible = true;
};

}  // namespace VNT
