/*
 * Draws a workspace through OpenGL. Part proxies feed the scene manager through view_, and the
 * manager works on the scene's chunks. Each render() call refreshes the sky and lighting if
 * needed, gives the manager its time budget, then draws with the workspace's camera. A lighting
 * signal only marks state as stale; the rebuilding waits for updateSky(), which has a device.
 */
#include "Rendering/view/ViewV3D.h"

#include "Rendering/builders/MeshSwitches.h"
#include "Rendering/shapes/MeshCaches.h"
#include "Rendering/view/SkyObject.h"

#include "core/ServiceProvider.h"
#include "core/StandardOut.h"
#include "core/reflection/SignalDescriptor.h"
#include "world/camera/Camera.h"
#include "world/lighting/Lighting.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

#include "V3D/GCamera.h"

#include <exception>

namespace VNT::ViewNew {

// The manager is built on scene_.chunks, so scene_ must be declared before it.
ViewV3D::ViewV3D(const std::shared_ptr<DataModel>& dataModel, int aggregateSize)
    : dataModel_(dataModel),
      textures_(kTextureBudget),
      manager_(scene_.chunks, aggregateSize),
      view_(manager_, factory_, &textures_),
      skyMaker_(createSkyObject) {
    scene_.setQuality(0, 0, false, 0);
    view_.textureScale = partTextureScale();
    Lighting& service = lighting();
    lightingConnection_ = Lighting::lightingChangedSignal().connect(
        &service, [this](bool skyboxChanged) { onLightingChanged(skyboxChanged); });
    // The walk of the present descendants, then the signal for later ones.
    chunks_ = std::make_unique<RenderBase::WorkspaceChunks>(getWorkspace(), view_);
}

ViewV3D::~ViewV3D() {
    // Disconnected first, because the callback captures this view and writes to its members.
    lightingConnection_.disconnect();
    chunks_.reset();
    manager_.clear();
    // The stores are shared by the whole process; meshes that another holder still references stay
    // alive.
    clearAllMeshCaches();
    sky_.reset();
}

Lighting& ViewV3D::lighting() const { return *ServiceProvider::create<Lighting>(dataModel_.get()); }

Workspace* ViewV3D::getWorkspace() const { return dataModel_->getWorkspace(); }

void ViewV3D::setQuality(float shading, float detail, bool shadows, float reserved) {
    scene_.setQuality(shading, detail, shadows, reserved);
}

void ViewV3D::onLightingChanged(bool skyboxChanged) {
    lightingValid_ = false;
    // Other lighting changes keep the sky object, so the next updateSky() only copies the values.
    if (skyboxChanged)
        sky_.reset();
}

void ViewV3D::copyLighting(Lighting& service, const V3D::SkyRef& sky) {
    scene_.updateLighting(sky, service.getSkyParameters(), service.topAmbient, service.bottomAmbient);
    scene_.clearColor = service.clearColor;
    ++lightingCopies_;
}

void ViewV3D::updateLighting() {
    Lighting& service = lighting();
    // No device is passed in here, so the scene gets the new values with a null sky.
    scene_.updateLighting(nullptr, service.getSkyParameters(), service.topAmbient, service.bottomAmbient);
    sky_.reset();
    scene_.clearColor = service.clearColor;
    ++lightingCopies_;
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
            // A failed load leaves the sky null, and the frame goes on without it.
            sky_.reset();
            StandardOut::singleton()->print(MessageType::Error, "Failed to load sky box. %s", e.what());
        } catch (...) {
            sky_.reset();
            StandardOut::singleton()->print(MessageType::Error, "Failed to load sky box");
        }
    }
    copyLighting(service, sky_);
    // Set even after a failed load, so the error is not printed again each frame; the next
    // lighting signal allows another try.
    lightingValid_ = true;
}

void ViewV3D::render(V3D::RenderDevice& device) {
    updateSky(&device);
    manager_.update(kUpdateBudget);
    V3D::GCamera camera;
    // Without a camera of this type, the default-constructed one is used.
    if (auto* owner = dynamic_cast<Camera*>(getWorkspace()->getCamera()))
        camera = owner->getRenderCamera();
    scene_.render(device, camera);
}

}  // namespace VNT::ViewNew
