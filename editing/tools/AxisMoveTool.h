// The axis-move tool: six handles around the selection's extents; dragging
// one slides the selection along that world axis on the axis-move grid
// (whole studs sideways, plates vertically) without overlapping anything,
// one undo step "AxisMove" per drag. Elsewhere it behaves as the arrow.
#pragma once

#include "V3D/NormalId.h"
#include "V3D/Ray.h"
#include "V3D/Vector3.h"
#include "editing/PartGroupMover.h"
#include "editing/tools/ArrowTool.h"

#include <cstdint>
#include <memory>
#include <string>

namespace VNT {

class AxisMoveTool : public ArrowTool {
public:
    using ArrowTool::ArrowTool;

    std::string getName() const override { return "AxisMove"; }
    std::string getCursorName() const override { return cursorName; }
    MouseCommand* clone() const override { return new AxisMoveTool(getWorkspace()); }
    MouseCommand* onMouseDown(const UserInputEvent& event) override;
    void onMouseMove(const UserInputEvent& event) override;
    void onMouseHover(const UserInputEvent& event) override { onMouseMove(event); }
    void onMouseDrag(const UserInputEvent& event) override;
    MouseCommand* onMouseUp(const UserInputEvent& event) override;
    // The six handles around the selection: arrows in 3D, squares in 2D.
    void render2d(Adorn* adorn) override;
    void render3dAdorn(Adorn* adorn) override;

    // The first handle, in the order Right, Top, Back, Left, Bottom, Front,
    // that the mouse ray meets.
    bool hitHandle(const UserInputEvent& event, V3D::Vector3& handle, NormalId& face) const;

private:
    std::unique_ptr<PartGroupMover> mover;
    std::string cursorName = "ArrowCursor";
    bool moving = false;
    std::int16_t downX = 0;
    std::int16_t downY = 0;
    V3D::Ray axis;
    V3D::Vector3 lastPoint;
};

}  // namespace VNT
