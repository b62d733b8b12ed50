/*
 * Routes input down the GUI tree and gives items their rectangles and text. An event enters
 * through processInput or handleInput, goes to the hover child, and falls through to
 * dispatchToChildren when that child is absent or declines. hoverChild is the state these calls
 * share: a child that takes an event may replace it, so handleInput compares it again after each
 * call.
 */
#include "gui/items/GuiItem.h"

#include "gui/items/GuiDraw.h"
#include "world/interfaces/UserInputEvent.h"

#include "V3D/Vector2int16.h"

namespace VNT {

GuiItem::GuiItem() { setName("Unnamed GuiItem"); }

GuiItem::~GuiItem() { hoverChild.reset(); }

V3D::Vector2 GuiItem::getPosition() const {
    if (const auto* parent = dynamic_cast<const GuiItem*>(getParent()))
        return parent->getChildPosition(this);
    return V3D::Vector2(0.0f, 0.0f);
}

GuiResponse GuiItem::handleInput(const UserInputEvent& event) {
    // Returns before the hover child is consulted, so idle events leave the hover as it is.
    if (event.type == UserInputEvent::MOUSE_IDLE)
        return GuiResponse();
    if (hoverChild) {
        // The hover child may be replaced or removed by the calls below.
        const std::shared_ptr<GuiItem> hover = hoverChild;
        if (hover->deferToSiblings()) {
            const GuiResponse r = dispatchToChildren(event);
            if (r.code != 0)
                return r;
        }
        // Fails when the sibling pass changed the hover child; the old one is then no longer asked
        // first.
        if (hoverChild == hover) {
            const GuiResponse r = hover->handleInput(event);
            if (r.code != 0)
                return r;
            if (hoverChild == hover)
                clearHoverChild();
        }
    }
    return dispatchToChildren(event);
}

GuiTarget::Response GuiItem::processInput(const UserInputEvent& event) {
    const GuiResponse r = handleInput(event);
    Response response;
    // Codes 1 and 2 both become handled; the difference between them is lost in this form.
    response.handled = r.code != 0;
    response.target = r.next;
    return response;
}

GuiResponse GuiItem::dispatchToChildren(const UserInputEvent& event) {
    // The count is read again after every child: a child's input may change
    // the list.
    for (std::size_t i = 0; i < numChildren(); ++i) {
        const auto list = getChildren();
        if (!list || i >= list->size())
            break;
        const std::shared_ptr<GuiItem> child = std::dynamic_pointer_cast<GuiItem>((*list)[i]);
        if (!child || child == hoverChild)
            continue;
        const GuiResponse r = child->handleInput(event);
        if (r.code == 0)
            continue;
        // The previous hover child is told of its loss before the new one is stored, so it never
        // sees its successor as the current one.
        clearHoverChild();
        hoverChild = child;
        child->clearHoverChild();
        return r;
    }
    return GuiResponse();
}

V3D::Rect2D GuiItem::getRect() const {
    const V3D::Vector2 p = getPosition();
    const V3D::Vector2 s = getSize();
    return V3D::Rect2D(p.x, p.y, p.x + s.x, p.y + s.y);
}

bool GuiItem::contains(const V3D::Rect2D& rect, const UserInputEvent& event) {
    return rect.contains(V3D::Vector2int16(event.x, event.y));
}

void GuiItem::drawText(Adorn* adorn, const std::string& text, const V3D::Color4& color, const V3D::Color4& outline,
                       int xAlign) const {
    if (text.empty())
        return;
    const V3D::Rect2D r = getRect();
    const float w = r.x1 - r.x0;
    // For an item from x 50 to 250, right-aligned text ends at 230, left-aligned text starts at 70
    // and centred text sits on 150.
    V3D::Vector2 anchor((r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f);
    if (xAlign == GuiDraw::X_RIGHT)
        anchor.x = r.x1 - 0.1f * w;
    else if (xAlign != GuiDraw::X_CENTER)
        anchor.x = r.x0 + 0.1f * w;
    GuiDraw::text(adorn, text, anchor, getFontSize(), color, outline, xAlign, GuiDraw::Y_CENTER);
}

void GuiItem::clearHoverChild() {
    if (!hoverChild)
        return;
    // The member is emptied before the callback, so onLoseHover finds no hover child set, and the
    // local pointer keeps the old item alive until the callback returns.
    const std::shared_ptr<GuiItem> old = std::move(hoverChild);
    hoverChild.reset();
    old->onLoseHover();
}

bool GuiItem::askAddChild(const Instance* child) const { return dynamic_cast<const GuiItem*>(child) != nullptr; }

void GuiItem::onDescendantRemoving(const std::shared_ptr<Instance>& descendant) {
    // A removed item must not stay the hover child, or it would still be offered events first and
    // be kept alive by the pointer.
    if (hoverChild && descendant.get() == hoverChild.get())
        clearHoverChild();
    Instance::onDescendantRemoving(descendant);
}

}  // namespace VNT
