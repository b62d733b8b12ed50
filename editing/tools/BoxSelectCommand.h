// The rubber-band selection: from the press on empty space to the release,
// the selection follows the objects whose positions project into the box
// (only unlocked direct children of the workspace). With shift held at the
// press the box toggles what it sweeps over; without, the selection starts
// empty and ends as what lies in the final box.
#pragma once

#include "editing/LazyService.h"
#include "editing/Selection.h"
#include "world/model/MouseCommand.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace VNT {

class BoxSelectCommand : public MouseCommand {
public:
    explicit BoxSelectCommand(Workspace* workspace);

    std::string getName() const override { return "BoxSelect"; }
    MouseCommand* onMouseDown(const UserInputEvent& event) override;
    void onMouseDrag(const UserInputEvent& event) override;
    void render2d(Adorn* adorn) override;

private:
    using Members = std::vector<std::weak_ptr<Instance>>;
    // The workspace's children inside the rectangle of start and current, in
    // child order.
    Members collectInBox(const UserInputEvent& event) const;

    LazyService<Selection> selection;
    bool extend = false;
    std::int16_t startX = 0;
    std::int16_t startY = 0;
    std::int16_t currentX = 0;
    std::int16_t currentY = 0;
    // What lay in the box at the last drag, in the workspace's child order
    // (a stable order: the selection changes never depend on where the
    // instances lie in memory).
    Members inBox;
};

}  // namespace VNT
