#include "SnapshotSceneGraph.h"

#include "platform/uitest/GameWindow.h"

#include "Rendering/builders/MeshSwitches.h"
#include "Rendering/scenegraph/EngineDriver.h"
#include "Rendering/scenegraph/SceneGraphWindow.h"
#include "Rendering/scenegraph/ViewVntGfx.h"
#include "Rendering/scenegraph/VisualEngine.h"

#include "world/model/DataModel.h"

#include <stdexcept>

namespace VNT::Probe {

std::vector<unsigned char> drawSceneGraph(const std::shared_ptr<DataModel>& game, int width, int height, int frames,
                                          bool shadows, const std::string& logFile, Evaluator* metrics, int* triangles,
                                          ViewBase::PassTriangles* passes) {
    uitest::GameWindow window(width, height);
    // As the game window draws: the engine in the window, meshes built for
    // the scene graph (with shadow boxes when shadows are drawn), and each
    // frame the 2D pass and the 3D adornments through the window's adorn.
    SceneGraphWindow sceneGraph(window.island, width, height, logFile);
    ViewNew::setStencilShadowsEnabled(shadows);
    std::vector<std::uint8_t> rgb;
    {
        ViewNew::ViewVntGfx view(game);
        view.setQuality(100, 100, shadows, 0);
        for (int frame = 0; frame < frames; ++frame) {
            sceneGraph.renderFrame(*game, view, metrics);
            uitest::Screen::pump();
        }
        int w = 0, h = 0;
        rgb = Ogre::readPixels(sceneGraph.engine(), &w, &h);
        if (w != width || h != height)
            throw std::runtime_error("the engine's window has another size");
        if (triangles)
            *triangles = view.lastFrameTriangles();
        if (passes)
            *passes = view.lastFramePassTriangles();
        view.shutDown();
    }
    return rgb;
}

}  // namespace VNT::Probe
