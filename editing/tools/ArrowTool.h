// The studio's default tool: a click selects the object under the pointer
// (shift or control toggles it), a press on an object starts a drag, a press
// on empty space (or on a locked part) starts a box selection.
#pragma once

#include "world/model/MouseCommand.h"

namespace VNT {

// Shared with the tools that also offer dragging: remembers whether the
// pointer rests on a part that may be dragged and shows it in the cursor.
class ArrowToolBase : public MouseCommand {
public:
    using MouseCommand::MouseCommand;
    std::string getCursorName() const override { return overDraggable ? "DragCursor" : "ArrowCursor"; }

protected:
    bool overDraggable = false;
};

class ArrowTool : public ArrowToolBase {
public:
    using ArrowToolBase::ArrowToolBase;

    std::string getName() const override { return "Arrow"; }
    MouseCommand* onMouseDown(const UserInputEvent& event) override;
    void onMouseMove(const UserInputEvent& event) override;
    void onMouseHover(const UserInputEvent& event) override { onMouseMove(event); }
    MouseCommand* clone() const override { return new ArrowTool(getWorkspace()); }

    bool isOverDraggable() const { return overDraggable; }
};

}  // namespace VNT
