// The adornments of one frame, drawn right after the view has drawn the
// world: the 3D adornment pass of the data model (selection boxes, tool
// figures, joints) in the world's camera, then, when the window shows its
// overlay, the 2D pass (GUI, tool panels, messages, cursor) in the
// device's 2D mode, pixels with y downwards.
#pragma once

namespace V3D {
class RenderDevice;
}

namespace VNT {

class Adorn;
class DataModel;
class Evaluator;

namespace ViewNew {

// The data model's lock is held. The metrics answer the 2D pass's
// statistics texts; without them the 2D pass draws nothing.
void renderAdornments(V3D::RenderDevice& device, DataModel& dataModel, Adorn& adorn, Evaluator* metrics, bool overlay);

}  // namespace ViewNew
}  // namespace VNT
