#include "Rendering/view/ViewV3D.h"

#include "Rendering/builders/MeshSwitches.h"
#include "Rendering/view/SkyObject.h"

#include "core/StandardOut.h"
#include "world/lighting/Lighting.h"

#include "V3D/GCamera.h"

#include <exception>

namespace VNT::ViewNew {

ViewV3D::ViewV3D(const std::shared_ptr<DataModel>& dataModel, int aggregateSize)
    : ViewCore(dataModel, scene_),
      manager_(scene_.chunks, aggregateSize),
      feed_(manager_, factory_, kTextureBudget),
      skyMaker_(createSkyObject) {
    scene_.setQuality(0, 0, false, 0);
    feed_.view().textureScale = partTextureScale();
    connectLighting();
    feed_.start(getWorkspace());
}

ViewV3D::~ViewV3D() {
    disconnectLighting();
    feed_.stop();
    sky_.reset();
}

void ViewV3D::updateLighting() {
    copySceneLighting(nullptr);
    sky_.reset();
}

void ViewV3D::updateSky(V3D::RenderDevice* device) {
    if (lightingValid_)
        return;
    Lighting& service = lighting();
    if (!service.skyBoxShown) {
        sky_.reset();
    } else if (!sky_) {
        try {
            sky_ = skyMaker_(device, buildSkyBox(service.getSky()));
        } catch (const std::exception& e) {
            sky_.reset();
            StandardOut::singleton()->print(MessageType::Error, "Failed to load sky box. %s", e.what());
        } catch (...) {
            sky_.reset();
            StandardOut::singleton()->print(MessageType::Error, "Failed to load sky box");
        }
    }
    copySceneLighting(sky_);
    lightingValid_ = true;
}

void ViewV3D::render(V3D::RenderDevice& device) {
    updateSky(&device);
    manager_.update(kUpdateBudget);
    scene_.render(device, renderCamera());
}

}  // namespace VNT::ViewNew
