/*
 * Tracks whether the scene's copy of the Lighting state is current, and makes that copy. The
 * signal handler only clears flags and copies nothing itself. copySceneLighting does the copying
 * but leaves the flags alone, so marking them valid again is up to the derived view. Connecting
 * and copying both go through lighting(), which creates the service when the data model has none.
 */
#include "Rendering/core/ViewCore.h"

#include "core/KeepDirtyFlag.h"
#include "core/ServiceProvider.h"
#include "core/reflection/SignalDescriptor.h"
#include "world/camera/Camera.h"
#include "world/lighting/Lighting.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

namespace VNT::ViewNew {

ViewCore::ViewCore(const std::shared_ptr<DataModel>& dataModel, RenderBase::RenderSceneBase& scene)
    : dataModel_(dataModel), scene_(scene) {}

ViewCore::~ViewCore() { disconnectLighting(); }

void ViewCore::connectLighting() {
    // The handler captures this, so the connection must not outlive the view.
    lightingConnection_ = Lighting::lightingChangedSignal().connect(&lighting(), [this](bool skyboxChanged) {
        lightingValid_ = false;
        if (skyboxChanged)
            skyBoxChanged();
    });
}

void ViewCore::disconnectLighting() { lightingConnection_.disconnect(); }

void ViewCore::setQuality(float shading, float detail, bool shadows, float reserved) {
    scene_.setQuality(shading, detail, shadows, reserved);
}

Workspace* ViewCore::getWorkspace() const { return dataModel_->getWorkspace(); }

Lighting& ViewCore::lighting() const {
    if (Lighting* found = dataModel_->find<Lighting>())
        return *found;
    // A place without lighting is drawn with the default one, made here:
    // drawing it is no edit.
    KeepDirtyFlag unchanged(dataModel_.get());
    // The guard above lives until the new service has been obtained, so it covers the whole
    // creation.
    return *ServiceProvider::create<Lighting>(dataModel_.get());
}

V3D::GCamera ViewCore::renderCamera() const {
    V3D::GCamera camera;
    // The cast gives null both for no camera and for one that is not a Camera; either way the
    // default camera is returned.
    if (auto* owner = dynamic_cast<Camera*>(getWorkspace()->getCamera()))
        camera = owner->getRenderCamera();
    return camera;
}

void ViewCore::copySceneLighting(const V3D::SkyRef& sky) {
    Lighting& service = lighting();
    scene_.updateLighting(sky, service.getSkyParameters(), service.topAmbient, service.bottomAmbient);
    scene_.clearColor = service.clearColor;
    ++lightingCopies_;
}

}  // namespace VNT::ViewNew
