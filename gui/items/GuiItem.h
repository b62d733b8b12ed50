// The base of every piece of the in-game GUI: an instance with a size, a
// place given by its parent, 2D drawing and input. Input goes down the tree:
// the child that took the last event (the hover child) gets the next one
// first, then the children in list order, so earlier children win input
// although later ones are drawn over them.
#pragma once

#include "core/Creatable.h"
#include "core/Instance.h"
#include "world/interfaces/GuiTarget.h"
#include "world/interfaces/IRenderable.h"

#include "V3D/Color4.h"
#include "V3D/Rect2D.h"
#include "V3D/Vector2.h"

#include <memory>
#include <string>

namespace VNT {

struct UserInputEvent;

// The answer of a GUI item to an event. Code 0: not taken; 1: taken; 2:
// taken, and a button click completed (open menus close on it). next is
// the target that gets the following event before anyone else.
struct GuiResponse {
    int code = 0;
    GuiTarget* next = nullptr;
};

class GuiItem : public NonFactoryProduct<Instance, nullptr>, public GuiTarget, public IRenderable {
public:
    GuiItem();
    ~GuiItem() override;

    // Told when the item stops being its parent's hover child.
    virtual void onLoseHover() {}
    // A hover child that defers lets its siblings try an event first.
    virtual bool deferToSiblings() const { return false; }
    // The top-left corner: the parent GUI item places its children; (0, 0)
    // under anything else.
    virtual V3D::Vector2 getPosition() const;
    virtual V3D::Vector2 getChildPosition(const GuiItem* child) const { return V3D::Vector2(0.0f, 0.0f); }
    virtual int getFontSize() const { return 14; }
    virtual bool isVisible() const { return true; }
    virtual std::string getTitle() const { return getName(); }
    virtual V3D::Vector2 getSize() const { return size; }
    void render2d(Adorn* adorn) override {}

    // The GUI's own input operation: offers the event to the hover child,
    // then to the children. Idle events are declined at once.
    virtual GuiResponse handleInput(const UserInputEvent& event);
    // The same answer in the form the data model reads.
    Response processInput(const UserInputEvent& event) override;

    // Offers the event to the children that are GUI items, in child order,
    // skipping the hover child; the first that takes it becomes the hover
    // child.
    GuiResponse dispatchToChildren(const UserInputEvent& event);

    // From the position to the position plus the size; both edges count as
    // inside.
    V3D::Rect2D getRect() const;
    static bool contains(const V3D::Rect2D& rect, const UserInputEvent& event);
    // Text inside the item: xAlign 0 ends a tenth of the width in from the
    // right edge, 1 starts a tenth in from the left edge, 2 is centred.
    void drawText(Adorn* adorn, const std::string& text, const V3D::Color4& color, const V3D::Color4& outline,
                  int xAlign) const;

    void setSize(const V3D::Vector2& value) { size = value; }
    GuiItem* getHoverChild() const { return hoverChild.get(); }
    // Tells the hover child it lost the hover and forgets it.
    void clearHoverChild();

    bool askAddChild(const Instance* child) const override;
    // The GUI is made by the program, never saved.
    SavedForm savedForm() const override { return SavedForm::Nothing; }
    void onDescendantRemoving(const std::shared_ptr<Instance>& descendant) override;

protected:
    V3D::Vector2 size;

private:
    std::shared_ptr<GuiItem> hoverChild;
};

}  // namespace VNT
