#include "Rendering/scenegraph/SceneGraphWindow.h"

#include "Rendering/builders/MeshSwitches.h"
#include "Rendering/scenegraph/AdornVntGfx.h"
#include "Rendering/scenegraph/MeshGeometry.h"
#include "Rendering/scenegraph/ViewVntGfx.h"
#include "Rendering/scenegraph/VntSceneManager.h"
#include "Rendering/scenegraph/VisualEngine.h"

#include "platform/window/Windows.h"
#include "world/model/DataModel.h"
#include "platform/window/x11/X11Backend.h"

#include <OgreAnimation.h>
#include <OgreCamera.h>
#include <OgreException.h>
#include <OgreRenderSystem.h>
#include <OgreRenderSystemCapabilities.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <chrono>
#include <stdexcept>

namespace VNT {

SceneGraphWindow::SceneGraphWindow(win::HWND window, int width, int height, const std::string& logFile,
                                   const SceneGraphOptions& options)
    : options_(options) {
    if (!win::x11IslandWindow(window))
        win::makeIsland(window);
    const unsigned long native = win::x11IslandWindow(window);
    if (!native)
        throw std::runtime_error("The game window has no native window for the scene graph");
    engine_ = std::make_unique<Ogre::VisualEngine>();
    Ogre::VisualEngine::Settings settings;
    settings.windowHandle = native;
    settings.width = width;
    settings.height = height;
    settings.antiAliasingRequest = options.antiAliasingRequest;
    settings.logFileName = logFile;
    engine_->largeVertexBufferOverride = options.largeVertexBufferOverride;
    engine_->init(settings);
    try {
        Ogre::Animation::setDefaultInterpolationMode(Ogre::Animation::IM_LINEAR);
        Ogre::Animation::setDefaultRotationInterpolationMode(Ogre::Animation::RIM_LINEAR);
        engine_->sceneManager->setAmbientLight(Ogre::ColourValue(0.5f, 0.5f, 0.5f, 1.0f));
        // The camera hangs from the node the render scene moves each frame.
        Ogre::Camera* camera = engine_->camera;
        if (!camera->getParentSceneNode())
            engine_->sceneManager->getRootSceneNode()->createChildSceneNode("vntcamera")->attachObject(camera);
        Ogre::SceneNode* node = camera->getParentSceneNode();
        node->setPosition(Ogre::Vector3(0, 50, 200));
        node->lookAt(Ogre::Vector3(0, 50, 0), Ogre::Node::TS_WORLD);
    } catch (const Ogre::Exception& e) {
        throw std::runtime_error(e.getDescription());
    }
    adorn_ = std::make_unique<AdornVntGfx>(engine_.get());
    // Meshes are built for the scene graph from now on.
    ViewNew::setOpenGLPathActive(false);
}

SceneGraphWindow::~SceneGraphWindow() {
    // The window's views are gone by now; the shared buffer goes before the
    // engine that made it.
    adorn_.reset();
    RenderNew::releaseSharedMesh();
    engine_.reset();
}

std::unique_ptr<ViewBase> SceneGraphWindow::makeView(const std::shared_ptr<DataModel>& dataModel) {
    return std::make_unique<ViewNew::ViewVntGfx>(dataModel);
}

void SceneGraphWindow::render(ViewBase& view) {
    auto* sceneGraph = dynamic_cast<ViewNew::ViewVntGfx*>(&view);
    if (!sceneGraph)
        throw std::logic_error("not a scene-graph view");
    // The render window learns its size from the native window, which the
    // window layer sizes on a connection of its own: when the engine looked
    // before that window had the size it was last told, it looks again
    // before each frame until the two agree.
    if (askedWidth_ > 0 && (width() != askedWidth_ || height() != askedHeight_))
        engine_->renderWindow->windowMovedOrResized();
    sceneGraph->render(*engine_);
}

double SceneGraphWindow::renderFrame(DataModel& dataModel, ViewBase& view, Evaluator* metrics) {
    const auto start = std::chrono::steady_clock::now();
    dataModel.renderPass2d(adorn_.get(), metrics);
    dataModel.renderPass3dAdorn(adorn_.get());
    adorn_->preRender();
    // The figures go back to the pool also when the frame throws.
    try {
        render(view);
    } catch (...) {
        adorn_->postRender();
        throw;
    }
    adorn_->postRender();
    ++framesRendered_;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void SceneGraphWindow::recordFrameTime(double milliseconds) {
    Ogre::FrameStatsHistory& stats = engine_->frameStats;
    if (stats.count() > 0)
        stats.recent(0)[0] = float(milliseconds);
}

bool SceneGraphWindow::softwareVertexProcessing() const { return engine_->softwareVertexProcessing; }

std::int32_t SceneGraphWindow::adornParticleCount() const { return adorn_->particleCount(); }

int SceneGraphWindow::width() const { return int(engine_->renderWindow->getWidth()); }

int SceneGraphWindow::height() const { return int(engine_->renderWindow->getHeight()); }

bool SceneGraphWindow::renderSystemHasVertexPrograms() {
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    Ogre::RenderSystem* rs = root ? root->getRenderSystem() : nullptr;
    const Ogre::RenderSystemCapabilities* caps = rs ? rs->getCapabilities() : nullptr;
    return !caps || caps->hasCapability(Ogre::RSC_VERTEX_PROGRAM);
}

void SceneGraphWindow::resize(int width, int height) {
    if (width <= 0 || height <= 0)
        return;
    askedWidth_ = width;
    askedHeight_ = height;
    engine_->renderWindow->resize(unsigned(width), unsigned(height));
    engine_->renderWindow->windowMovedOrResized();
    engine_->camera->setAspectRatio(float(width) / float(height));
}

}  // namespace VNT
