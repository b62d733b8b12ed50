// A GUI item that acts as a push button: it lights up under the cursor,
// shows a pressed state while the left button is held over it, and reports
// a click when the button is pressed and released over it.
#pragma once

#include "gui/items/GuiItem.h"

namespace VNT {

class Widget : public GuiItem {
public:
    // 0 normal, 1 the cursor is over it, 2 pressed with the cursor over it,
    // 3 pressed with the cursor outside.
    enum State { NORMAL = 0, HOVER = 1, PRESSED = 2, PRESSED_OUTSIDE = 3 };

    Widget();

    void onLoseHover() override { state = NORMAL; }
    int getFontSize() const override { return 12; }
    void render2d(Adorn* adorn) override;
    GuiResponse handleInput(const UserInputEvent& event) override;

    virtual void onClick(const UserInputEvent& event) {}
    virtual bool releasesOnDragOff(const UserInputEvent& event) const { return false; }
    virtual void onButtonDown(const UserInputEvent& event) {}
    virtual void onButtonUp(const UserInputEvent& event) {}
    virtual V3D::Color4 getTextColor() const { return V3D::Color4(1.0f, 1.0f, 1.0f, 1.0f); }
    virtual bool isEnabled() const { return isVisible(); }

    int getState() const { return state; }

protected:
    // The plain face: a highlight for hover and press, and the title.
    void drawPlain(Adorn* adorn);

    int state = NORMAL;
};

}  // namespace VNT
