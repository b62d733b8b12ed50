/*
 * Opens a game window, starts a scene-graph engine on it, draws a place for the given number of
 * frames and returns the window's pixels as RGB bytes. In each frame the 2D and 3D adornment
 * passes fill the adorner first, and the view then renders between preRender and postRender. The
 * pixels are read while view and adorner still exist; the shared mesh is released only after both
 * are gone.
 */
#include "SnapshotSceneGraph.h"

#include "GameWindow.h"

#include "Rendering/builders/MeshSwitches.h"
#include "Rendering/scenegraph/AdornVntGfx.h"
#include "Rendering/scenegraph/EngineDriver.h"
#include "Rendering/scenegraph/MeshGeometry.h"
#include "Rendering/scenegraph/ViewVntGfx.h"
#include "Rendering/scenegraph/VisualEngine.h"

#include "world/model/DataModel.h"

#include <stdexcept>

namespace VNT::Probe {

std::vector<unsigned char> drawSceneGraph(const std::shared_ptr<DataModel>& game, int width, int height, int frames,
                                          bool shadows, const std::string& logFile, Evaluator* metrics)
{
    GameWindow window(width, height);
    Ogre::VisualEngine engine;
    Ogre::VisualEngine::Settings settings;
    settings.windowHandle = win::x11IslandWindow(window.island);
    settings.width = width;
    settings.height = height;
    settings.logFileName = logFile;
    engine.init(settings);
    // Meshes are built for the scene graph, with shadow boxes when shadows
    // are drawn.
    ViewNew::setOpenGLPathActive(false);
    ViewNew::setStencilShadowsEnabled(shadows);
    std::vector<std::uint8_t> rgb;
    {
        ViewNew::ViewVntGfx view(game);
        AdornVntGfx adorn(&engine);
        view.setQuality(100, 100, shadows, 0);
        for (int frame = 0; frame < frames; ++frame) {
            // The adornments are queued before the frame draws them.
            game->renderPass2d(&adorn, metrics);
            game->renderPass3dAdorn(&adorn);
            adorn.preRender();
            view.render(engine);
            adorn.postRender();
            uitest::Screen::pump();
        }
        int w = 0, h = 0;
        rgb = Ogre::readPixels(engine, &w, &h);
        // The returned bytes carry no dimensions, so a caller could not tell that rows of another
        // width had come back.
        if (w != width || h != height)
            throw std::runtime_error("the engine's window has another size");
        view.shutDown();
    }
    RenderNew::releaseSharedMesh();
    return rgb;
}

}  // namespace VNT::Probe
