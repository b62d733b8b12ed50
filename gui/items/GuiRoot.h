// The top of a GUI tree: as large as the screen, it draws its children in
// order and passes input down. Drawing through a root records the draw
// target's size as the GUI screen size; so does a mouse event reaching it,
// from the size of its view.
#pragma once

#include "gui/items/GuiItem.h"

namespace VNT {

class GuiRoot : public GuiItem {
public:
    GuiRoot();

    V3D::Vector2 getSize() const override;
    void render2d(Adorn* adorn) override;
    Response processInput(const UserInputEvent& event) override;
    bool askSetParent(const Instance* parent) const override { return true; }

    // Records the adorn's size as the screen size, then draws the item.
    static void renderItem(Adorn* adorn, GuiItem* item);
    static void takeScreenSize(Adorn* adorn);
};

}  // namespace VNT
