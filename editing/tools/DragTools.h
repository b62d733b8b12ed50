// The transient commands that carry out a drag with the mouse: the part drag
// tool when exactly one part is dragged, the group drag tool for a model or
// a set of parts. Both begin moving only after the pointer has travelled
// more than 4 pixels, turn the parts with R and T, and record one waypoint
// named after themselves when the button is released.
#pragma once

#include "editing/PartGroupMover.h"
#include "editing/tools/PartDragger.h"
#include "V3D/Vector3.h"
#include "world/model/MouseCommand.h"

#include <memory>
#include <vector>

namespace VNT {

// The pointer must travel further than this many pixels to start a drag.
constexpr float kDragThreshold = 4.0f;

class PartDragTool : public MouseCommand {
public:
    PartDragTool(const std::shared_ptr<PartInstance>& part, const V3D::Vector3& grabPoint, Workspace* workspace,
                 const std::shared_ptr<Instance>& clicked);

    std::string getName() const override { return "PartDragTool"; }
    MouseCommand* onMouseDown(const UserInputEvent& event) override;
    void onMouseDrag(const UserInputEvent& event) override;
    void onMouseDelta(const UserInputEvent& event) override;
    void onMouseMove(const UserInputEvent& event) override;
    MouseCommand* onKeyDown(const UserInputEvent& event) override;
    MouseCommand* onMouseUp(const UserInputEvent& event) override;
    std::string getCursorName() const override { return dragging ? "GrabRotateCursor" : "DragCursor"; }

    bool shouldRender3dAdorn() override { return true; }
    void render3dAdorn(Adorn* adorn) override;

    bool isDragging() const { return dragging; }

private:
    PartDragger dragger;
    PartGroupMover mover;
    std::weak_ptr<PartInstance> part;
    std::shared_ptr<Instance> clicked;
    float downX = 0.0f;
    float downY = 0.0f;
    bool dragging = false;
    V3D::Vector3 grabPoint;
};

class GroupDragTool : public MouseCommand {
public:
    GroupDragTool(const std::shared_ptr<PartInstance>& picked, const V3D::Vector3& hitPoint,
                  const std::vector<std::weak_ptr<PartInstance>>& parts, Workspace* workspace);

    std::string getName() const override { return "GroupDragTool"; }
    MouseCommand* onMouseDown(const UserInputEvent& event) override;
    void onMouseDrag(const UserInputEvent& event) override;
    void onMouseMove(const UserInputEvent& event) override;
    MouseCommand* onKeyDown(const UserInputEvent& event) override;
    MouseCommand* onMouseUp(const UserInputEvent& event) override;
    std::string getCursorName() const override { return dragging ? "GrabRotateCursor" : "DragCursor"; }

    bool isDragging() const { return dragging; }

private:
    PartGroupMover mover;
    float downX = 0.0f;
    float downY = 0.0f;
    bool dragging = false;
    V3D::Vector3 lastPoint;
};

// Makes the part drag tool when the instances hold exactly one part, else
// the group drag tool, hands it the button-down event and answers it.
MouseCommand* createDragTool(const std::shared_ptr<PartInstance>& picked, const V3D::Vector3& hitPoint,
                             const std::vector<Instance*>& instances, const UserInputEvent& event, Workspace* workspace,
                             const std::shared_ptr<Instance>& clicked);

}  // namespace VNT
