/*
 * Runs a menu entry as a four-state machine driven by mouse events. handleInput tests the entry's
 * own rectangle first; only an open entry with the cursor outside it passes the event to the
 * submenu through GuiItem::handleInput. The state in turn decides whether render2d draws the
 * children, which getChildPosition stacks from getSubmenuOrigin. Code 1 tells the caller that the
 * event was used, while code 2 travels up through the open menus and closes each.
 */
#include "gui/menus/UnifiedWidget.h"

#include "gui/items/GuiDraw.h"
#include "gui/items/GuiScreen.h"
#include "world/interfaces/UserInputEvent.h"

#include <algorithm>

namespace VNT {

UnifiedWidget::UnifiedWidget() { size = V3D::Vector2(140.0f, 24.0f); }

// onStateChanged runs after the new state is stored, and only on a real change. onLoseHover writes
// the state directly and does not trigger it.
void UnifiedWidget::setState(int value) {
    if (value == state)
        return;
    state = value;
    onStateChanged();
}

V3D::Vector2 UnifiedWidget::getSubmenuOrigin() const {
    const V3D::Vector2 p = getPosition();
    const V3D::Vector2 s = getSize();
    const float x = p.x + s.x + 4.0f;
    // The height of one row, with 4 pixels of gap: 28 for the default entry, which matches the
    // default submenu step.
    const int h = static_cast<int>(s.y) + 4;
    if (h <= 0)
        return V3D::Vector2(x, 20.0f);
    const int t = static_cast<int>(numChildren()) / 2;
    const int m = (static_cast<int>(p.y) - 20) / h;
    const int o = (static_cast<int>(GuiScreen::height) - 120) / h - t;
    // m is the entry's own row, t keeps the list from starting above 20, and o holds it up from
    // the bottom. With y 300, h 28, six children and a screen 600 high, t is 3, m 10 and o 14, so
    // v is 10 and the list starts at 20 + 28 * 7 = 216.
    const int v = std::min(std::max(m, t), o);
    return V3D::Vector2(x, static_cast<float>(20 + h * (v - t)));
}

V3D::Vector2 UnifiedWidget::getChildPosition(const GuiItem* child) const {
    V3D::Vector2 p = getSubmenuOrigin();
    const V3D::Vector2 step = getSubmenuStep();
    if (auto list = getChildren())
        for (const auto& c : *list) {
            const auto* item = dynamic_cast<const GuiItem*>(c.get());
            if (!item)
                continue;
            if (item == child)
                break;
            p = p + step;
        }
    return p;
}

void UnifiedWidget::drawFace(Adorn* adorn) {
    const V3D::Rect2D r = getRect();
    GuiDraw::rect(adorn, r, state != CLOSED ? GuiColors::lightGrey() : V3D::Color4(1.0f, 1.0f, 1.0f, 1.0f));
    GuiDraw::outline(adorn, r, 1.0f, V3D::Color4(0.0f, 0.0f, 0.0f, 1.0f));
    drawText(adorn, getName(), V3D::Color4(0.0f, 0.0f, 0.0f, 1.0f), V3D::Color4(0.0f, 0.0f, 0.0f, 0.0f),
             GuiDraw::X_CENTER);
}

void UnifiedWidget::render2d(Adorn* adorn) {
    if (!isVisible())
        return;
    drawFace(adorn);
    if (!isOpen())
        return;
    if (auto list = getChildren())
        for (const auto& child : *list)
            if (auto* item = dynamic_cast<GuiItem*>(child.get()))
                item->render2d(adorn);
}

GuiResponse UnifiedWidget::handleInput(const UserInputEvent& event) {
    GuiResponse r;
    if (!isVisible() || !event.isMouseEvent())
        return r;
    const bool inside = contains(getRect(), event);
    const int kind = event.type;
    if (state == CLOSED || state == CLOSED_HOVER) {
        // A closed entry shows no submenu, so none of its children may stay hovered.
        clearHoverChild();
        if (!inside) {
            setState(CLOSED);
            return r;
        }
        if (state == CLOSED) {
            // A release opens the entry as well, for a button pressed elsewhere and let go here.
            if (kind == UserInputEvent::LEFT_BUTTON_DOWN || kind == UserInputEvent::LEFT_BUTTON_UP) {
                setState(OPEN_HELD);
                r.code = 1;
            } else if (kind == UserInputEvent::MOUSE_MOVE) {
                setState(CLOSED_HOVER);
                r.code = 1;
            }
            return r;
        }
        if (kind == UserInputEvent::LEFT_BUTTON_DOWN)
            setState(OPEN_HELD);
        else if (kind == UserInputEvent::LEFT_BUTTON_UP)
            setState(OPEN);
        r.code = 1;
        return r;
    }
    if (state != OPEN_HELD && state != OPEN)
        return r;
    if (inside) {
        clearHoverChild();
        // Only releases switch an open entry: the one ending the first click turns 2 into 3, and
        // the one ending the second turns 3 into 1, as the cursor is still over it.
        if (kind == UserInputEvent::LEFT_BUTTON_UP) {
            state = state == OPEN ? CLOSED_HOVER : OPEN;
            onStateChanged();
        }
        r.code = 1;
        return r;
    }
    // Outside the entry: the submenu's turn.
    switch (kind) {
    case UserInputEvent::LEFT_BUTTON_DOWN:
    case UserInputEvent::LEFT_BUTTON_UP: {
        const GuiResponse inner = GuiItem::handleInput(event);
        // The submenu used the click without finishing, as when a nested entry opens, so this menu
        // stays open. With other codes, including 0 for a click beside the menu, it closes.
        if (inner.code == 1)
            return inner;
        if (inner.code == 2)
            clearHoverChild();
        setState(CLOSED);
        r.code = inner.code;
        r.next = inner.next;
        return r;
    }
    case UserInputEvent::MOUSE_MOVE: {
        auto* before = dynamic_cast<UnifiedWidget*>(getHoverChild());
        // Read before the event is passed on, because losing the hover resets an entry to CLOSED.
        const int remembered = before ? before->getState() : 0;
        GuiItem::handleInput(event);
        auto* after = dynamic_cast<UnifiedWidget*>(getHoverChild());
        // Moving from one submenu entry to another hands the state over, so if a nested menu was
        // open, the neighbour's opens without a click.
        if (before && after && after != before)
            after->setState(remembered);
        r.code = 1;
        return r;
    }
    default: return r;
    }
}

}  // namespace VNT
