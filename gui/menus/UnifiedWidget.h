// A menu entry that opens a submenu of its children beside itself. A click
// on the closed entry opens it (press: state 2, release: 3), a second click
// closes it; a click on a submenu entry closes the menu and is reported
// upwards with code 2 so that enclosing menus close too.
#pragma once

#include "gui/items/GuiItem.h"

namespace VNT {

class UnifiedWidget : public GuiItem {
public:
    // 0 closed, 1 closed with the cursor over it, 2 open while the button
    // that opened it is held, 3 open.
    enum State { CLOSED = 0, CLOSED_HOVER = 1, OPEN_HELD = 2, OPEN = 3 };

    UnifiedWidget();

    void onLoseHover() override { state = CLOSED; }
    bool deferToSiblings() const override { return true; }
    V3D::Vector2 getChildPosition(const GuiItem* child) const override;
    int getFontSize() const override { return 10; }
    void render2d(Adorn* adorn) override;
    GuiResponse handleInput(const UserInputEvent& event) override;

    virtual void onStateChanged() {}
    // Where the first submenu entry lies: beside the entry, centred on it in
    // steps of the entry height, kept on the screen.
    virtual V3D::Vector2 getSubmenuOrigin() const;
    virtual V3D::Vector2 getSubmenuStep() const { return V3D::Vector2(0.0f, 28.0f); }
    virtual void drawFace(Adorn* adorn);

    void setState(int value);
    int getState() const { return state; }
    bool isOpen() const { return state == OPEN_HELD || state == OPEN; }

private:
    int state = CLOSED;
};

}  // namespace VNT
