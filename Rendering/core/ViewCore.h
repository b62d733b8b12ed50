// What every back end's view of a workspace keeps from frame to frame: the
// data model, the render scene's quality and stopwatches, and whether the
// scene's copy of the Lighting service's state is current. The service's
// LightingChanged marks the copy out of date and, when the sky box
// changed, the sky too; each back end keeps only how it feeds its scene
// and draws.
#pragma once

#include "Rendering/core/RenderSceneBase.h"
#include "Rendering/core/ViewBase.h"

#include "core/reflection/Connection.h"

#include "GLV3D/Sky.h"

#include "V3D/GCamera.h"

#include <memory>

namespace VNT {

class Lighting;

namespace ViewNew {

class ViewCore : public ViewBase {
public:
    float getQuality() const override { return scene_.getShadingQuality(); }
    float getDetail() const override { return scene_.getDetail(); }
    void setQuality(float shading, float detail, bool shadows, float reserved) override;
    Workspace* getWorkspace() const override;
    RenderBase::RenderSceneBase& getFrameTimers() override { return scene_; }

    bool lightingValid() const { return lightingValid_; }
    // Lighting copies made so far.
    int lightingCopies() const { return lightingCopies_; }

protected:
    // The scene is the back end's, a member of the derived view: it is not
    // touched before the derived view's constructor runs.
    ViewCore(const std::shared_ptr<DataModel>& dataModel, RenderBase::RenderSceneBase& scene);
    ~ViewCore() override;

    // Listens to the service's "LightingChanged" until disconnected (the
    // derived view disconnects before its own members go).
    void connectLighting();
    void disconnectLighting();
    // The sky box changed: by default only the sky is marked out of date.
    virtual void skyBoxChanged() { skyValid_ = false; }

    Lighting& lighting() const;
    // The render camera of the workspace's camera; the default camera
    // without one.
    V3D::GCamera renderCamera() const;
    // Copies the service's sky state, ambient colours and clear colour into
    // the scene with the sky (may be null) and counts the copy.
    void copySceneLighting(const V3D::SkyRef& sky);

    std::shared_ptr<DataModel> dataModel_;
    bool lightingValid_ = false;
    bool skyValid_ = false;
    int lightingCopies_ = 0;

private:
    RenderBase::RenderSceneBase& scene_;
    Reflection::Connection lightingConnection_;
};

}  // namespace ViewNew
}  // namespace VNT
