/*
 * Releases the capture on button up and answers itself, so it stays active.
 */
#include "editing/tools/NullTool.h"

namespace VNT {

MouseCommand* NullTool::onMouseUp(const UserInputEvent& event) {
    releaseCapture();
    return this;
}

MouseCommand* NullTool::clone() const { return new NullTool(getWorkspace()); }

}  // namespace VNT
