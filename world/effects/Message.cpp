/*
 * Stores a text, announces its changes and paints it over the view with a backdrop. render2d picks
 * the backdrop's area by the parent's class on every draw, so reparenting needs no bookkeeping.
 * drawCentredText does the text for any rectangle it is given.
 */
#include "world/effects/Message.h"

#include "core/reflection/PropertyDescriptor.h"
#include "world/interfaces/Adorn.h"

namespace VNT {

const char sMessage[] = "Message";

namespace {

const Reflection::PropertyDescriptor* propText = nullptr;

// The players of a networked game are made above the world; they are known
// here by their class.
bool isPlayer(const Instance* instance) {
    static const Name& player = Name::declare("Player");
    // Walks up the base classes, so a class derived from the player's counts too. Comparing
    // addresses relies on one shared Name object per declared name. Null gives false.
    for (const Reflection::ClassDescriptor* d = instance ? &instance->getDescriptor() : nullptr; d; d = d->getBase())
        if (&d->getName() == &player)
            return true;
    return false;
}

}  // namespace

void Message::registerClass() {
    using namespace Reflection;
    classDescriptor();
    creator();
    propText = &property<Message>("Text", "Appearance", &Message::getText, &Message::setText, PropertyFlags::Standard);
}

Message::Message() { setName("Message"); }

void Message::setText(const std::string& value) {
    // Setting the same text again raises no change notification.
    if (value == text)
        return;
    text = value;
    raisePropertyChanged(propText);
}

void Message::drawCentredText(Adorn* adorn, const V3D::Rect2D& rect, const std::string& text,
                              const V3D::Color4& outline) {
    const V3D::Vector2 centre((rect.x0 + rect.x1) * 0.5f, (rect.y0 + rect.y1) * 0.5f);
    adorn->drawFont2d(text, centre, 14.0, V3D::Color4(1.0f, 1.0f, 1.0f, 1.0f), outline, Adorn::XALIGN_CENTER,
                      Adorn::YALIGN_CENTER, Adorn::SPACING_PROPORTIONAL);
}

void Message::render2d(Adorn* adorn) {
    if (text.empty())
        return;
    const V3D::Rect2D viewport = adorn->getViewport();
    V3D::Rect2D rect = viewport;
    if (isPlayer(getParent()))
        rect = V3D::Rect2D(viewport.x0 + 30.0f, viewport.y0 + 30.0f, 0.25f * viewport.x1 + 30.0f,
                           0.25f * viewport.y1 + 30.0f);
    adorn->rect2d(rect, V3D::Color4(0.5f, 0.5f, 0.5f, 0.5f));
    drawCentredText(adorn, rect, text, V3D::Color4(0.0f, 0.0f, 0.0f, 1.0f));
}

}  // namespace VNT
