/*
 * Runs the push-button state machine that the other widgets build on. Mouse events move the state
 * between normal, hover and the two pressed states and call the press, release and click hooks on
 * the way; drawing reads the same state.
 */
#include "gui/widgets/Widget.h"

#include "gui/items/GuiDraw.h"
#include "gui/items/GuiScreen.h"
#include "world/interfaces/UserInputEvent.h"

namespace VNT {

Widget::Widget() { size = V3D::Vector2(100.0f, 24.0f); }

GuiResponse Widget::handleInput(const UserInputEvent& event) {
    GuiResponse r;
    if (!isEnabled() || !event.isMouseEvent())
        return r;
    const bool inside = contains(getRect(), event);
    const int kind = event.type;
    switch (state) {
    case NORMAL:
    case HOVER:
        if (!inside) {
            state = NORMAL;
            return r;
        }
        // A button-up whose press began elsewhere also lands in this branch, and clicks nothing.
        if (kind == UserInputEvent::LEFT_BUTTON_DOWN) {
            state = PRESSED;
            onButtonDown(event);
        } else if (kind == UserInputEvent::MOUSE_MOVE) {
            state = HOVER;
        }
        r.code = 1;
        return r;
    case PRESSED:
    case PRESSED_OUTSIDE: {
        const bool pressed = state == PRESSED;
        if (kind == UserInputEvent::LEFT_BUTTON_DOWN) {
            r.code = 1;
        } else if (kind == UserInputEvent::LEFT_BUTTON_UP) {
            // Reset before the hooks run, so they already see NORMAL.
            state = NORMAL;
            onButtonUp(event);
            // A release inside clicks even from PRESSED_OUTSIDE, when no move event has reported
            // the cursor's return; code 2 is kept for a release from PRESSED.
            if (inside) {
                onClick(event);
                r.code = pressed ? 2 : 1;
            }
        } else if (kind == UserInputEvent::MOUSE_MOVE) {
            // Dragging off either drops the press (NORMAL) or, by default, keeps it as
            // PRESSED_OUTSIDE, so that dragging back resumes it.
            if (pressed)
                state = inside ? PRESSED : (releasesOnDragOff(event) ? NORMAL : PRESSED_OUTSIDE);
            else
                state = inside ? PRESSED : PRESSED_OUTSIDE;
            r.code = 1;
        }
        return r;
    }
    default: return r;
    }
}

void Widget::drawPlain(Adorn* adorn) {
    if (state == HOVER || state == PRESSED_OUTSIDE)
        GuiDraw::rect(adorn, getRect(), GuiColors::lightGrey());
    else if (state == PRESSED)
        GuiDraw::rect(adorn, getRect(), V3D::Color4(1.0f, 1.0f, 0.0f, 1.0f));
    const V3D::Color4 color = isEnabled() ? getTextColor() : GuiColors::disabledText();
    drawText(adorn, getTitle(), color, V3D::Color4(0.5f, 0.5f, 0.5f, 0.25f), GuiDraw::X_LEFT);
}

void Widget::render2d(Adorn* adorn) {
    if (isVisible())
        drawPlain(adorn);
}

}  // namespace VNT
