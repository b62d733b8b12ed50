/*
 * Keeps the shared GuiScreen size current before the root's children use it: both ways of drawing
 * take it from the adorn, and mouse input takes it from the event's view.
 */
#include "gui/items/GuiRoot.h"

#include "gui/items/GuiScreen.h"
#include "world/interfaces/Adorn.h"
#include "world/interfaces/UserInputEvent.h"

#include <cstdint>

namespace VNT {

GuiRoot::GuiRoot() { setName("GuiRoot"); }

V3D::Vector2 GuiRoot::getSize() const { return V3D::Vector2(GuiScreen::width, GuiScreen::height); }

void GuiRoot::takeScreenSize(Adorn* adorn) {
    // The size passes through 16 bits, so a width or height above 32767 is not kept.
    GuiScreen::setSize(static_cast<float>(static_cast<std::int16_t>(adorn->width())),
                       static_cast<float>(static_cast<std::int16_t>(adorn->height())));
}

void GuiRoot::render2d(Adorn* adorn) {
    takeScreenSize(adorn);
    if (auto list = getChildren())
        for (const auto& child : *list)
            if (auto* item = dynamic_cast<GuiItem*>(child.get()))
                item->render2d(adorn);
}

void GuiRoot::renderItem(Adorn* adorn, GuiItem* item) {
    takeScreenSize(adorn);
    item->render2d(adorn);
}

GuiTarget::Response GuiRoot::processInput(const UserInputEvent& event) {
    // Set before the event goes down, because panels work out their rectangles from the screen
    // size.
    if (event.isMouseEvent())
        GuiScreen::setFromView(event.viewWidth, event.viewHeight);
    return GuiItem::processInput(event);
}

}  // namespace VNT
