// Drives an engine from code that does not see the library's headers (the
// probe, tests): the sky box of a sky folder, the sky's lighting, 2D
// rectangles and text, frames and the window's pixels.
#pragma once

#include "Rendering/scenegraph/SkyLighting.h"
#include "V3D/Color4.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace V3D {
class LightingParameters;
}

namespace Ogre {

class VisualEngine;
class VntFont;

// The sky box of the plain sky faces in the folder (ending in a separator)
// and the sky of its sun, moon and star files. The library's errors
// (missing files) propagate as std::runtime_error.
void enableSky(VisualEngine& engine, const std::string& skyFolder);
// The sky's lighting from the world's lighting parameters.
SkyLighting skyLightingOf(const V3D::LightingParameters& parameters);
void updateSky(VisualEngine& engine, const SkyLighting& lighting);

// operation 2 outlines, 4 fills.
void addRect(VisualEngine& engine, int operation, float x0, float y0, float x1, float y1, const V3D::Color4& colour);
// Null when the file does not exist or is refused.
std::shared_ptr<VntFont> loadFont(const std::string& filename);
// Text at (x, y) from the bottom-left, left and bottom aligned; returns the
// pen position after it.
float drawText(VisualEngine& engine, const VntFont& font, const std::string& text, float x, float y, double size,
               const V3D::Color4& colour, const V3D::Color4& outline);

// Renders one frame of every render target.
void renderFrame();
// Clears the render window's colour (to black) and depth and shows it;
// nothing before the engine has its viewport and window. The library's
// errors propagate as std::runtime_error.
void clearFrame(VisualEngine& engine);
// The scene manager's sub-entities under its root, and its shadow casters
// of the last frame (the engine must have its scene manager).
std::size_t sceneSubEntityCount(const VisualEngine& engine);
std::size_t shadowCasterCount(const VisualEngine& engine);
// The render window's pixels as 8-bit RGB, rows top to bottom.
std::vector<std::uint8_t> readPixels(VisualEngine& engine, int* width, int* height);

}  // namespace Ogre
