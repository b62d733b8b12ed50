// The resize tool: six handles around every selected part, one 3 studs in
// front of each face; dragging a handle grows or shrinks the part on that
// face in whole steps, one undo step "Resize" per drag. A press off the
// handles does what the arrow does.
#pragma once

#include "V3D/NormalId.h"
#include "V3D/Ray.h"
#include "V3D/Vector3.h"
#include "editing/tools/ArrowTool.h"

#include <memory>
#include <string>

namespace VNT {

class ResizeTool : public ArrowTool {
public:
    using ArrowTool::ArrowTool;

    std::string getName() const override { return "Resize"; }
    std::string getCursorName() const override;
    MouseCommand* onMouseDown(const UserInputEvent& event) override;
    void onMouseHover(const UserInputEvent& event) override;
    void onMouseDrag(const UserInputEvent& event) override;
    MouseCommand* onMouseUp(const UserInputEvent& event) override;
    MouseCommand* clone() const override { return new ResizeTool(getWorkspace()); }
    // The six handles of every selected part: spheres in 3D, squares in 2D.
    void render2d(Adorn* adorn) override;
    void render3dAdorn(Adorn* adorn) override;

    // Where the handle of the face lies, in world space.
    static V3D::Vector3 handlePositionOf(const PartInstance& part, NormalId face);
    // Whether the unit ray meets the handle's sphere, sized by its distance
    // from the ray's origin as the handles are drawn.
    static bool rayMeetsHandle(const V3D::Ray& ray, const V3D::Vector3& handle);

    int getStepsDone() const { return stepsDone; }

private:
    bool hitHandle(const UserInputEvent& event);
    void resizeBy(int steps);

    std::weak_ptr<PartInstance> handlePart;
    bool overHandle = false;
    NormalId handleFace = FaceNone;
    V3D::Vector3 handlePosition;
    int stepsDone = 0;
};

}  // namespace VNT
