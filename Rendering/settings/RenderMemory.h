// The device memory the renderers hold, for the status bar's "TEX" and
// "VAR" panes and the "Tex" and "VAR" statistics items: the OpenGL back
// end's textures and vertex-array areas, and the scene-graph engine's
// textures and mesh buffers. A back end that has not started adds 0.
#pragma once

#include <cstdint>

std::uint64_t renderedTextureBytes();
std::uint64_t renderedVertexBytes();
