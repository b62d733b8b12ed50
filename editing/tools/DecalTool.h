// Carries a freshly inserted decal across the faces under the pointer: it
// holds the capture from the start, sticks the decal to the unlocked face
// under the pointer (or takes it out of the world off every part), drops it
// where it is when the button goes up, recording the undo step "DecalTool",
// and removes it on delete or escape.
#pragma once

#include "editing/tools/SurfaceTools.h"

#include <memory>

namespace VNT {

class DecalTool : public SurfaceTool {
public:
    DecalTool(Workspace* workspace, const std::shared_ptr<Instance>& decal);

    std::string getName() const override { return "DecalTool"; }
    std::string getCursorName() const override { return "ArrowCursorDecalDrag"; }

    void onMouseDrag(const UserInputEvent& event) override;
    MouseCommand* onKeyDown(const UserInputEvent& event) override;
    MouseCommand* onMouseUp(const UserInputEvent& event) override;
    // Carrying changes the decal, not a face.
    void applyToSurface(Surface*) override {}

private:
    std::shared_ptr<Instance> decal;
};

}  // namespace VNT
