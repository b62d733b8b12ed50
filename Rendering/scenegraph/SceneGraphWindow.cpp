#include "Rendering/scenegraph/SceneGraphWindow.h"

#include "Rendering/builders/MeshSwitches.h"
#include "Rendering/scenegraph/MeshGeometry.h"
#include "Rendering/scenegraph/ViewVntGfx.h"
#include "Rendering/scenegraph/VisualEngine.h"

#include "platform/window/Windows.h"
#include "platform/window/x11/X11Backend.h"

#include <OgreCamera.h>
#include <OgreRenderWindow.h>

#include <stdexcept>

namespace VNT {

SceneGraphWindow::SceneGraphWindow(win::HWND window, int width, int height, const std::string& logFile)
{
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
    // Full-scene antialiasing is not offered by the library's GL render
    // system here.
    settings.antiAliasingRequest = 2;
    settings.logFileName = logFile;
    engine_->init(settings);
    // Meshes are built for the scene graph from now on.
    ViewNew::setOpenGLPathActive(false);
}

SceneGraphWindow::~SceneGraphWindow()
{
    // The window's views are gone by now; the shared buffer goes before the
    // engine that made it.
    RenderNew::releaseSharedMesh();
    engine_.reset();
}

std::unique_ptr<ViewBase> SceneGraphWindow::makeView(const std::shared_ptr<DataModel>& dataModel)
{
    return std::make_unique<ViewNew::ViewVntGfx>(dataModel);
}

void SceneGraphWindow::render(ViewBase& view)
{
    auto* sceneGraph = dynamic_cast<ViewNew::ViewVntGfx*>(&view);
    if (!sceneGraph)
        throw std::logic_error("not a scene-graph view");
    sceneGraph->render(*engine_);
}

void SceneGraphWindow::resize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    engine_->renderWindow->resize(unsigned(width), unsigned(height));
    engine_->renderWindow->windowMovedOrResized();
    engine_->camera->setAspectRatio(float(width) / float(height));
}

}  // namespace VNT
