/*
 * Draws a verb as one line of a menu, its label at the left and the optional second text at the
 * right. The verb is looked up again for each drawing, so check mark and grey follow its present
 * state.
 */
#include "gui/widgets/MenuItem.h"

#include "gui/items/GuiDraw.h"
#include "gui/items/GuiScreen.h"
#include "world/model/Verb.h"

namespace VNT {

MenuItem::MenuItem(Verb* verb, const std::string& name) : VerbWidget(verb) {
    setName(name);
    size = V3D::Vector2(200.0f, 24.0f);
}

std::string MenuItem::getLabel() const {
    const Verb* verb = getVerb();
    if (verb && verb->isChecked())
        return "x " + getTitle();
    return getTitle();
}

void MenuItem::render2d(Adorn* adorn) {
    // PRESSED_OUTSIDE gets no highlight here, unlike in the plain face of Widget.
    if (state == HOVER || state == PRESSED)
        GuiDraw::rect(adorn, getRect(), GuiColors::lightGrey());
    const V3D::Color4& color = isEnabled() ? GuiColors::darkGrey() : GuiColors::midGrey();
    const V3D::Color4 clear(0.0f, 0.0f, 0.0f, 0.0f);
    drawText(adorn, getLabel(), color, clear, GuiDraw::X_LEFT);
    if (!secondText.empty())
        drawText(adorn, secondText, color, clear, GuiDraw::X_RIGHT);
}

}  // namespace VNT
