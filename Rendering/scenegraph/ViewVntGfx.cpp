#include "Rendering/scenegraph/ViewVntGfx.h"

#include "Rendering/scenegraph/EngineDriver.h"
#include "Rendering/scenegraph/MeshGeometry.h"
#include "Rendering/scenegraph/VisualEngine.h"
#include "Rendering/shapes/MeshCaches.h"

#include "core/ServiceProvider.h"
#include "core/StandardOut.h"
#include "core/content/ContentProvider.h"
#include "core/reflection/SignalDescriptor.h"
#include "world/camera/Camera.h"
#include "world/lighting/Lighting.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

#include "V3D/GCamera.h"

#include <stdexcept>

namespace VNT::ViewNew {

namespace {

const Reflection::TSignalDesc<bool>& lightingChangedSignal()
{
    auto it = Lighting::classDescriptor().signals.findDescriptor("LightingChanged");
    return *static_cast<const Reflection::TSignalDesc<bool>*>(*it);
}

}  // namespace

ViewVntGfx::ViewVntGfx(const std::shared_ptr<DataModel>& dataModel)
    : dataModel_(dataModel), textures_(0), manager_(scene_.chunks), view_(manager_, factory_, &textures_)
{
    scene_.setQuality(0, 0, false, 0);
    lightingConnection_ =
        lightingChangedSignal().connect(&lighting(), [this](bool) { lightingValid_ = false; });
    chunks_ = std::make_unique<RenderBase::WorkspaceChunks>(getWorkspace(), view_);
}

ViewVntGfx::~ViewVntGfx()
{
    shutDown();
}

void ViewVntGfx::shutDown()
{
    lightingConnection_.disconnect();
    chunks_.reset();
    manager_.clear();
    clearAllMeshCaches();
    scene_.shutDown();
}

Lighting& ViewVntGfx::lighting() const
{
    return *ServiceProvider::create<Lighting>(dataModel_.get());
}

Workspace* ViewVntGfx::getWorkspace() const
{
    return dataModel_->getWorkspace();
}

void ViewVntGfx::setQuality(float shading, float detail, bool shadows, float reserved)
{
    scene_.setQuality(shading, detail, shadows, reserved);
}

void ViewVntGfx::copyLighting()
{
    Lighting& service = lighting();
    scene_.updateLighting(nullptr, service.getSkyParameters(), service.topAmbient, service.bottomAmbient);
    scene_.clearColor = service.clearColor;
    RenderNew::RenderScene::LightingInputs& in = scene_.lightingInputs;
    const V3D::Color3 shadow = service.getShadowColor();
    in.shadowColour = V3D::Color4(shadow.r, shadow.g, shadow.b, 1.0f);
    in.colourShiftTop = service.getColorShiftTop();
    in.colourShiftBottom = service.getColorShiftBottom();
    in.brightness = service.getBrightness();
    in.ambient = service.getAmbient();
    for (int i = 0; i < 5; ++i)
        in.factors[i] = service.extraColors[i];
    lightingValid_ = true;
}

void ViewVntGfx::updateLighting()
{
    copyLighting();
}

void ViewVntGfx::render(V3D::RenderDevice&)
{
    throw std::logic_error("shouldn't be here");
}

void ViewVntGfx::render(Ogre::VisualEngine& engine)
{
    if (!lightingValid_)
        copyLighting();
    if (!skyShown_ && lighting().skyBoxShown) {
        skyShown_ = true;
        try {
            Ogre::enableSky(engine, ContentProvider::assetFolder() + "sky/");
        } catch (const std::exception& e) {
            StandardOut::singleton()->print(MessageType::Error, "Failed to load sky box. %s", e.what());
        }
    }
    manager_.update(0.1);
    V3D::GCamera camera;
    if (auto* owner = dynamic_cast<Camera*>(getWorkspace()->getCamera()))
        camera = owner->getRenderCamera();
    Ogre::SkyLighting sky;
    const V3D::LightingParameters& p = lighting().getSkyParameters();
    sky.lightTint = p.lightColor;
    sky.skyColour = p.skyBoxTint;
    sky.astronomical = p.physicallyCorrect;
    sky.astroSunDirection = p.trueSunPosition;
    sky.plainSunDirection = p.sunPosition;
    sky.astroMoonDirection = p.trueMoonPosition;
    sky.plainMoonDirection = p.moonPosition;
    Ogre::updateSky(engine, sky);
    scene_.render(engine, camera);
}

}  // namespace VNT::ViewNew
