/*
 * Shows a workspace through the scene-graph engine. The constructor connects the lighting and
 * starts the workspace feed; from then on each render call brings stale state up to date, draws
 * the scene and reads back the triangle count. Lighting and sky each have a validity flag, so a
 * frame copies the lighting or rebuilds the sky box only when its flag is down. shutDown may be
 * called early, before the engine goes, and the destructor calls it again.
 */
#include "Rendering/scenegraph/ViewVntGfx.h"

#include "Rendering/scenegraph/EngineDriver.h"
#include "Rendering/scenegraph/MeshGeometry.h"
#include "Rendering/scenegraph/SkyBoxMaterial.h"
#include "Rendering/scenegraph/VntSceneManager.h"
#include "Rendering/scenegraph/VisualEngine.h"

#include "core/content/ContentProvider.h"
#include "world/lighting/Lighting.h"
#include "world/lighting/SkyBox.h"

#include "V3D/GCamera.h"

#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreRenderWindow.h>
#include <OgreViewport.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace VNT::ViewNew {

// The base class is built before scene_ exists, so it may keep the reference but not use the scene
// yet. The members after it are built in the order of the header, and each uses earlier ones, so
// that order must stay.
ViewVntGfx::ViewVntGfx(const std::shared_ptr<DataModel>& dataModel)
    : ViewCore(dataModel, scene_), manager_(scene_.chunks), feed_(manager_, factory_, 0) {
    scene_.setQuality(0, 0, false, 0);
    connectLighting();
    feed_.start(getWorkspace());
}

ViewVntGfx::~ViewVntGfx() { shutDown(); }

void ViewVntGfx::shutDown() {
    // The sources of change are cut off first, so that neither lighting events nor the feed reach
    // a scene that is shutting down.
    disconnectLighting();
    feed_.stop();
    scene_.shutDown();
}

void ViewVntGfx::copyLighting() {
    copySceneLighting(nullptr);
    Lighting& service = lighting();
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

void ViewVntGfx::updateLighting() { copyLighting(); }

void ViewVntGfx::loadSkyBox(Ogre::VisualEngine& engine) {
    const SkyBox box = buildSkyBox(lighting().getSky());
    // The box lists Ft, Bk, Up, Dn, Rt, Lf; the material takes ft, bk, lf,
    // rt, up, dn. The files are read where they are, under their own names.
    std::vector<std::string> faces;
    if (box.faces.size() == 6) {
        // Indices into the box's own order: 5 and 4 fetch Lf and Rt from its end, then 2 and 3
        // give Up and Dn.
        for (int i : {0, 1, 5, 4, 2, 3})
            faces.push_back(box.faces[std::size_t(i)]);
    } else {
        for (const char* face : {"ft", "bk", "lf", "rt", "up", "dn"})
            faces.push_back(ContentProvider::assetFile(std::string("Sky/null_plainsky512_") + face + ".jpg"));
    }
    const std::string name = "vntskybox" + engine.sceneManager->getName();
    try {
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        // The name is fixed per scene manager, so an earlier load has left its material under it;
        // that one is removed to let the new faces take effect.
        if (materials.resourceExists(name, "General"))
            materials.remove(name, "General");
        Ogre::createSkyBoxMaterial(name, faces);
        engine.sceneManager->mSkyFolder = ContentProvider::assetFile("Sky") + "/";
        engine.sceneManager->setSkyBox(true, name, 2700, true);
    } catch (const std::exception& e) {
        Ogre::LogManager::getSingleton().logMessage("VNT error in skybox: " + std::string(e.what()), Ogre::LML_NORMAL);
    }
}

void ViewVntGfx::render(V3D::RenderDevice&) { throw std::logic_error("shouldn't be here"); }

void ViewVntGfx::render(Ogre::VisualEngine& engine) {
    if (!lightingValid_)
        copyLighting();
    // The sky follows the quality's options, as in the OpenGL scene: below
    // the quality that draws it, the frame is cleared to the lighting's
    // clear colour instead.
    const bool drawSky = lighting().skyBoxShown && scene_.quality().drawSky;
    if (!drawSky) {
        engine.sceneManager->setSkyBox(false, "", 5000, true);
        // Marks the box as gone, so that it is loaded again once the sky is drawn again.
        skyValid_ = false;
    } else if (!skyValid_) {
        loadSkyBox(engine);
        // Set even when loading failed, since loadSkyBox catches the error; otherwise a missing
        // file would be tried and logged on every frame.
        skyValid_ = true;
    }
    manager_.update(0.1);
    const V3D::GCamera camera = renderCamera();
    if (drawSky) {
        Ogre::updateSky(engine, Ogre::skyLightingOf(lighting().getSkyParameters()));
    } else if (engine.viewport) {
        const V3D::Color4& clear = scene_.clearColor;
        engine.viewport->setBackgroundColour(Ogre::ColourValue(clear.r, clear.g, clear.b, 1.0f));
    }
    scene_.render(engine, camera);
    // The engine sums each viewport's drawn faces into the window's
    // statistics when the window updates; a frame the engine skipped
    // leaves the count of the last one drawn.
    if (engine.renderWindow) {
        const std::size_t drawn = engine.renderWindow->getStatistics().triangleCount;
        // The count is limited to the largest int before the cast, as a bigger value would not
        // fit.
        lastFrameTriangles_ = int(std::min<std::size_t>(drawn, std::size_t(std::numeric_limits<int>::max())));
    }
}

// Splits the last frame's triangles by pass, with each count limited to the int range in the same
// way as the total.
ViewBase::PassTriangles ViewVntGfx::lastFramePassTriangles() const {
    const Ogre::PassTriangleCounter::Split split = scene_.lastFramePasses();
    const auto clamp = [](std::size_t n) {
        return int(std::min<std::size_t>(n, std::size_t(std::numeric_limits<int>::max())));
    };
    return {clamp(split[Ogre::PassTriangleCounter::World]), clamp(split[Ogre::PassTriangleCounter::ShadowVolumes]),
            clamp(split[Ogre::PassTriangleCounter::ShadowedLight])};
}

}  // namespace VNT::ViewNew
