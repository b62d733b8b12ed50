/*
 * Free functions through which a caller runs the engine: sky, overlay, text, frames and reading
 * pixels back. Calls that load, render or copy go through rethrown, so an Ogre exception leaves
 * them as a std::runtime_error; the others pass straight to the engine's managers. Overlay
 * coordinates are handed on as given, without the flip that AdornVntGfx makes.
 */
#include "Rendering/scenegraph/EngineDriver.h"

#include "world/lighting/LightingParameters.h"

#include "Rendering/scenegraph/SkyBoxMaterial.h"
#include "Rendering/scenegraph/TwoDManager.h"
#include "Rendering/scenegraph/VisualEngine.h"
#include "Rendering/scenegraph/VntFont.h"
#include "Rendering/scenegraph/VntSceneManager.h"

#include <OgrePixelFormat.h>
#include <OgreRenderSystem.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>

#include <stdexcept>

namespace Ogre {
namespace {

// Gives back whatever f returns, void included. Exceptions other than Ogre's pass through
// unchanged, and of Ogre's only the description is kept.
template <typename F>
auto rethrown(F f) -> decltype(f()) {
    try {
        return f();
    } catch (const Exception& e) {
        throw std::runtime_error(e.getDescription());
    }
}

}  // namespace

void enableSky(VisualEngine& engine, const std::string& skyFolder) {
    rethrown([&] {
        // The scene manager's name is part of the material's, so the skies of differently named
        // scene managers stay apart. The material has to exist before setSkyBox refers to it by
        // name.
        const String name = engine.sceneManager->getName() + "PlainSky";
        createSkyBoxMaterial(name, skyFolder, "null_plainsky512", ".jpg");
        engine.sceneManager->mSkyFolder = skyFolder;
        engine.sceneManager->setSkyBox(true, name, 5000, true);
    });
}

SkyLighting skyLightingOf(const V3D::LightingParameters& p) {
    SkyLighting s;
    s.lightTint = p.lightColor;
    s.skyColour = p.skyBoxTint;
    s.astronomical = p.physicallyCorrect;
    s.astroSunDirection = p.trueSunPosition;
    s.plainSunDirection = p.sunPosition;
    s.astroMoonDirection = p.trueMoonPosition;
    s.plainMoonDirection = p.moonPosition;
    return s;
}

// Does nothing while the scene manager has no sky, so it may be called before enableSky.
void updateSky(VisualEngine& engine, const SkyLighting& lighting) {
    if (engine.sceneManager->mSky)
        engine.sceneManager->mSky->update(&engine, lighting);
}

void addRect(VisualEngine& engine, int operation, float x0, float y0, float x1, float y1, const V3D::Color4& c) {
    const ColourValue colour(c.r, c.g, c.b, c.a);
    engine.twoDManager->addRect(operation, x0, y0, x1, y1, &colour);
}

std::shared_ptr<VntFont> loadFont(const std::string& filename) {
    return rethrown([&] { return VntFont::load(filename); });
}

// Returns only the x part of what draw2D reports. The text is placed with left and bottom
// alignment at x, y.
float drawText(VisualEngine& engine, const VntFont& font, const std::string& text, float x, float y, double size,
               const V3D::Color4& colour, const V3D::Color4& outline) {
    return font
        .draw2D(&engine, text, Vector2(x, y), size, colour, outline, FontMetrics::AlignLeft, FontMetrics::AlignBottom,
                FontMetrics::Proportional)
        .x;
}

void renderFrame() {
    rethrown([] { return Root::getSingleton().renderOneFrame(); });
}

void clearFrame(VisualEngine& engine) {
    rethrown([&] {
        RenderSystem* renderSystem = Root::getSingleton().getRenderSystem();
        if (!renderSystem || !engine.viewport || !engine.renderWindow)
            return;
        // Selecting the viewport makes the render window's context current.
        renderSystem->_setViewport(engine.viewport);
        // Clears first and swaps after, so the black frame is the one that gets shown.
        renderSystem->clearFrameBuffer(FBT_COLOUR | FBT_DEPTH, ColourValue(0, 0, 0, 1));
        engine.renderWindow->swapBuffers();
    });
}

std::size_t sceneSubEntityCount(const VisualEngine& engine) { return engine.sceneManager->sceneSubEntityCount(); }

std::size_t shadowCasterCount(const VisualEngine& engine) { return engine.sceneManager->shadowCasterCount(); }

std::vector<std::uint8_t> readPixels(VisualEngine& engine, int* width, int* height) {
    RenderWindow* window = engine.renderWindow;
    *width = int(window->getWidth());
    *height = int(window->getHeight());
    std::vector<std::uint8_t> rgb(size_t(*width) * size_t(*height) * 3);
    // The box points into the vector's storage, so rgb must not be resized before the copy is
    // done. Pixels take three bytes with no row padding: 800 by 600 needs 1440000.
    const PixelBox box(uint32(*width), uint32(*height), 1, PF_BYTE_RGB, rgb.data());
    rethrown([&] {
        window->copyContentsToMemory(Box(0, 0, uint32(*width), uint32(*height)), box, RenderTarget::FB_AUTO);
        return 0;
    });
    return rgb;
}

}  // namespace Ogre
