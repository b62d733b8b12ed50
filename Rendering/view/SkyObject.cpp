#include "Rendering/view/SkyObject.h"

namespace VNT::ViewNew {

V3D::SkyRef createSkyObject(V3D::RenderDevice* device, const SkyBox& box) {
    V3D::SkyRef sky;
    if (box.plain || (box.faces.size() != 6 && box.pattern.empty())) {
        const V3D::TextureRef faces[6];
        sky = std::make_shared<V3D::Sky>(device, faces, nullptr, box.celestialBodiesShown, V3D::Sky::Celestial(), "");
    } else if (!box.faces.empty()) {
        const std::string names[6] = {box.faces[0], box.faces[1], box.faces[2],
                                      box.faces[3], box.faces[4], box.faces[5]};
        sky = V3D::Sky::create(device, box.directory, names, box.celestialBodiesShown, box.quality,
                               box.scaleDownFactor);
    } else {
        sky = V3D::Sky::create(device, box.directory, box.pattern, box.celestialBodiesShown, box.quality,
                               box.scaleDownFactor);
    }
    if (sky && box.starCount >= 0)
        sky->setNumStars(box.starCount);
    return sky;
}

}  // namespace VNT::ViewNew
