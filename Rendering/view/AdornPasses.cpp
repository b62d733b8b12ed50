#include "Rendering/view/AdornPasses.h"

#include "world/model/DataModel.h"

#include "GLV3D/RenderDevice.h"

namespace VNT::ViewNew {

void renderAdornments(V3D::RenderDevice& device, DataModel& dataModel, Adorn& adorn, Evaluator* metrics, bool overlay) {
    dataModel.renderPass3dAdorn(&adorn);
    if (!overlay)
        return;
    device.push2D();
    // The state comes back even when a renderable throws.
    struct Pop {
        V3D::RenderDevice& device;
        ~Pop() { device.popState(); }
    } pop{device};
    dataModel.renderPass2d(&adorn, metrics);
}

}  // namespace VNT::ViewNew
